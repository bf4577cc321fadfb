// The morvel viewer in a web page: the page's display alone. The page starts main once the
// files are in place, and again after each end.
#include "displays/web/web_entry.h"
#include "screen/display.h"
#include "viewer/state.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
    static const Display* const displays[] = {&WEB_DISPLAY};
    screen_use_displays(displays);
    return run_viewer(argc, argv);
}

// What the page shows beside the viewer: its shape (0), frame (1), palette index (2), palette
// file (3: 0 palettes.flx, 1 intropal.dat) and palette count (4); -1 for any other field.
extern "C" int morvel_viewer_state(int field) {
    switch (field) {
    case 0:
        return viewer.shape;
    case 1:
        return viewer.frame;
    case 2:
        return viewer.palette_index;
    case 3:
        return viewer.palette_source == PaletteSource::intro ? 1 : 0;
    case 4:
        return viewer.palette_count;
    default:
        return -1;
    }
}
