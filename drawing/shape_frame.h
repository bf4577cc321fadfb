// Drawing one frame of a shape archive's entry onto a canvas: what the viewer shows, with no
// state of its own beyond what it is given.
#pragma once

#include <cstdint>

#include "drawing/draw_buffer.h"
#include "formats/archive_file.h"
#include "formats/flx.h"
#include "raster/canvas.h"

struct DrawRequest {
    std::int16_t shape = 0;
    std::int16_t frame = 0;
    bool transposed = false; // rows drawn as columns
    bool backdrop = false;   // span-coded frames drawn over a box of colour 255
    int x0 = 0;              // where the frame's box has its top-left corner
    int y0 = 0;
    // Before a frame is drawn, colour 0 is plotted at (0, 0) and at this point (clipped like
    // every write: a point outside the canvas is dropped).
    int corner_x = 0;
    int corner_y = 0;
};

enum class DrawStatus {
    drawn,     // the frame is on the canvas
    empty,     // an empty entry, or a negative shape (which names a record inside the header)
    no_buffer, // a span-coded frame whose bytes could not be had: nothing of it drawn
};

struct DrawResult {
    DrawStatus status = DrawStatus::empty;
    std::int16_t frame = 0;      // the frame drawn: the request's, or 0 when it lay past the last
    std::int16_t last_frame = 0; // of the entry, as its fields give it (0 for an empty one)
    std::int16_t box_width = 0;  // the box covered, as drawn (transposed boxes turned)
    std::int16_t box_height = 0;
    bool record_read = false; // record holds the entry's record from the archive's table
    EntryRecord record{};
};

// Reads the entry of request.shape from file afresh, through buffer, and draws its frame
// onto canvas. Damaged fields never make it read outside the file or its buffer: bytes past
// the file's end read as 0, and a frame is never given more bytes than the file holds. A
// frame number past the entry's last draws frame 0; a buffer that can't be had gives
// no_buffer with the frame and box 0.
DrawResult draw_shape_frame(ArchiveFile* file, const DrawRequest& request, Canvas& canvas,
                            DrawBuffer& buffer);
