// Drawing the current frame of the current shape, and erasing the box it covered.
#pragma once

// Reads the entry of viewer.shape from the open archive afresh and draws viewer.frame at the
// origin, upright or transposed, over the colour-255 backdrop when it is on. Records the box
// it covered. Returns -1 when viewer.shape lies above viewer.last_shape (nothing drawn, no
// state changed), else 0: also for an empty entry, a negative shape (drawn as an empty
// entry) and a frame buffer that could not be had (reported at the top-left).
int draw_shape(int x0, int y0);

// Fills the box of the frame drawn last with colour 0, corners included.
void erase_shape(int x0, int y0);
