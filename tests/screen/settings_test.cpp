// The settings record from environment values: each value's setting, and the warning a bad
// value gives, with the value made printable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "screen/settings.h"

namespace {

using Environment = std::map<std::string, std::string>;

// Feeds settings_from from the map instead of the process environment, so a case doesn't depend on
// what the shell has set. A name missing from the map gives nullptr, as getenv does for an unset
// variable, while a name mapped to "" gives an empty string: the two stay different inputs. The
// pointer leads into env's own string, so it is good only while env lives.
Settings settings_of(const Environment& env) {
    return settings_from([&env](const char* name) -> const char* {
        const auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    });
}

TEST(Settings, NothingSetGivesTheDefaults) {
    const Settings s = settings_of({});
    EXPECT_EQ(s.display, "");
    EXPECT_EQ(s.scale, 0);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_FALSE(s.aspect_4_3);
    EXPECT_TRUE(s.watch);
    EXPECT_EQ(s.terminal, "");
    // The joined text is empty only when both warnings are, so one comparison covers the two.
    EXPECT_EQ(s.scale_warning + s.aspect_warning, "");
}

// MORVEL_DISPLAY is kept as given: the choice of display matches it against its table's names
// and warns of one that names none (tests/screen/display_choice_test.cpp).
TEST(Settings, MorvelDisplayKeptAsGiven) {
    // The ESC and BEL bytes of the last value must come through raw: escaping belongs to warnings,
    // not to this field.
    for (const char* value : {"", "window", "terminal", "Window", "web\x1b]0;x\a"}) {
        EXPECT_EQ(settings_of({{"MORVEL_DISPLAY", value}}).display, value);
    }
}

struct ScaleCase {
    const char* value;
    int scale;
    bool warned;
};

TEST(Settings, MorvelScale) {
    // 1 and 16 are the ends of the range, 0 and 17 the first values outside it. "2x", " 2" and
    // "+2" would pass a plain strtol, which skips blanks, takes a sign and stops at the first
    // non-digit. The twenty-digit number doesn't fit in 64 bits and has to be refused, not wrapped
    // into range.
    const ScaleCase cases[] = {
        {"", 0, false},
        {"1", 1, false},
        {"2", 2, false},
        {"16", 16, false},
        {"0", 0, true},
        {"17", 0, true},
        {"-2", 0, true},
        {"2x", 0, true},
        {" 2 ", 0, true},
        {" 2", 0, true},
        {"+2", 0, true},
        {"two", 0, true},
        {"99999999999999999999", 0, true},
    };
    for (const ScaleCase& c : cases) {
        const Settings s = settings_of({{"MORVEL_SCALE", c.value}});
        EXPECT_EQ(s.scale, c.scale) << c.value;
        // The value is pasted in unchanged, which holds because the table has printable ASCII
        // only; a control character is checked on its own after the loop.
        const std::string expected =
            c.warned ? "morvel: MORVEL_SCALE=" + std::string(c.value) +
                           " is not a whole number from 1 to 16; using the default scale"
                     : "";
        EXPECT_EQ(s.scale_warning, expected) << c.value;
    }
    EXPECT_EQ(settings_of({{"MORVEL_SCALE", "3\n"}}).scale_warning,
              "morvel: MORVEL_SCALE=3\\x0a is not a whole number from 1 to 16; "
              "using the default scale");
}

struct AspectCase {
    const char* value;
    bool aspect_4_3;
    bool warned;
};

TEST(Settings, MorvelAspect) {
    // "1:1" and "16:9" both leave aspect_4_3 false, so only the warning tells a chosen square from
    // a refused value.
    const AspectCase cases[] = {
        {"", false, false},   {"4:3", true, false},  {"1:1", false, false},
        {"4/3", false, true}, {"16:9", false, true},
    };
    for (const AspectCase& c : cases) {
        const Settings s = settings_of({{"MORVEL_ASPECT", c.value}});
        EXPECT_EQ(s.aspect_4_3, c.aspect_4_3) << c.value;
        const std::string expected = c.warned ? "morvel: MORVEL_ASPECT=" + std::string(c.value) +
                                                    " is neither 4:3 nor 1:1; showing square pixels"
                                              : "";
        EXPECT_EQ(s.aspect_warning, expected) << c.value;
    }
}

TEST(Settings, MorvelFullscreenOnlyFor1) {
    EXPECT_TRUE(settings_of({{"MORVEL_FULLSCREEN", "1"}}).fullscreen);
    // "11" would pass a test of the first character alone.
    for (const char* value : {"", "0", "yes", "true", "11"}) {
        EXPECT_FALSE(settings_of({{"MORVEL_FULLSCREEN", value}}).fullscreen) << value;
    }
}

TEST(Settings, MorvelWatchOffOnlyFor0) {
    EXPECT_FALSE(settings_of({{"MORVEL_WATCH", "0"}}).watch);
    // "00" would turn watching off if the value were read as a number.
    for (const char* value : {"", "1", "no", "00", "off"}) {
        EXPECT_TRUE(settings_of({{"MORVEL_WATCH", value}}).watch) << value;
    }
}

TEST(Settings, MorvelTerminalKeptAsGiven) {
    EXPECT_EQ(settings_of({{"MORVEL_TERMINAL", "sixel"}}).terminal, "sixel");
    EXPECT_EQ(settings_of({{"MORVEL_TERMINAL", "sixels"}}).terminal, "sixels");
}

TEST(Settings, ReadAgainFromTheEnvironment) {
    ::setenv("MORVEL_SCALE", "5", 1);
    ::setenv("MORVEL_WATCH", "0", 1);
    settings_read_environment();
    EXPECT_EQ(settings().scale, 5);
    EXPECT_FALSE(settings().watch);
    ::unsetenv("MORVEL_SCALE");
    ::unsetenv("MORVEL_WATCH");
    // The second read must bring the defaults back, not keep 5 and false from the first. It also
    // leaves the shared record clean for later tests in the same process.
    settings_read_environment();
    EXPECT_EQ(settings().scale, 0);
    EXPECT_TRUE(settings().watch);
}

} // namespace
