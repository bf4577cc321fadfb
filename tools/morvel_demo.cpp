// morvel-demo DIR: writes the demo data set (shapes.vga, palettes.flx, intropal.dat) into DIR,
// creating it when missing. Exit status 0 on success, 1 on a write failure, 2 on a bad command
// line.
#include <cstdio>
#include <string>

#include "writer/demo/demo_data.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: morvel-demo DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (!write_demo_data(dir)) {
        std::fprintf(stderr, "morvel-demo: couldn't write the demo data set into %s\n",
                     dir.c_str());
        return 1;
    }
    return 0;
}
