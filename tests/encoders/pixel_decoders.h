// Small decoders of the terminal picture protocols, for the tests: they read back what the
// encoders wrote, strictly, and say what is wrong with it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A decoded picture: 0x00RRGGBB pixels row by row.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
};

// The images a kitty terminal holds after the commands it was sent: transmit-and-show (a=T,
// raw RGB, zlib-compressed, in chunks) and delete by id (a=d, d=I). A new transmission under
// an id replaces that image. Anything else is an error.
class KittyModel {
  public:
    // Applies every command in bytes; false with error set at the first fault.
    bool feed(const std::string& bytes);
    const std::map<std::uint32_t, DecodedImage>& images() const { return images_; }
    const std::string& error() const { return error_; }

  private:
    bool command(const std::map<std::string, std::string>& keys, const std::string& payload);
    std::map<std::uint32_t, DecodedImage> images_;
    std::map<std::string, std::string> pending_keys_; // first chunk of a chunked transfer
    std::string pending_payload_;
    bool in_transfer_ = false;
    std::string error_;
};

// A sixel picture: the size its raster attributes declare, the register each pixel was
// painted with (-1: never painted), and each register's percent components.
struct SixelPicture {
    int width = 0;
    int height = 0;
    std::vector<int> reg;
    std::map<int, std::vector<int>> percent; // register -> {r, g, b} in 0..100
};

// Decodes one DCS sixel sequence that must be all of bytes. False with error set when the
// bytes are not exactly that, paint outside the declared size or use an undefined register.
bool decode_sixel(const std::string& bytes, SixelPicture& picture, std::string& error);

// Decodes one iTerm2 OSC 1337 inline file that must be all of bytes; the file must be a PNG
// of the declared size in bytes and pixels (read with libpng).
bool decode_iterm(const std::string& bytes, DecodedImage& image, std::string& error);

// Base64 text to bytes; false on a character outside the alphabet or bad padding.
bool decode_base64(const std::string& text, std::string& bytes);
