// MORVEL_SCALE, read once.
#include "screen/scale_setting.h"

#include <cstdio>
#include <cstdlib>

#include "formats/printable.h"

// Parses the variable on the first call and keeps the result, so later changes to the environment
// go unnoticed.
int scale_setting() {
    static const int scale = [] {
        const char* text = std::getenv("MORVEL_SCALE");
        if (text == nullptr || *text == '\0') {
            return 0;
        }
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        // "2x" stops strtol at the x and is refused; an overflowing number saturates at LONG_MAX
        // or LONG_MIN and fails the range test.
        if (*end != '\0' || value < 1 || value > MAX_SCALE) {
            std::fprintf(stderr,
                         "morvel: MORVEL_SCALE=%s is not a whole number from 1 to %d; "
                         "using the default scale\n",
                         printable(text).c_str(), MAX_SCALE);
            return 0;
        }
        return static_cast<int>(value);
    }();
    return scale;
}
