// The web display's entry in the display table (screen/display.h): the page's canvas, text
// area and keys.
#pragma once

#include "screen/display.h"

// Constant-initialized (constinit in web_entry.cpp, which the compiler enforces); the check
// can't see that from the declaration for the wasm target.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
extern const Display WEB_DISPLAY;
