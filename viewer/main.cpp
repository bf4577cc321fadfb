// The morvel viewer in a window.
#include "viewer/viewer.h"

int main(int argc, char** argv) {
    return run_viewer(argc, argv);
}
