// The morvel viewer in a web page: the page's display alone. The page starts main once the
// files are in place, and again after each end.
#include "screen/display.h"
#include "screen/web/web_entry.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
    static const Display* const displays[] = {&WEB_DISPLAY};
    screen_use_displays(displays);
    return run_viewer(argc, argv);
}
