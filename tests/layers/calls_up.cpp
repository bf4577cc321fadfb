// A library of the raster layer that calls up into the screen: the layer check must refuse to
// link it.
#include "framebuffer/framebuffer.h"

// The screen's canvas, reached from below: an undefined reference for the raster layer.
int layer_calls_up_width() {
    return screen_canvas().width;
}
