/*
 * Decodes a frame's extents and derives its box from them.
 */
#include "formats/shape_entry.h"

#include <algorithm>

FrameHeader frame_header_of(const std::uint8_t* p) {
    FrameHeader header;
    header.extent_right = le_i16(p);
    header.extent_left = le_i16(p + 2);
    header.extent_up = le_i16(p + 4);
    header.extent_down = le_i16(p + 6);
    return header;
}

FrameBox frame_box_of(const FrameHeader& header) {
    FrameBox box;
    // Only the right extent is clamped: left 5 with right -3 gives 5, left -4 with right 2 gives
    // -2.
    box.width = header.extent_left + std::max<int>(header.extent_right, 0);
    box.height = header.extent_up + std::max<int>(header.extent_down, 0);
    box.hot_x = header.extent_left;
    box.hot_y = header.extent_up;
    return box;
}
