// The viewer's draw of its current frame, and the erase of the box it covered.
#pragma once

// Draws frame viewer.frame of shape viewer.shape from the open archive at (x0, y0), upright
// or transposed, over the colour-255 backdrop when it is on, and keeps what the draw found
// (frame, last frame, box, the entry's record) in the viewer's record. Returns -1 when
// viewer.shape lies above viewer.last_shape (nothing drawn, no state changed), else 0: also
// for an empty entry, a negative shape (drawn as an empty entry) and a frame buffer that could
// not be had (reported at the top-left, after a key the message wiped).
int draw_shape(int x0, int y0);

// Fills the box of the frame drawn last with colour 0, corners included.
void erase_shape(int x0, int y0);
