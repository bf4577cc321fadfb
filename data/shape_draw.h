// Drawing the current frame of the current shape, and erasing the box it covered.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads the entry of viewer.shape from the open archive afresh and draws viewer.frame at the
// origin, upright or transposed, over the colour-255 backdrop when it is on. Records the box
// it covered. Returns -1 when viewer.shape lies above viewer.last_shape (nothing drawn, no
// state changed), else 0: also for an empty entry, a negative shape (drawn as an empty
// entry) and a frame buffer that could not be had (reported at the top-left).
int draw_shape(int x0, int y0);

// Fills the box of the frame drawn last with colour 0, corners included.
void erase_shape(int x0, int y0);

// The span walks of the frame's spans (data[0..size), never read past) onto the screen, upright
// or transposed, with the hot spot at (x0 + hot_x, y0 + hot_y). True when the list closed
// within the bytes.
bool draw_spans(const std::uint8_t* data, std::size_t size, int x0, int y0, int hot_x, int hot_y);
bool draw_spans_transposed(const std::uint8_t* data, std::size_t size, int x0, int y0, int hot_x,
                           int hot_y);
