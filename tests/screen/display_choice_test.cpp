// The choice of display over a table of stub entries: the table's order, a display that needs a
// desktop tried only when one is named, MORVEL_DISPLAY matched against the table's names, the
// warning of a name the table lacks, the reasons told at exit when none starts, and the
// settings handed to the display as it starts.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "screen/display.h"
#include "screen/display_choice.h"
#include "screen/settings.h"

namespace {

// What each stub does when started, and what it was asked.
struct Stub {
    bool starts = true;
    std::string why; // the reason given when it doesn't start
    int starts_asked = 0;
    DisplaySettings settings;
};

std::array<Stub, 3> stubs;
std::vector<std::string> started; // the names started, in order

template <int N> bool stub_start(const DisplaySettings& settings, std::string* why) {
    Stub& stub = stubs[N];
    ++stub.starts_asked;
    stub.settings = settings;
    *why = stub.why;
    return stub.starts;
}

template <int N> int stub_video_memory_kb() {
    return 100 + N;
}

void no_write(const char* /*text*/, std::size_t /*length*/) {}
void no_open(int /*width*/, int /*height*/) {}
void no_close() {}
bool no_present(const DisplayFrame& /*frame*/) {
    return false;
}
DisplayEvent no_wait(const DisplayWatch& /*watch*/) {
    return DisplayEvent{};
}

template <int N> constexpr Display stub(const char* name, bool needs_desktop) {
    return Display{name,     needs_desktop, false,    stub_start<N>, stub_video_memory_kb<N>,
                   no_write, no_open,       no_close, no_present,    no_wait,
                   nullptr,  nullptr};
}

constexpr Display WINDOW = stub<0>("window", true);
constexpr Display TERMINAL = stub<1>("terminal", false);
constexpr Display OTHER = stub<2>("other", false);

// Environment variables set or unset for one test, put back as they were afterwards.
class Environment {
  public:
    Environment() {
        for (const char* name : NAMES) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value)
                                                       : std::nullopt);
            unsetenv(name);
        }
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value.has_value()) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
        settings_read_environment();
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    static void set(const char* name, const char* value) { setenv(name, value, 1); }

  private:
    static constexpr std::array<const char*, 7> NAMES = {
        "DISPLAY",      "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "MORVEL_DISPLAY",
        "MORVEL_SCALE", "MORVEL_ASPECT",   "MORVEL_TERMINAL"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Chooses over table with the environment as it is now: the name of the display chosen ("" for
// none), with what the choice wrote to stderr meanwhile in *told.
std::string choose(std::span<const Display* const> table, std::string* told = nullptr) {
    for (Stub& s : stubs) {
        s.starts_asked = 0;
    }
    settings_read_environment();
    screen_use_displays(table);
    testing::internal::CaptureStderr();
    const bool any = display_start();
    const std::string err = testing::internal::GetCapturedStderr();
    if (told != nullptr) {
        *told = err;
    }
    if (!any) {
        return "";
    }
    // Each stub claims its own video memory: which one was chosen.
    const int kb = display_video_memory_kb();
    return kb == 100 ? "window" : kb == 101 ? "terminal" : "other";
}

class DisplayChoice : public ::testing::Test {
  protected:
    Environment env;
    void SetUp() override { stubs = {}; }
    void TearDown() override { screen_use_displays({}); }
};

constexpr std::array<const Display*, 2> BOTH = {&WINDOW, &TERMINAL};

TEST_F(DisplayChoice, TheFirstThatStartsInTheTablesOrder) {
    struct Case {
        const char* desktop; // the variable that names a desktop, or null
        const char* chosen;
        int window_starts_asked;
        bool window_starts;
    };
    const Case cases[] = {
        {nullptr, "terminal", 0, true}, // no desktop: the window isn't even started
        {"DISPLAY", "window", 1, true},
        {"WAYLAND_DISPLAY", "window", 1, true},
        {"SDL_VIDEODRIVER", "window", 1, true},
        {"DISPLAY", "terminal", 1, false}, // a desktop, but no window on it
    };
    for (const Case& c : cases) {
        const Environment each;
        if (c.desktop != nullptr) {
            Environment::set(c.desktop, ":9");
        }
        stubs = {};
        stubs[0].starts = c.window_starts;
        const std::string label = c.desktop != nullptr ? c.desktop : "no desktop";
        EXPECT_EQ(choose(BOTH), c.chosen) << label;
        EXPECT_EQ(stubs[0].starts_asked, c.window_starts_asked) << label;
        EXPECT_EQ(stubs[1].starts_asked, std::string(c.chosen) == "terminal" ? 1 : 0) << label;
    }
}

TEST_F(DisplayChoice, AnEmptyDesktopVariableNamesNoDesktop) {
    Environment::set("DISPLAY", "");
    EXPECT_EQ(choose(BOTH), "terminal");
    EXPECT_EQ(stubs[0].starts_asked, 0);
}

TEST_F(DisplayChoice, MorvelDisplayAllowsOnlyTheDisplayItNames) {
    Environment::set("MORVEL_DISPLAY", "terminal");
    Environment::set("DISPLAY", ":9");
    EXPECT_EQ(choose(BOTH), "terminal");
    EXPECT_EQ(stubs[0].starts_asked, 0) << "the window would have started, but wasn't asked for";

    // Asked for by name, a display that needs a desktop is started without one.
    unsetenv("DISPLAY");
    Environment::set("MORVEL_DISPLAY", "window");
    EXPECT_EQ(choose(BOTH), "window");

    // The one named doesn't start: none other is tried.
    stubs[0].starts = false;
    EXPECT_EQ(choose(BOTH), "");
    EXPECT_EQ(stubs[1].starts_asked, 0);

    // Any name of the table, not only those of the viewer's displays.
    const std::array<const Display*, 3> three = {&WINDOW, &TERMINAL, &OTHER};
    Environment::set("MORVEL_DISPLAY", "other");
    EXPECT_EQ(choose(three), "other");
}

TEST_F(DisplayChoice, ANameTheTableLacksIsToldAndAllowsAny) {
    struct Case {
        const char* value;
        std::span<const Display* const> table;
        const char* told;
    };
    static constexpr std::array<const Display*, 3> THREE = {&WINDOW, &TERMINAL, &OTHER};
    const Case cases[] = {
        {"Window", BOTH,
         "morvel: MORVEL_DISPLAY=Window is neither window nor terminal; choosing the display\n"},
        {"web\x1b]0;x\a", BOTH,
         "morvel: MORVEL_DISPLAY=web\\x1b]0;x\\x07 is neither window nor terminal; choosing the "
         "display\n"},
        {"memory", THREE,
         "morvel: MORVEL_DISPLAY=memory is none of window, terminal or other; choosing the "
         "display\n"},
    };
    for (const Case& c : cases) {
        Environment::set("MORVEL_DISPLAY", c.value);
        std::string told;
        EXPECT_EQ(choose(c.table, &told), "terminal") << c.value;
        EXPECT_EQ(told, c.told);
    }
}

TEST_F(DisplayChoice, ATableOfOneIsUsedWhateverMorvelDisplayAsks) {
    Environment::set("MORVEL_DISPLAY", "terminal");
    const std::array<const Display*, 1> window_alone = {&WINDOW};
    std::string told;
    EXPECT_EQ(choose(window_alone, &told), "window") << "even without a desktop";
    EXPECT_EQ(told, "");
}

TEST_F(DisplayChoice, TheSettingsReachTheDisplayAsItStarts) {
    Environment::set("MORVEL_SCALE", "3");
    Environment::set("MORVEL_ASPECT", "16:9");
    Environment::set("MORVEL_TERMINAL", "sixel");
    EXPECT_EQ(choose(BOTH), "terminal");
    const DisplaySettings& s = stubs[1].settings;
    EXPECT_EQ(s.scale, 3);
    EXPECT_FALSE(s.aspect_4_3);
    EXPECT_EQ(s.aspect_warning,
              "morvel: MORVEL_ASPECT=16:9 is neither 4:3 nor 1:1; showing square pixels");
    EXPECT_EQ(s.terminal, "sixel");
}

// When none starts, the reasons are told at exit, on one line: those of the displays skipped
// for want of a desktop in their own words, then the first tried's after its name; a later
// one's failure goes untold.
TEST_F(DisplayChoice, TheReasonsAreToldAtExitWhenNoneStarts) {
    stubs[1] = Stub{false, "not a terminal", 0, {}};
    stubs[2] = Stub{false, "nothing here", 0, {}};
    static constexpr std::array<const Display*, 3> THREE = {&WINDOW, &TERMINAL, &OTHER};
    EXPECT_EXIT(
        {
            settings_read_environment();
            screen_use_displays(THREE);
            std::exit(display_start() ? 2 : 0);
        },
        testing::ExitedWithCode(0),
        "^no window: DISPLAY and WAYLAND_DISPLAY are not set; terminal: not a terminal\n$");
}

} // namespace
