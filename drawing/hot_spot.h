// Where the frames of a shape have their hot spots, read from the archive without drawing:
// what frames in motion are placed by, so that the point they share stays put.
#pragma once

#include <cstdint>

#include "formats/archive_file.h"

struct HotSpot {
    int x = 0;
    int y = 0;
};

// The hot spot of a frame within its box, upright (its left and upper extents), the frame
// chosen as the draw chooses it (one past the last is frame 0). Tile shapes, empty entries and
// negative shapes have theirs at (0, 0). Damaged extents are taken as stored; bytes past the
// file's end read as 0.
HotSpot frame_hot_spot(ArchiveFile* file, std::int16_t shape, std::int16_t frame);
// The largest hot spot of the shape's frames, x and y each over all of them, never below 0:
// each frame's box placed with its hot spot there lies right of and below the corner.
HotSpot shape_hot_spot_bounds(ArchiveFile* file, std::int16_t shape);
