// The viewer's settings (the MORVEL_* environment variables), parsed once at start-up into one
// record that the displays and the file watch read instead of the environment.
#pragma once

#include <functional>
#include <string>

constexpr int MAX_SCALE = 16;

// Which displays may be tried (MORVEL_DISPLAY).
enum class DisplayAllowed { any, window, terminal };

struct Settings {
    DisplayAllowed display = DisplayAllowed::any; // MORVEL_DISPLAY
    std::string display_warning;                  // a bad MORVEL_DISPLAY, for stderr; else empty
    int scale = 0;                                // MORVEL_SCALE, 1 to MAX_SCALE; 0: unset
    std::string scale_warning;                    // a bad MORVEL_SCALE, for stderr; else empty
    bool fullscreen = false;                      // MORVEL_FULLSCREEN=1
    bool aspect_4_3 = false;                      // MORVEL_ASPECT=4:3 (1:1 or unset: false)
    std::string aspect_warning;                   // a bad MORVEL_ASPECT, for stderr; else empty
    bool watch = true;                            // false for MORVEL_WATCH=0
    std::string terminal; // MORVEL_TERMINAL as given; the protocol choice judges it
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
// (a display started without the viewer, as in the benchmarks).
const Settings& settings();

// Writes a warning to stderr, with its newline, unless it is empty.
void settings_tell(const std::string& warning);

// MORVEL_SCALE from the record (0 when unset or bad), shared by every display that scales; a
// bad value's warning is told on stderr at the first call only.
int scale_setting();
