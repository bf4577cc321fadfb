// The one record of the run, read and written by every part of the viewer, and the bit set
// that tells the browsing loop what to repaint.
#pragma once

#include <cstdint>

#include "drawing/draw_buffer.h"
#include "formats/archive_file.h"
#include "formats/palette.h"

enum RedrawMask : int {
    REDRAW_NONE = 0,
    REDRAW_ERASE = 1,
    REDRAW_SHAPE = 2,
    REDRAW_CLEAR_STATUS = 4,
    REDRAW_STATUS = 8,
    REDRAW_ALL = 11,
};

enum class PaletteSource : std::int16_t { main, intro };

constexpr int LINE_BUFFER_SIZE = 80;
constexpr int PALETTE_BYTES = PALETTE_COMPONENTS;

struct ViewerState {
    std::int32_t last_shape = 0;    // entry count minus one, from its low 16 bits
    std::int16_t last_frame = 0;    // last frame index of the shape drawn most recently
    std::int32_t palette_count = 0; // entry count of the palette file loaded last, as stored
    std::int16_t shape = 0;
    std::int16_t frame = 0;
    std::int16_t box_width = 0; // box of the frame drawn last
    std::int16_t box_height = 0;
    bool backdrop_on = false; // span-coded frames drawn over a box of colour 255
    bool status_on = true;
    bool rotated = false; // frames drawn transposed
    OwnedArchive shape_file;
    OwnedArchive candidate_file; // an archive being opened at L, until it replaces shape_file
    std::int16_t palette_index = 0;
    PaletteSource palette_source = PaletteSource::main;
    char line_buffer[LINE_BUFFER_SIZE] = {};
    std::uint8_t palette_buffer[PALETTE_BYTES] = {};
    std::int32_t entry_length = 0; // the archive entry record read most recently
    std::int32_t entry_offset = 0;
    DrawBuffer draw_buffer; // what the draws read frames into, kept for the run
};

extern ViewerState viewer;

// Back to the initial values, for a new run in the same process.
void reset_viewer_state();

// Signed 16-bit arithmetic as the record's fields do it: the low 16 bits of the result.
constexpr std::int16_t to_i16(std::int32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)));
}
