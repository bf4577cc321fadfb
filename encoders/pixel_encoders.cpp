#include "encoders/pixel_encoders.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "encoders/base64.h"
#include "encoders/colour_index.h"
#include "encoders/png_writer.h"
#include "encoders/scaled_deflate.h"
#include "encoders/sixel_writer.h"

namespace {

// The two image ids the kitty picture alternates between (any two ids would do; these are
// unlikely to meet another program's).
constexpr std::uint32_t KITTY_IDS[2] = {0x6D760001U, 0x6D760002U};
// Base64 bytes per kitty chunk: the protocol's limit.
constexpr std::size_t KITTY_CHUNK = 4096;

// True when img and scale can be encoded: real pixels, positive sides, a pitch that holds a
// row, a scale of 1 to TERM_IMAGE_MAX_SCALE and scaled sides of at most TERM_IMAGE_MAX_SIDE.
bool encodable(const TermImage& img, int scale) {
    return img.argb != nullptr && img.width > 0 && img.height > 0 && img.pitch >= img.width &&
           scale >= 1 && scale <= TERM_IMAGE_MAX_SCALE &&
           img.width <= TERM_IMAGE_MAX_SIDE / scale && img.height <= TERM_IMAGE_MAX_SIDE / scale;
}

// The RGB bytes of img enlarged scale times, row by row, as one zlib stream appended to out.
bool append_compressed_rgb(const TermImage& img, int scale, std::string& out) {
    const PixelRows<std::uint32_t> rows{img.argb, img.width, img.height, img.pitch, 3};
    return append_scaled_zlib(rows, scale, false, out);
}

// Appends the command that removes image id and frees its data, answered by no reply.
void put_kitty_delete(std::uint32_t id, std::string& out) {
    char command[64];
    std::snprintf(command, sizeof command, "\x1b_Ga=d,d=I,i=%u,q=2\x1b\\", id);
    out += command;
}

} // namespace

void encode_kitty(const TermImage& img, int scale, KittyState& state, std::string& out) {
    if (!encodable(img, scale)) {
        return;
    }
    std::string compressed;
    if (!append_compressed_rgb(img, scale, compressed)) {
        return;
    }
    const std::uint32_t id =
        state.image_shown && state.shown_id == KITTY_IDS[0] ? KITTY_IDS[1] : KITTY_IDS[0];
    // a=T: transmit and show at the cursor; C=1: the cursor stays; q=2: no reply, so nothing
    // arrives on the terminal's input that could be taken for keys.
    char first[160];
    std::snprintf(first, sizeof first, "\x1b_Ga=T,f=24,o=z,s=%d,v=%d,i=%u,p=1,C=1,q=2,",
                  img.width * scale, img.height * scale, id);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(compressed.data());
    const std::size_t raw_chunk = KITTY_CHUNK / 4 * 3;
    out.reserve(out.size() + base64_length(compressed.size()) +
                (compressed.size() / raw_chunk + 1) * 16 + sizeof first);
    for (std::size_t at = 0; at < compressed.size(); at += raw_chunk) {
        const std::size_t size = std::min(raw_chunk, compressed.size() - at);
        const bool more = at + size < compressed.size();
        if (at == 0) {
            out += first;
        } else {
            out += "\x1b_Gq=2,";
        }
        out += more ? "m=1;" : "m=0;";
        append_base64(bytes + at, size, out);
        out += "\x1b\\";
    }
    if (state.image_shown && state.shown_id != id) {
        put_kitty_delete(state.shown_id, out);
    }
    state.image_shown = true;
    state.shown_id = id;
}

void kitty_delete_all(std::string& out) {
    for (const std::uint32_t id : KITTY_IDS) {
        put_kitty_delete(id, out);
    }
}

void encode_sixel(const TermImage& img, int scale, std::string& out) {
    encode_sixel(img, scale, out, COLOUR_INDEX_MAX);
}

void encode_sixel(const TermImage& img, int scale, std::string& out, int registers) {
    if (!encodable(img, scale)) {
        return;
    }
    IndexedPicture picture;
    index_colours(img, true, picture, registers);
    append_sixel(picture, scale, out);
}

void encode_sixel_to_cell_end(const TermImage& img, int scale, std::string& out, int registers,
                              int cell_height) {
    if (!encodable(img, scale)) {
        return;
    }
    IndexedPicture picture;
    const int limit = std::clamp(registers, 1, COLOUR_INDEX_MAX);
    index_colours(img, true, picture, limit);
    const int rows = img.height * scale;
    const int pad = cell_height > 0 ? (cell_height - rows % cell_height) % cell_height : 0;
    // Black: the table's own, a register more when there is room, else the darkest colour.
    auto black = std::find(picture.colours.begin(), picture.colours.end(), 0U);
    if (pad > 0 && black == picture.colours.end()) {
        if (static_cast<int>(picture.colours.size()) < limit) {
            picture.colours.push_back(0);
        }
        black = std::min_element(
            picture.colours.begin(), picture.colours.end(), [](std::uint32_t a, std::uint32_t b) {
                const auto sum = [](std::uint32_t c) {
                    return ((c >> 16U) & 0xFFU) + ((c >> 8U) & 0xFFU) + (c & 0xFFU);
                };
                return sum(a) < sum(b);
            });
    }
    append_sixel(picture, scale, out, pad, static_cast<int>(black - picture.colours.begin()));
}

void encode_iterm(const TermImage& img, int scale, std::string& out) {
    if (!encodable(img, scale)) {
        return;
    }
    std::string png;
    IndexedPicture picture;
    const bool ok = index_colours(img, false, picture) ? append_indexed_png(picture, scale, png)
                                                       : append_rgb_png(img, scale, png);
    if (!ok) {
        return;
    }
    char head[200];
    std::snprintf(head, sizeof head,
                  "\x1b]1337;File=inline=1;size=%zu;width=%dpx;height=%dpx;"
                  "preserveAspectRatio=0;doNotMoveCursor=1:",
                  png.size(), img.width * scale, img.height * scale);
    out += head;
    append_base64(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), out);
    out += "\x07";
}
