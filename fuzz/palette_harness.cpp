// A fuzzed palette file as "palettes.flx" and as "intropal.dat", loaded with a chosen index
// by both loaders and by reload_palette, and both loaders once more with the files missing.
// The palette that reaches the display must be the bytes the file holds at the entry's
// offset (zeros outside the file), and palette_count the stored count.
#include <algorithm>
#include <cstring>
#include <string>

#include "displays/memory/memory_display.h"
#include "framebuffer/framebuffer.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/harnesses.h"
#include "screen/console_grid.h"
#include "screen/platform.h"
#include "screen/video_mode.h"
#include "viewer/palette.h"
#include "viewer/state.h"

namespace {

struct Expected {
    std::int32_t count = 0;
    std::int32_t offset = 0;
    std::int32_t length = 0;
    std::uint8_t main[PALETTE_BYTES] = {};
    std::uint8_t intro[PALETTE_BYTES] = {};
};

Expected expected_palettes(const ByteView& file, std::int32_t k) {
    Expected e;
    e.count = static_cast<std::int32_t>(file.u32(84));
    // The index is a 16-bit value widened: its record lies at 128 + 8k.
    const std::int64_t record = 128 + 8 * static_cast<std::int64_t>(wrap16(k));
    e.offset = static_cast<std::int32_t>(file.u32(record));
    e.length = static_cast<std::int32_t>(file.u32(record + 4));
    for (int i = 0; i < PALETTE_BYTES; ++i) {
        e.main[i] = file.u8(static_cast<std::int64_t>(e.offset) + i);
        e.intro[i] = file.u8(static_cast<std::int64_t>(e.offset) + 2 * i);
    }
    return e;
}

void check_loaded(const Expected& e, const std::uint8_t* palette) {
    FUZZ_CHECK(viewer.palette_count == e.count);
    FUZZ_CHECK(viewer.entry_offset == e.offset);
    FUZZ_CHECK(viewer.entry_length == e.length);
    FUZZ_CHECK(std::memcmp(viewer.palette_buffer, palette, PALETTE_BYTES) == 0);
    FUZZ_CHECK(std::memcmp(screen_dac(), palette, PALETTE_BYTES) == 0);
}

// With the file missing: -1 and the message, palette_count, the buffer and the display as
// they were; through reload_palette 1, and the message's row wiped after the key.
void check_missing(std::int32_t k, const char* file_name) {
    const std::int32_t count = viewer.palette_count;
    std::uint8_t before[PALETTE_BYTES];
    std::memcpy(before, viewer.palette_buffer, PALETTE_BYTES);
    const bool main = std::strcmp(file_name, "palettes.flx") == 0;

    move_cursor(0, 0);
    FUZZ_CHECK((main ? load_main_palette(k) : load_intro_palette(k)) == -1);
    const std::string message = std::string("Couldn't open ") + file_name + " palette.";
    FUZZ_CHECK(console_row_text(0) == message);
    FUZZ_CHECK(viewer.palette_count == count);
    FUZZ_CHECK(std::memcmp(viewer.palette_buffer, before, PALETTE_BYTES) == 0);
    FUZZ_CHECK(std::memcmp(screen_dac(), before, PALETTE_BYTES) == 0);

    viewer.palette_source = main ? PaletteSource::main : PaletteSource::intro;
    viewer.palette_index = wrap16(k);
    FUZZ_CHECK(reload_palette() == 1);
    FUZZ_CHECK(console_row_text(0).empty());
    FUZZ_CHECK(viewer.palette_count == count);
}

std::int32_t chosen_index(InputReader& fields, const ByteView& file) {
    const std::uint8_t mode = fields.u8() & 3U;
    const std::int32_t raw = fields.i32();
    const auto count = static_cast<std::int32_t>(file.u32(84));
    switch (mode) {
    case fuzz_input::INDEX_IS_COUNT:
        // As "*" and "/" leave palette_index: the count's low 16 bits.
        return wrap16(count);
    case fuzz_input::INDEX_IS_LAST:
        return wrap16(static_cast<std::int64_t>(count) - 1);
    case fuzz_input::INDEX_16_BIT:
        return wrap16(raw);
    default:
        return raw;
    }
}

} // namespace

int fuzz_palette(const std::uint8_t* data, std::size_t size) {
    static const MemoryFile palette_file = memory_file_create("palette");
    InputReader fields{data, size};
    InputReader skip = fields;
    for (std::size_t i = 0; i < fuzz_input::PALETTE_HEADER_SIZE; ++i) {
        skip.u8();
    }
    const ByteView file{skip.rest(), skip.rest_size()};
    const std::int32_t k = chosen_index(fields, file);
    memory_file_set(palette_file, file.data, file.size);
    const Expected e = expected_palettes(file, k);

    const InPrivateDir in_dir;
    memory_reset();
    video_mode_reset();
    reset_viewer_state();
    FUZZ_CHECK(gfx_detect() != 0);
    gfx_set_320x200();

    private_link("palettes.flx", palette_file);
    private_link("intropal.dat", palette_file);
    FUZZ_CHECK(load_main_palette(k) == 0);
    check_loaded(e, e.main);
    FUZZ_CHECK(load_intro_palette(k) == 0);
    check_loaded(e, e.intro);

    viewer.palette_index = wrap16(k);
    viewer.palette_source = PaletteSource::main;
    FUZZ_CHECK(reload_palette() == 0);
    check_loaded(e, e.main);
    viewer.palette_source = PaletteSource::intro;
    FUZZ_CHECK(reload_palette() == 0);
    check_loaded(e, e.intro);

    private_unlink("palettes.flx");
    private_unlink("intropal.dat");
    check_missing(k, "palettes.flx");
    check_missing(k, "intropal.dat");
    // The display lets go of what it kept of this run (see the session harness).
    memory_reset();
    return 0;
}
