// The picture encoders of the terminal display: the screen as kitty graphics, sixel or iTerm2
// inline-image bytes. Pure functions: they only append to a string; writing it is the
// caller's business.
#pragma once

#include <cstdint>
#include <string>

// The screen at 1x (screen_to_argb output): 0xAARRGGBB pixels, row y at argb + y * pitch,
// pitch in pixels. Alpha is ignored: the picture is opaque.
struct TermImage {
    const std::uint32_t* argb;
    int width;
    int height;
    int pitch;
};

// What encode_kitty sent before, so that a new picture replaces the old one. The picture
// alternates between two image ids: the new one is placed before the old one is deleted, so
// the terminal never shows a gap between the two.
struct KittyState {
    bool image_shown = false;
    std::uint32_t shown_id = 0; // the id on screen while image_shown
};

// The largest side, in terminal pixels after scaling, that the encoders write; larger
// pictures, and scales outside 1 to 16, are refused (nothing appended).
constexpr int TERM_IMAGE_MAX_SIDE = 16384;
constexpr int TERM_IMAGE_MAX_SCALE = 16;

// Each appends to out the bytes that show img at the cursor's cell, every screen pixel a
// scale x scale block of terminal pixels, no smoothing. A bad image (null pixels, a side of
// 0 or less, pitch less than width) or scale, or a scaled side over TERM_IMAGE_MAX_SIDE,
// appends nothing (and leaves state as it was).
//
// kitty: the RGB pixels zlib-compressed (o=z), sent in chunks; the cursor does not move and
// the terminal sends no reply.
void encode_kitty(const TermImage& img, int scale, KittyState& state, std::string& out);
// sixel: one colour register per distinct colour, at the nearest of sixel's percent values.
// At most 256 registers: past 256 distinct colours the 256 most frequent keep their own and
// every other pixel takes the nearest of them (no dithering).
void encode_sixel(const TermImage& img, int scale, std::string& out);
// The same for a terminal with fewer colour registers (its XTSMGRAPHICS answer, say): at
// most registers (taken into 1 to 256), the most frequent colours keeping their own and
// every other pixel the nearest of them.
void encode_sixel(const TermImage& img, int scale, std::string& out, int registers);
// The same, with black below the picture down to the end of the character cells it covers,
// cells of cell_height terminal pixels (nothing below when 0 or less): no terminal then paints
// the rest of those cells in its own background (a light theme's white strip).
void encode_sixel_to_cell_end(const TermImage& img, int scale, std::string& out, int registers,
                              int cell_height);
// iTerm2: OSC 1337 File=inline=1 with a PNG (indexed up to 256 colours, RGB past that: exact
// either way); the cursor does not move where the terminal supports that.
void encode_iterm(const TermImage& img, int scale, std::string& out);
// Bytes that remove every image encode_kitty showed (for the way out).
void kitty_delete_all(std::string& out);
