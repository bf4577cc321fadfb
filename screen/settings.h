// The viewer's settings (the MORVEL_* environment variables), parsed once at start-up into one
// record that the screen reads instead of the environment: the file watch, and the choice of
// display, which hands the display its own settings as it starts it.
#pragma once

#include <functional>
#include <string>

#include "screen/display.h" // MAX_SCALE

struct Settings {
    std::string display;        // MORVEL_DISPLAY as given; the choice of display judges it
    int scale = 0;              // MORVEL_SCALE, 1 to MAX_SCALE; 0: unset
    std::string scale_warning;  // a bad MORVEL_SCALE, for stderr; else empty
    bool fullscreen = false;    // MORVEL_FULLSCREEN=1
    bool aspect_4_3 = false;    // MORVEL_ASPECT=4:3 (1:1 or unset: false)
    std::string aspect_warning; // a bad MORVEL_ASPECT, for stderr; else empty
    bool watch = true;          // false for MORVEL_WATCH=0
    std::string terminal;       // MORVEL_TERMINAL as given; the protocol choice judges it
};

// The environment's value of a name, nullptr when unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The settings that lookup gives. An unset or empty variable gives its default; a bad value
// gives the default too, with the warning (its value made printable) kept in the record.
Settings settings_from(const EnvironmentLookup& lookup);

// Reads the settings from this process's environment into the record settings() returns;
// the viewer calls it once as it starts.
void settings_read_environment();

// The record last read; read from the environment on first use when nothing read it before
// (a display chosen without the viewer, as in the benchmarks).
const Settings& settings();
