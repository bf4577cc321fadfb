// What the present benchmark (bench/present_bench.cpp) asks of SDL, kept in the window
// display's folder so that nothing outside it includes SDL: the renderer and size of the
// viewer's window, and a window surface of its own for the present path measured beside the
// display's. Compiled into that benchmark only.
#pragma once

#include <string>

// "RENDERER WIDTHxHEIGHT" of the viewer's window: the renderer SDL picked, or "window surface"
// when the display draws straight into the window's surface; "none 0x0" without a window.
std::string window_probe_label();

// Opens a window of 640 * scale x 480 * scale whose 32-bit surface the probe presents into.
// False, with nothing left open, when SDL gives no such surface.
bool probe_surface_open(int scale);
// Converts and enlarges the screen into the probe's surface (screen_to_argb_scaled) and shows
// it. Does nothing without a surface open.
void probe_surface_present();
// The name of the probe surface's pixel format; empty without one.
std::string probe_surface_format();
// Closes the probe's window; does nothing without one.
void probe_surface_close();
