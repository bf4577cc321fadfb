// The viewer's settings (the MORVEL_* environment variables), parsed once at start-up into one
// record that the screen reads instead of the environment: the file watch, and the choice of
// display, which hands the display its own settings as it starts it.
#pragma once

#include <functional>
#include <string>

#include "screen/display.h" // DisplaySettings, MAX_SCALE

// What the displays are handed as they start (scale, full screen, aspect, terminal, with
// their warnings), and what only the screen reads.
struct Settings : DisplaySettings {
    std::string display; // MORVEL_DISPLAY as given; the choice of display judges it
    bool watch = true;   // false for MORVEL_WATCH=0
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
