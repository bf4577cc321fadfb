// The screen's use of the display table it is handed, on the memory display: text before a
// choice, a choice made once per table, and a table of one display used whatever
// MORVEL_DISPLAY asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "displays/memory/memory_display.h"
#include "screen/display.h"
#include "screen/platform.h"
#include "screen/settings.h"
#include "screen/video_mode.h"

namespace {

// A MORVEL_DISPLAY value for the settings record, put back as it was afterwards.
class DisplaySetting {
  public:
    explicit DisplaySetting(const char* value) {
        const char* old = std::getenv("MORVEL_DISPLAY");
        had_ = old != nullptr;
        if (had_) {
            old_ = old;
        }
        setenv("MORVEL_DISPLAY", value, 1);
        settings_read_environment();
    }
    ~DisplaySetting() {
        if (had_) {
            setenv("MORVEL_DISPLAY", old_.c_str(), 1);
        } else {
            unsetenv("MORVEL_DISPLAY");
        }
        settings_read_environment();
    }
    DisplaySetting(const DisplaySetting&) = delete;
    DisplaySetting& operator=(const DisplaySetting&) = delete;

  private:
    bool had_ = false;
    std::string old_;
};

TEST(DisplayTable, TextBeforeAChoiceGoesToTheFirstDisplay) {
    memory_reset();
    video_mode_reset();
    console_write("before");
    EXPECT_EQ(memory_terminal_output(), "before");
    // A failed choice leaves text and keys with the first display too.
    memory_fail_detection(true);
    memory_push_key('k');
    EXPECT_EQ(gfx_detect(), 0);
    console_write(" after");
    EXPECT_EQ(memory_terminal_output(), "before after");
    EXPECT_EQ(console_read_key(), 'k');
    EXPECT_EQ(gfx_set_320x200(), 1);
    EXPECT_FALSE(memory_display_open()) << "no display was chosen, so none opens";
}

TEST(DisplayTable, TheChoiceIsMadeOncePerTableHandedIn) {
    memory_reset();
    video_mode_reset();
    memory_fail_detection(true);
    EXPECT_EQ(gfx_detect(), 0);
    memory_fail_detection(false);
    EXPECT_EQ(gfx_detect(), 0) << "the failed choice holds until a table is handed in again";
    static const Display* const displays[] = {&MEMORY_DISPLAY};
    screen_use_displays(displays);
    EXPECT_EQ(gfx_detect(), 1);
    memory_fail_detection(true);
    EXPECT_EQ(gfx_detect(), 1) << "the display chosen stays chosen";
    EXPECT_EQ(gfx_video_memory(), 1024);
    gfx_set_320x200();
    EXPECT_TRUE(memory_display_open());
    EXPECT_EQ(memory_display_width(), 320);
    memory_reset();
}

TEST(DisplayTable, ATableOfOneDisplayIsUsedWhateverMorvelDisplayAsks) {
    for (const char* value : {"window", "terminal", "screen"}) {
        const DisplaySetting setting(value);
        memory_reset();
        memory_set_video_memory(512);
        video_mode_reset();
        EXPECT_EQ(gfx_detect(), 1) << "MORVEL_DISPLAY=" << value;
        EXPECT_EQ(gfx_video_memory(), 512) << "MORVEL_DISPLAY=" << value;
    }
    memory_reset();
}

} // namespace
