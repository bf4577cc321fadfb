/*
 * Parses terminal picture output back into pixels or sixel registers and stops at the first
 * deviation from the narrow form it accepts. The kitty and iTerm2 paths share the key list,
 * decimal and base64 helpers, then unpack with zlib or libpng into 0x00RRGGBB pixels. The sixel
 * path instead walks the text with one position that its helpers advance by reference, painting
 * register numbers rather than colours. The kitty model alone keeps state between calls: feed
 * joins chunks and hands the whole payload to command, which changes the image map, so output must
 * be fed in the order it was written.
 */
#include "tests/encoders/pixel_decoders.h"

#include <cstring>

#include <png.h>
#include <zlib.h>

namespace {

// The string terminator, ESC and a backslash, that closes both the kitty commands and the sixel
// sequence; its two bytes are why the code below skips or strips 2.
constexpr const char* ST = "\x1b\\";

// "k=v,k=v" into a map; false on a malformed pair or a key given twice.
bool parse_keys(const std::string& text, std::map<std::string, std::string>& keys) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t comma = text.find(',', at);
        // The last pair has no comma after it, so the end of the text stands in for one; at then
        // becomes size + 1 and ends the loop.
        if (comma == std::string::npos) {
            comma = text.size();
        }
        const std::string pair = text.substr(at, comma - at);
        const std::size_t eq = pair.find('=');
        // An empty key is refused, an empty value is not. Only the first '=' splits, and emplace
        // reports a repeated key by returning false instead of overwriting the first value.
        if (eq == std::string::npos || eq == 0 ||
            !keys.emplace(pair.substr(0, eq), pair.substr(eq + 1)).second) {
            return false;
        }
        at = comma + 1;
    }
    return true;
}

bool to_int(const std::string& text, long long& value) {
    // Twelve digits at most keep the sum below 10^12, far inside long long, so the loop needs no
    // overflow check. Signs are refused as non-digits, hence a result is never negative.
    if (text.empty() || text.size() > 12) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return true;
}

// The 6-bit value of a base64 character, 0 to 63, or -1 outside the alphabet. '=' also gives -1,
// so the caller has to deal with padding before it asks.
int value_of(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

} // namespace

bool decode_base64(const std::string& text, std::string& bytes) {
    bytes.clear();
    // Padding is mandatory, so the length is a multiple of four; empty text passes and decodes to
    // no bytes.
    if (text.size() % 4 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding counts only in the last two places of the final group; anywhere else '='
            // falls through to value_of and is refused.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            // Once padding has begun nothing else may follow it, which refuses a final group such
            // as "AB=C".
            if (pad > 0) {
                return false;
            }
            v[k] = value_of(c);
            if (v[k] < 0) {
                return false;
            }
        }
        // Four 6-bit values make 24 bits, or three bytes, and each '=' drops one byte from the
        // end. "QQ==" gives 16, 16, 0, 0, so n is 0x410000 and with pad 2 only 0x41, 'A', is
        // written.
        const unsigned n = (unsigned(v[0]) << 18U) | (unsigned(v[1]) << 12U) |
                           (unsigned(v[2]) << 6U) | unsigned(v[3]);
        bytes.push_back(static_cast<char>(n >> 16U));
        if (pad < 2) {
            bytes.push_back(static_cast<char>((n >> 8U) & 255U));
        }
        if (pad < 1) {
            bytes.push_back(static_cast<char>(n & 255U));
        }
    }
    return true;
}

// Splits the bytes into commands and gathers chunks until one arrives without m=1, then runs the
// gathered command. Commands completed before a fault stay applied, and error_ is meaningful only
// after a false return, since success does not clear it.
bool KittyModel::feed(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.compare(at, 3, "\x1b_G") != 0) {
            error_ = "bytes outside a graphics command at " + std::to_string(at);
            return false;
        }
        const std::size_t end = bytes.find(ST, at);
        if (end == std::string::npos) {
            error_ = "a graphics command without its end";
            return false;
        }
        const std::string body = bytes.substr(at + 3, end - at - 3);
        at = end + 2;
        const std::size_t semi = body.find(';');
        std::map<std::string, std::string> keys;
        // Without a ';' semi is npos, and substr(0, npos) takes the whole body as keys; the
        // payload below is then empty.
        if (!parse_keys(body.substr(0, semi), keys)) {
            error_ = "malformed keys: " + body.substr(0, semi);
            return false;
        }
        const std::string payload = semi == std::string::npos ? "" : body.substr(semi + 1);
        // Checked before the chunk logic, so continuation chunks need q=2 as well as the first
        // one.
        if (keys.count("q") == 0 || keys["q"] != "2") {
            error_ = "a command without q=2 (the terminal would answer it)";
            return false;
        }
        const bool more = keys.count("m") != 0 && keys["m"] == "1";
        if (in_transfer_) {
            // A continuation carries only m and q.
            if (keys.size() != 2 || keys.count("m") == 0) {
                error_ = "a continuation chunk with other keys";
                return false;
            }
            pending_payload_ += payload;
        } else {
            // The first chunk's keys describe the whole transfer. A command in a single chunk
            // takes this path too and runs at once, because more is false.
            pending_keys_ = keys;
            pending_payload_ = payload;
        }
        // Updated before command runs, so a finished transfer is closed even when its command is
        // then refused.
        in_transfer_ = more;
        if (!more && !command(pending_keys_, pending_payload_)) {
            return false;
        }
    }
    // A transfer has to finish within the call that started it; chunks cannot be spread over two
    // feeds.
    if (in_transfer_) {
        error_ = "a chunked transfer left unfinished";
        return false;
    }
    return true;
}

// Runs one complete command on images_. The m and q entries still in keys are ignored here, as
// feed has already acted on them.
bool KittyModel::command(const std::map<std::string, std::string>& keys,
                         const std::string& payload) {
    // An absent key reads as an empty string, which fails the comparisons and to_int below, so
    // missing and wrong values share one error path.
    const auto get = [&](const char* key) {
        const auto found = keys.find(key);
        return found == keys.end() ? std::string() : found->second;
    };
    long long id = 0;
    // The range 1 to 0xFFFFFFFF makes the later casts to a 32-bit map key lossless.
    if (!to_int(get("i"), id) || id <= 0 || id > 0xFFFFFFFFLL) {
        error_ = "a command without an image id";
        return false;
    }
    if (get("a") == "d") {
        if (get("d") != "I" || !payload.empty()) {
            error_ = "a delete other than d=I";
            return false;
        }
        // Erasing an id that holds no image does nothing and still succeeds, so deleting ids that
        // were never shown is not an error.
        images_.erase(static_cast<std::uint32_t>(id));
        return true;
    }
    long long width = 0;
    long long height = 0;
    if (get("a") != "T" || get("f") != "24" || get("o") != "z" || get("C") != "1" ||
        !to_int(get("s"), width) || !to_int(get("v"), height) || width <= 0 || height <= 0 ||
        width * height > 64LL * 1024 * 1024) {
        error_ = "a transmission other than a=T,f=24,o=z,C=1 with a sane s and v";
        return false;
    }
    std::string compressed;
    if (!decode_base64(payload, compressed)) {
        error_ = "a payload that is not base64";
        return false;
    }
    const auto size = static_cast<std::size_t>(width * height * 3);
    // The spare byte exposes a stream that is too long: one extra byte makes got equal size + 1,
    // and more than that makes uncompress fail. A short stream leaves got below size.
    std::vector<Bytef> raw(size + 1);
    uLongf got = raw.size();
    if (uncompress(raw.data(), &got, reinterpret_cast<const Bytef*>(compressed.data()),
                   compressed.size()) != Z_OK ||
        got != size) {
        error_ = "a payload that does not inflate to s * v * 3 bytes";
        return false;
    }
    DecodedImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgb.resize(size / 3);
    for (std::size_t i = 0; i < image.rgb.size(); ++i) {
        // Three bytes R, G, B become one number: 0x12, 0x34, 0x56 give 0x123456.
        image.rgb[i] = (std::uint32_t{raw[3 * i]} << 16U) | (std::uint32_t{raw[3 * i + 1]} << 8U) |
                       raw[3 * i + 2];
    }
    images_[static_cast<std::uint32_t>(id)] = std::move(image);
    return true;
}

namespace {

// The decimal numbers separated by ';' at text[at...]; at moves past them.
std::vector<int> numbers_at(const std::string& text, std::size_t& at) {
    std::vector<int> numbers;
    for (;;) {
        int n = 0;
        std::size_t digits = 0;
        // Nine digits at most keep n within int. A tenth digit is left unread and ends the list,
        // so the caller meets it as an unexpected byte.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 9) {
            n = n * 10 + (text[at] - '0');
            ++at;
            ++digits;
        }
        // A number is added even where no digit stood: an empty field reads as 0, and the result
        // has at least one element. "0;1;0q" gives {0, 1, 0} with at left on the 'q'.
        numbers.push_back(n);
        if (at < text.size() && text[at] == ';') {
            ++at;
            continue;
        }
        return numbers;
    }
}

// Where a sixel decoder is: its column, its band of six rows, and the register it paints with.
struct SixelCursor {
    int x = 0;
    int band = 0;
    // -1 means no register chosen yet. Parsed register numbers are never negative, so painting
    // before a selection fails as an undefined register.
    int current = -1;
};

// The introducer (three parameters, P2 = 1, then 'q') and the raster attributes ("1;1;W;H")
// at the start of a DCS body: the picture takes the size, every pixel unpainted (-1), and at
// moves past them.
bool read_sixel_header(const std::string& body, std::size_t& at, SixelPicture& picture,
                       std::string& error) {
    const std::vector<int> params = numbers_at(body, at);
    if (at >= body.size() || body[at] != 'q' || params.size() != 3 || params[1] != 1) {
        error = "no sixel introducer with P2 = 1";
        return false;
    }
    ++at;
    if (at >= body.size() || body[at] != '"') {
        error = "no raster attributes";
        return false;
    }
    ++at;
    const std::vector<int> raster = numbers_at(body, at);
    // The product is taken in long long because two nine-digit factors overflow int; the cap is
    // checked before the pixels are allocated.
    if (raster.size() != 4 || raster[0] != 1 || raster[1] != 1 || raster[2] <= 0 ||
        raster[3] <= 0 || static_cast<long long>(raster[2]) * raster[3] > 64LL * 1024 * 1024) {
        error = "raster attributes other than 1;1;W;H";
        return false;
    }
    picture.width = raster[2];
    picture.height = raster[3];
    picture.reg.assign(static_cast<std::size_t>(picture.width) * picture.height, -1);
    return true;
}

// The colour introducer after a '#', at on: "R" selects register R, "R;2;r;g;b" defines it in
// RGB percent and selects it.
bool read_sixel_colour(const std::string& body, std::size_t& at, SixelPicture& picture,
                       SixelCursor& cursor, std::string& error) {
    const std::vector<int> n = numbers_at(body, at);
    if (n.size() == 5) {
        if (n[1] != 2 || n[2] > 100 || n[3] > 100 || n[4] > 100 || n[0] > 255) {
            error = "a colour other than RGB percent in register 0..255";
            return false;
        }
        // Pixels hold register numbers, not colours, so defining a register again also changes
        // what pixels already painted with it stand for.
        picture.percent[n[0]] = {n[2], n[3], n[4]};
    } else if (n.size() != 1) {
        error = "a malformed colour introducer";
        return false;
    }
    // Selecting an undefined register is accepted here; paint_sixel refuses it once a pixel is
    // really painted.
    cursor.current = n[0];
    return true;
}

// One sixel character painted repeat times side by side at the cursor with its register; the
// cursor moves past them.
bool paint_sixel(char sixel, int repeat, SixelPicture& picture, SixelCursor& cursor,
                 std::string& error) {
    if (sixel < '?' || sixel > '~') {
        error = std::string("an unexpected byte ") + std::to_string(int(sixel));
        return false;
    }
    // The offset from '?' is a six-bit column with bit 0 at the top: '@' is 1 and paints the top
    // row alone, '~' is 63 and paints all six.
    const int bits = sixel - '?';
    // A '?' paints nothing, so it may move the cursor with no register defined.
    if (bits != 0 && picture.percent.count(cursor.current) == 0) {
        error = "paint with an undefined register";
        return false;
    }
    for (int k = 0; k < 6; ++k) {
        if ((bits & (1 << k)) == 0) {
            continue;
        }
        const int y = cursor.band * 6 + k;
        // Only set bits are checked, which lets the last band hang over the bottom edge. With
        // height 13, band 2 starts at row 12, so bit 0 may be set but bit 1, row 13, is refused.
        if (y >= picture.height || cursor.x + repeat > picture.width) {
            error = "paint outside the declared size";
            return false;
        }
        for (int i = 0; i < repeat; ++i) {
            picture.reg[static_cast<std::size_t>(y) * picture.width + cursor.x + i] =
                cursor.current;
        }
    }
    cursor.x += repeat;
    return true;
}

} // namespace

// The header, then the body byte by byte: colours, carriage returns, new bands, repeats and
// sixels.
bool decode_sixel(const std::string& bytes, SixelPicture& picture, std::string& error) {
    picture = SixelPicture{};
    // The length test comes before the look at the last two bytes, since size() - 2 would wrap
    // round on a shorter string.
    if (bytes.compare(0, 2, "\x1bP") != 0 || bytes.size() < 4 ||
        bytes.compare(bytes.size() - 2, 2, ST) != 0) {
        error = "not one DCS sequence";
        return false;
    }
    const std::string body = bytes.substr(2, bytes.size() - 4);
    std::size_t at = 0;
    if (!read_sixel_header(body, at, picture, error)) {
        return false;
    }
    SixelCursor cursor;
    while (at < body.size()) {
        const char c = body[at++];
        int repeat = 1;
        char sixel = c;
        if (c == '#') {
            if (!read_sixel_colour(body, at, picture, cursor, error)) {
                return false;
            }
            continue;
        }
        // Back to the first column of the same band, so that another register can paint the pixels
        // the previous pass left out.
        if (c == '$') {
            cursor.x = 0;
            continue;
        }
        if (c == '-') {
            cursor.x = 0;
            ++cursor.band;
            continue;
        }
        // "!5~" paints '~' five times. The byte after the count is taken as the sixel unseen; a
        // control such as '#' there is refused by paint_sixel, as it lies below '?'.
        if (c == '!') {
            const std::vector<int> n = numbers_at(body, at);
            if (n.size() != 1 || n[0] <= 0 || at >= body.size()) {
                error = "a malformed repeat";
                return false;
            }
            repeat = n[0];
            sixel = body[at++];
        }
        if (!paint_sixel(sixel, repeat, picture, cursor, error)) {
            return false;
        }
    }
    return true;
}

// Checks the frame, the arguments, the base64 and the PNG in that order. After a false return
// image may already carry a size without pixels, so it should not be used.
bool decode_iterm(const std::string& bytes, DecodedImage& image, std::string& error) {
    image = DecodedImage{};
    const std::string head = "\x1b]1337;File=";
    const std::size_t colon = bytes.find(':');
    // bytes.back() is reached only when a colon was found, so bytes is not empty. The head has no
    // colon itself, so colon lies beyond it and the lengths below cannot go negative.
    if (bytes.compare(0, head.size(), head) != 0 || colon == std::string::npos ||
        bytes.back() != '\x07') {
        error = "not one OSC 1337 File sequence ended by BEL";
        return false;
    }
    std::map<std::string, std::string> args;
    std::string list = bytes.substr(head.size(), colon - head.size());
    for (char& c : list) {
        // iTerm2 separates arguments with ';', so they are turned into commas for parse_keys.
        c = c == ';' ? ',' : c;
    }
    long long size = 0;
    // Indexing args adds an empty entry for a missing key, which then fails the comparison or
    // to_int.
    if (!parse_keys(list, args) || args["inline"] != "1" || !to_int(args["size"], size)) {
        error = "arguments without inline=1 and a size";
        return false;
    }
    std::string png;
    // The - 2 leaves out the colon and the closing BEL. The declared size counts the decoded PNG
    // bytes, not the base64 characters.
    if (!decode_base64(bytes.substr(colon + 1, bytes.size() - colon - 2), png) ||
        static_cast<long long>(png.size()) != size) {
        error = "a payload that is not base64 of the declared size";
        return false;
    }
    png_image reader;
    // libpng's simplified API wants a zeroed structure with its version set before the first call.
    std::memset(&reader, 0, sizeof reader);
    reader.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&reader, png.data(), png.size()) == 0) {
        error = std::string("libpng: ") + reader.message;
        return false;
    }
    // Set after the header is read and before PNG_IMAGE_SIZE, which works out the buffer from the
    // format, width and height; RGB gives three bytes per pixel.
    reader.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(reader));
    if (png_image_finish_read(&reader, nullptr, rgb.data(), 0, nullptr) == 0) {
        error = std::string("libpng: ") + reader.message;
        png_image_free(&reader);
        return false;
    }
    image.width = static_cast<int>(reader.width);
    image.height = static_cast<int>(reader.height);
    // The comparison is with the size found in the PNG itself, as exact text: a width of 640 has
    // to be written "640px".
    if (args["width"] != std::to_string(image.width) + "px" ||
        args["height"] != std::to_string(image.height) + "px") {
        error = "width and height other than the PNG's size in px";
        return false;
    }
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < image.rgb.size(); ++i) {
        image.rgb[i] = (std::uint32_t{rgb[3 * i]} << 16U) | (std::uint32_t{rgb[3 * i + 1]} << 8U) |
                       rgb[3 * i + 2];
    }
    return true;
}
