#include "screen/settings.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "text/printable.h"

namespace {

std::optional<Settings>& record() {
    static std::optional<Settings> read;
    return read;
}

bool is_empty(const char* value) {
    return value == nullptr || *value == '\0';
}

// MORVEL_SCALE: a whole number from 1 to MAX_SCALE; anything else (signs, spaces, trailing
// text, out of range) gives 0 with a warning.
void read_scale(const char* value, Settings& s) {
    if (is_empty(value)) {
        return;
    }
    // strtol would skip leading blanks and take a sign: digits only, from the first byte.
    char* end = nullptr;
    const bool digits = *value >= '0' && *value <= '9';
    const long scale = digits ? std::strtol(value, &end, 10) : 0;
    if (!digits || *end != '\0' || scale < 1 || scale > MAX_SCALE) {
        s.scale_warning = "morvel: MORVEL_SCALE=" + printable(value) +
                          " is not a whole number from 1 to " + std::to_string(MAX_SCALE) +
                          "; using the default scale";
        return;
    }
    s.scale = static_cast<int>(scale);
}

// MORVEL_ASPECT: "4:3" or "1:1"; any other value gives square pixels with a warning.
void read_aspect(const char* value, Settings& s) {
    if (is_empty(value)) {
        return;
    }
    s.aspect_4_3 = std::strcmp(value, "4:3") == 0;
    if (!s.aspect_4_3 && std::strcmp(value, "1:1") != 0) {
        s.aspect_warning = "morvel: MORVEL_ASPECT=" + printable(value) +
                           " is neither 4:3 nor 1:1; showing square pixels";
    }
}

} // namespace

// Never fails: every value is either understood or reported in the record's warnings.
Settings settings_from(const EnvironmentLookup& lookup) {
    Settings s;
    const char* display = lookup("MORVEL_DISPLAY");
    s.display = display != nullptr ? display : "";
    read_scale(lookup("MORVEL_SCALE"), s);
    const char* full = lookup("MORVEL_FULLSCREEN");
    s.fullscreen = full != nullptr && std::strcmp(full, "1") == 0;
    read_aspect(lookup("MORVEL_ASPECT"), s);
    const char* watch = lookup("MORVEL_WATCH");
    s.watch = watch == nullptr || std::strcmp(watch, "0") != 0;
    const char* terminal = lookup("MORVEL_TERMINAL");
    s.terminal = terminal != nullptr ? terminal : "";
    return s;
}

// Replaces the record with what the environment says now.
void settings_read_environment() {
    record() = settings_from([](const char* name) { return std::getenv(name); });
}

// Reads the environment first when no record was read yet.
const Settings& settings() {
    if (!record().has_value()) {
        settings_read_environment();
    }
    return *record();
}
