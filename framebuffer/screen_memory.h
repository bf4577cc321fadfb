// The screen's memory, shared by the files of the canvas library and by nothing else: its
// pixels, text marks and DAC, its canvas, and the bounds of where its text marks can be.
// Only framebuffer/screen_writes.cpp and the canvas writes write pixels and marks; the others read
// them or call those.
#pragma once

#include "framebuffer/framebuffer.h"

#include <cstdint>

namespace screen_memory {

// Aligned so that row copies and texture uploads start on cache lines.
alignas(64) extern std::uint8_t screen_pixels[FB_MAX_WIDTH * FB_MAX_HEIGHT];
alignas(64) extern std::uint8_t screen_text[FB_MAX_WIDTH * FB_MAX_HEIGHT];
extern std::uint8_t screen_palette[768];
// The screen's canvas over screen_pixels and screen_text.
extern Canvas screen;

// Where the screen's text marks can be: on row y only in columns text_lo[y] to text_hi[y] - 1
// (none when text_lo[y] >= text_hi[y]), and only on rows text_rows.top to text_rows.bottom - 1.
// The screen's canvas carries text_rows, so that its writes clear marks only there (telling the
// character cells of each stretch they clear), and screen_to_argb looks for them only there, so
// that rows without text cost nothing extra. The bounds may be wider than the marks, never
// narrower.
extern std::int16_t text_lo[FB_MAX_HEIGHT];
extern std::int16_t text_hi[FB_MAX_HEIGHT];
extern CanvasMarkRows text_rows;

} // namespace screen_memory
