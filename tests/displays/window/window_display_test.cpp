// The window display without an X server: SDL's offscreen video driver and its software
// renderer. Key events are pushed into SDL's queue and read back through the screen's key wait,
// with the window display alone in the table; the window's pixels are read back after its
// present.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "displays/window/window_display.h"
#include "displays/window/window_entry.h"
#include "displays/window/window_internal.h"
#include "framebuffer/framebuffer.h"
#include "screen/display.h"
#include "screen/display_choice.h"
#include "screen/dropped_files.h"
#include "screen/file_watch.h"
#include "screen/key_wait.h"
#include "screen/platform.h"
#include "screen/settings.h"

namespace {

// Matches the text that keys_until_sentinel pushes. No case can expect this character among its
// own keys, because reading stops at the first one.
constexpr int SENTINEL = '|';
// Second code of the pair 0, 67 that F9 reads as, in step with F1 as 59 and F10 as 68.
constexpr int F9_SCAN = 67;

// The display table, SDL's event queue and the ended-input state are shared by the whole process,
// so a test can affect those after it. SetUp therefore starts each one with a newly set mode and
// an emptied queue.
class WindowDisplay : public ::testing::Test {
  protected:
    // The order matters: the variables are set before settings_read_environment reads the
    // program's own, and before SDL starts its video driver. The display table is a static array,
    // so it stays valid after this function returns.
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        // Every expected window size and pixel position in the tests builds on this scale: 320 x
        // 200 becomes 640 x 400, and framebuffer pixel (10, 10) starts at window pixel (20, 20).
        // The two variables removed next could otherwise carry over from the caller's shell and
        // change that geometry.
        setenv("MORVEL_SCALE", "2", 1);
        unsetenv("MORVEL_FULLSCREEN");
        unsetenv("MORVEL_ASPECT");
        settings_read_environment();
        static const Display* const displays[] = {&WINDOW_DISPLAY};
        screen_use_displays(displays);
        ASSERT_EQ(gfx_detect(), 1);
    }

    void SetUp() override {
        gfx_set_320x200();
        ASSERT_TRUE(window::is_open());
        // Opening the window can raise events of its own. Pumping first brings the pending ones
        // into the queue, so that the flush removes them along with anything an earlier test left
        // unread.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void TearDown() override { bios_set_mode(MODE_TEXT); }

    // One key read as the viewer's prompts read it: -1 once input has ended.
    static int read_key() { return key_wait(nullptr); }

    // The present of a key wait: the screen's frame to the display, counted as shown when
    // the display took it.
    static void present() {
        if (WINDOW_DISPLAY.present(screen_frame())) {
            screen_frame_shown();
        }
    }

    // SDL numbers windows from 1, and a window opened after another was closed may have a higher
    // id, so a range of ids is tried. Call this again after a mode switch instead of keeping the
    // old pointer.
    static SDL_Window* the_window() {
        for (Uint32 id = 1; id < 64; ++id) {
            if (SDL_Window* window = SDL_GetWindowFromID(id)) {
                return window;
            }
        }
        return nullptr;
    }

    // The event goes straight into the queue, so SDL makes no text event from it; a test that
    // wants the character must call push_text too. The modifiers count only as far as the event
    // carries them. A failed ASSERT here leaves this helper, not the calling test.
    static void push_key(SDL_Scancode code, Uint16 mod = KMOD_NONE, bool repeat = false) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = code;
        event.key.keysym.sym = SDL_GetKeyFromScancode(code);
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    static void push_key_up(SDL_Scancode code) {
        SDL_Event event{};
        event.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        event.key.keysym.scancode = code;
        event.key.keysym.sym = SDL_GetKeyFromScancode(code);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    static void push_text(const std::string& utf8) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The strict comparison keeps one byte free for the terminator. The copy writes none
        // itself; it comes from the zeroed event.
        ASSERT_LT(utf8.size(), sizeof event.text.text);
        utf8.copy(event.text.text, utf8.size());
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // The keys read up to the sentinel text "|", which is pushed after the events of a case,
    // and F9 behind it, which nothing drops: F9 read first means the sentinel was swallowed.
    static std::vector<int> keys_until_sentinel() {
        push_text("|");
        push_key(SDL_SCANCODE_F9);
        std::vector<int> keys;
        // The bound turns an endless stream of keys into a failed comparison instead of a hang.
        for (int guard = 0; guard < 64; ++guard) {
            const int key = read_key();
            if (key < 0) {
                break;
            }
            // The F9 pair is read off here as well, so that the next case in the same test starts
            // with an empty queue.
            if (key == SENTINEL) {
                const int prefix = read_key();
                const int scan = read_key();
                EXPECT_EQ(prefix, 0) << "F9 after the sentinel";
                EXPECT_EQ(scan, F9_SCAN) << "F9 after the sentinel";
                break;
            }
            // With the sentinel lost, F9 arrives as 0 and then 67. The 0 is already in the list by
            // then, so it is taken out again and the result holds only the case's own keys. A 67
            // that doesn't follow a 0 is an ordinary "C" and is kept.
            if (key == F9_SCAN && !keys.empty() && keys.back() == 0) {
                keys.pop_back();
                ADD_FAILURE() << "the sentinel text was swallowed";
                break;
            }
            keys.push_back(key);
        }
        return keys;
    }

    // Sets one DAC entry (the table is indexed by colour, as the DAC is).
    static void set_colour(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        // The table covers 256 colours of three components, each 0-63. Only entry index is loaded,
        // so the zeros elsewhere don't disturb colours set by earlier calls.
        std::vector<std::uint8_t> table(768, 0);
        table[3 * index] = r;
        table[3 * index + 1] = g;
        table[3 * index + 2] = b;
        screen_set_dac(table.data(), index, index);
    }

    // The window's pixel at (x, y) as 0xAARRGGBB.
    static std::uint32_t window_pixel(int x, int y) {
        SDL_Renderer* renderer = SDL_GetRenderer(the_window());
        std::uint32_t pixel = 0;
        const SDL_Rect one{x, y, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
        // Alpha is forced to opaque so that comparisons depend on the colour alone: 0x00FF0000 and
        // 0xFFFF0000 both read as red.
        return pixel | 0xFF000000U;
    }
};

// The expected keys are what successive reads return: one value for a plain key, 0 and then a scan
// code for an extended one, and nothing for a key-down that must not count.
struct KeyCase {
    const char* what;
    SDL_Scancode code;
    Uint16 mod;
    std::vector<int> keys;
};

// Keys that print, including keypad digits with NumLock on, must give nothing here, since their
// characters arrive as text input and would otherwise count twice. Alt+Enter gives nothing because
// the window uses it itself.
TEST_F(WindowDisplay, KeyDownsGiveTheConsoleCodes) {
    const KeyCase cases[] = {
        {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, {27}},
        {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, {13}},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, {13}},
        {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, {8}},
        {"Tab", SDL_SCANCODE_TAB, KMOD_NONE, {9}},
        {"F1", SDL_SCANCODE_F1, KMOD_NONE, {0, 59}},
        {"F10", SDL_SCANCODE_F10, KMOD_NONE, {0, 68}},
        {"F11", SDL_SCANCODE_F11, KMOD_NONE, {0, 133}},
        {"F12", SDL_SCANCODE_F12, KMOD_NONE, {0, 134}},
        {"Home", SDL_SCANCODE_HOME, KMOD_NONE, {0, 71}},
        {"Up", SDL_SCANCODE_UP, KMOD_NONE, {0, 72}},
        {"PgUp", SDL_SCANCODE_PAGEUP, KMOD_NONE, {0, 73}},
        {"Left", SDL_SCANCODE_LEFT, KMOD_NONE, {0, 75}},
        {"Right", SDL_SCANCODE_RIGHT, KMOD_NONE, {0, 77}},
        {"End", SDL_SCANCODE_END, KMOD_NONE, {0, 79}},
        {"Down", SDL_SCANCODE_DOWN, KMOD_NONE, {0, 80}},
        {"PgDn", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, {0, 81}},
        {"Insert", SDL_SCANCODE_INSERT, KMOD_NONE, {0, 82}},
        {"Delete", SDL_SCANCODE_DELETE, KMOD_NONE, {0, 83}},
        {"keypad 8, NumLock off", SDL_SCANCODE_KP_8, KMOD_NONE, {0, 72}},
        {"keypad 3, NumLock off", SDL_SCANCODE_KP_3, KMOD_NONE, {0, 81}},
        {"keypad 8, NumLock on", SDL_SCANCODE_KP_8, KMOD_NUM, {}},
        {"a letter's key-down alone", SDL_SCANCODE_A, KMOD_NONE, {}},
        {"Shift+= key-down alone", SDL_SCANCODE_EQUALS, KMOD_LSHIFT, {}},
        {"a key beyond the table", SDL_SCANCODE_AUDIOMUTE, KMOD_NONE, {}},
        {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, {}},
    };
    for (const KeyCase& c : cases) {
        push_key(c.code, c.mod);
        EXPECT_EQ(keys_until_sentinel(), c.keys) << c.what;
    }
}

struct TextCase {
    std::string utf8;
    std::vector<int> keys;
};

// The values are compared as ints, so 0xE1 must arrive as 225 and not as a negative char. The euro
// sign has no CP437 byte and is dropped without taking its neighbours: "x", euro, "y" gives x and
// y.
TEST_F(WindowDisplay, TextInputGivesCp437Bytes) {
    const TextCase cases[] = {
        {"+", {'+'}},
        {"*", {'*'}},
        {"ab", {'a', 'b'}},
        {"\xC3\x9F", {0xE1}},
        {"\xC3\xA9", {0x82}},
        {"\xE2\x82\xAC", {}},
        {"x\xE2\x82\xACy", {'x', 'y'}},
    };
    for (const TextCase& c : cases) {
        push_text(c.utf8);
        EXPECT_EQ(keys_until_sentinel(), c.keys) << c.utf8;
    }
}

TEST_F(WindowDisplay, APrintableKeyCountsOnce) {
    push_key(SDL_SCANCODE_EQUALS, KMOD_LSHIFT);
    push_text("+");
    EXPECT_EQ(keys_until_sentinel(), (std::vector<int>{'+'}));
}

// Of a press and five queued repeats, the press and one repeat remain, so six events give two
// keys. This keeps a slow reader from running on through a backlog.
TEST_F(WindowDisplay, StaleRepeatsOfAHeldKeyAreDropped) {
    push_key(SDL_SCANCODE_RIGHT);
    for (int i = 0; i < 5; ++i) {
        push_key(SDL_SCANCODE_RIGHT, KMOD_NONE, true);
    }
    EXPECT_EQ(keys_until_sentinel(), (std::vector<int>{0, 77, 0, 77}));

    // A held "+": the text of every stale repeat goes with it.
    for (int i = 0; i < 4; ++i) {
        // The first round is the press and the other three are repeats, each with its own text.
        // The key-down of "+" gives no key, so dropping a repeat only works if its text goes too:
        // four texts become two.
        push_key(SDL_SCANCODE_EQUALS, KMOD_LSHIFT, i > 0);
        push_text("+");
    }
    EXPECT_EQ(keys_until_sentinel(), (std::vector<int>{'+', '+'}));

    // Repeats of another key are no reason to drop one.
    push_key(SDL_SCANCODE_UP, KMOD_NONE, true);
    push_key(SDL_SCANCODE_DOWN, KMOD_NONE, true);
    EXPECT_EQ(keys_until_sentinel(), (std::vector<int>{0, 72, 0, 80}));
}

// With the release already queued, even the last repeat is dropped, while real presses are kept. A
// release of another key changes nothing, and text typed after the release must not be mistaken
// for a dropped repeat's text.
TEST_F(WindowDisplay, RepeatsQueuedBeforeTheReleaseAreDropped) {
    struct Case {
        const char* name;
        std::vector<int> events; // > 0: press, < 0: release, 1000 + code: repeat, 2000 + c: text
        std::vector<int> keys;
    };
    constexpr int R = SDL_SCANCODE_RIGHT;
    constexpr int L = SDL_SCANCODE_LEFT;
    const std::vector<Case> cases = {
        {"held, then released", {R, 1000 + R, 1000 + R, -R}, {0, 77}},
        {"released, pressed again", {R, 1000 + R, -R, R, -R}, {0, 77, 0, 77}},
        {"another key's release", {R, 1000 + R, -L}, {0, 77, 0, 77}},
        {"released after the last repeat was read", {R, 1000 + R}, {0, 77, 0, 77}},
        {"released, then a letter typed", {R, 1000 + R, -R, 2000 + 'x'}, {0, 77, 'x'}},
    };
    for (const Case& c : cases) {
        for (const int e : c.events) {
            // The ranges are tested from the top down, since a text code also passes the lower
            // tests. SDL scancodes stay below 512, so 1000 + code never reaches 2000.
            if (e >= 2000) {
                push_text(std::string(1, static_cast<char>(e - 2000)));
            } else if (e >= 1000) {
                push_key(static_cast<SDL_Scancode>(e - 1000), KMOD_NONE, true);
            } else if (e > 0) {
                push_key(static_cast<SDL_Scancode>(e));
            } else {
                push_key_up(static_cast<SDL_Scancode>(-e));
            }
        }
        EXPECT_EQ(keys_until_sentinel(), c.keys) << c.name;
    }
}

TEST_F(WindowDisplay, AltEnterSwitchesFullScreenAndBack) {
    SDL_Window* window = the_window();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0U);
    push_key(SDL_SCANCODE_RETURN, KMOD_RALT);
    // Pushing only queues the event. The switch happens while the key wait reads it, so the flags
    // are checked after this call.
    EXPECT_TRUE(keys_until_sentinel().empty());
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0U);
    push_key(SDL_SCANCODE_KP_ENTER, KMOD_LALT);
    EXPECT_TRUE(keys_until_sentinel().empty());
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0U);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 400);
}

TEST_F(WindowDisplay, PresentShowsThePaletteColoursAtTheWholeScale) {
    set_colour(0, 0, 0, 0);
    set_colour(1, 63, 0, 0);
    set_colour(2, 0, 32, 16);
    Canvas& screen = screen_canvas();
    // At scale 2 this pixel covers window pixels (0, 0) to (1, 1), and (319, 199) covers (638,
    // 398) to (639, 399). The box ends are inclusive: columns 100-101 of row 50 become 200-203 by
    // 100-101.
    canvas_plot(screen, 1, 0, 0);
    canvas_plot(screen, 2, 319, 199);
    canvas_fill_box(screen, 1, 100, 50, 101, 50);
    present();
    EXPECT_FALSE(screen.dirty);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(the_window(), &width, &height);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 400);
    const std::uint32_t red = 0xFFFF0000U;
    // Widening fits v * 4 + v / 16: 32 gives 128 + 2, 16 gives 64 + 1, and 63 gives the full 255.
    const std::uint32_t green = 0xFF008241U; // (0, 32, 16) widened: 130, 65
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}, {200, 100}, {203, 101}}) {
        EXPECT_EQ(window_pixel(x, y), red) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{638, 398}, {639, 399}}) {
        EXPECT_EQ(window_pixel(x, y), green) << x << "," << y;
    }
    // Each point lies just outside one of the drawn blocks, so a scale or offset wrong by a single
    // pixel shows up.
    for (const auto& [x, y] : {std::pair{2, 0}, {0, 2}, {204, 100}, {200, 102}, {637, 397}}) {
        EXPECT_EQ(window_pixel(x, y), 0xFF000000U) << x << "," << y;
    }
}

TEST_F(WindowDisplay, PresentConvertsOnlyWhatChanged) {
    set_colour(5, 63, 63, 63);
    canvas_plot(screen_canvas(), 5, 10, 10);
    present();
    ASSERT_EQ(window_pixel(20, 20), 0xFFFFFFFFU);
    // A change to the pixels that nobody marked is not shown: present converts only a dirty
    // framebuffer.
    screen_canvas().pixels[10 * screen_canvas().pitch + 10] = 0;
    present();
    EXPECT_EQ(window_pixel(20, 20), 0xFFFFFFFFU);
    screen_canvas().dirty = true;
    present();
    EXPECT_EQ(window_pixel(20, 20), 0xFF000000U);
}

TEST_F(WindowDisplay, TextIsPaintedInItsOwnColours) {
    // Seven full rows and one empty one, painted at (8, 0). In the window the ink covers x 16-31
    // and y 0-13, and the empty row is paper from y 14.
    const std::uint8_t block[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    screen_paint_glyph(block, 8, 8, 0);
    present();
    EXPECT_EQ(window_pixel(16, 0), TEXT_INK_RGB);
    EXPECT_EQ(window_pixel(31, 13), TEXT_INK_RGB);
    EXPECT_EQ(window_pixel(16, 14), TEXT_PAPER_RGB);
}

TEST_F(WindowDisplay, AResizedWindowKeepsWholeScaleCentredWithBlackBorders) {
    set_colour(7, 63, 63, 63);
    canvas_fill_box(screen_canvas(), 7, 0, 0, 319, 199);
    present();
    SDL_SetWindowSize(the_window(), 1000, 700);
    // No key wait runs here to handle the resize, so the redraw is asked for directly. Nothing has
    // been drawn since the present, so the same picture must reappear at the new scale.
    window::redraw();
    // Scale 3 fits 1000 x 700 (960 x 600), placed at (20, 50).
    EXPECT_EQ(window_pixel(19, 350), 0xFF000000U);
    // The checks come in pairs on both sides of each edge: the picture covers x 20-979 and y
    // 50-649.
    EXPECT_EQ(window_pixel(20, 350), 0xFFFFFFFFU);
    EXPECT_EQ(window_pixel(979, 350), 0xFFFFFFFFU);
    EXPECT_EQ(window_pixel(980, 350), 0xFF000000U);
    EXPECT_EQ(window_pixel(500, 49), 0xFF000000U);
    EXPECT_EQ(window_pixel(500, 50), 0xFFFFFFFFU);
    EXPECT_EQ(window_pixel(500, 649), 0xFFFFFFFFU);
    EXPECT_EQ(window_pixel(500, 650), 0xFF000000U);
}

TEST_F(WindowDisplay, AModeSwitchResizesTheWindow) {
    gfx_set_640x480();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(the_window(), &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 960);
}

// Runs last: once input has ended it stays ended for the rest of the process.
TEST_F(WindowDisplay, TheWheelBrowsesAsLeftAndRight) {
    struct WheelCase {
        Sint32 y;
        Uint32 direction;
        std::vector<int> keys;
    };
    // A positive y gives Left and a negative one Right, with the sign reversed for a flipped
    // wheel. The size of y doesn't matter: 3 notches in one event still give one key, and 0 gives
    // none.
    const WheelCase cases[] = {
        {1, SDL_MOUSEWHEEL_NORMAL, {0, 75}}, {-1, SDL_MOUSEWHEEL_NORMAL, {0, 77}},
        {3, SDL_MOUSEWHEEL_NORMAL, {0, 75}}, {1, SDL_MOUSEWHEEL_FLIPPED, {0, 77}},
        {0, SDL_MOUSEWHEEL_NORMAL, {}},
    };
    for (const WheelCase& c : cases) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = c.y;
        event.wheel.direction = c.direction;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        EXPECT_EQ(keys_until_sentinel(), c.keys) << "y " << c.y << " direction " << c.direction;
    }
}

TEST_F(WindowDisplay, DroppedFilesEndTheLoopsWaitInTheirOrder) {
    screen_drops_clear();
    for (const char* path : {"/tmp/one.vga", "/tmp/palettes.flx"}) {
        SDL_Event event{};
        event.type = SDL_DROPFILE;
        // SDL hands ownership of the path to whoever reads the event, to be released with
        // SDL_free, so it needs a copy from SDL's allocator and not a literal.
        event.drop.file = SDL_strdup(path);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // A prompt's wait doesn't take them: its key comes, the files stay queued.
    push_text("x");
    EXPECT_EQ(read_key(), 'x');
    int changes = 0;
    // Passing a place for the changes, where read_key passes null, is what lets this wait end on
    // dropped files.
    EXPECT_EQ(key_wait(&changes), KEY_FILES_CHANGED);
    // The changes are a set of bits, so only the dropped-files bit is tested.
    EXPECT_NE(changes & WATCH_DROPPED, 0);
    EXPECT_EQ(screen_take_dropped_file(), "/tmp/one.vga");
    EXPECT_EQ(screen_take_dropped_file(), "/tmp/palettes.flx");
    // An empty string means that no dropped file is left.
    EXPECT_EQ(screen_take_dropped_file(), "");
    EXPECT_EQ(keys_until_sentinel(), std::vector<int>{});
}

TEST_F(WindowDisplay, TheTitleFollowsAndOutlivesTheWindow) {
    WINDOW_DISPLAY.set_title("shapes.vga: shape 1/2 - morvel");
    EXPECT_STREQ(SDL_GetWindowTitle(the_window()), "shapes.vga: shape 1/2 - morvel");
    bios_set_mode(MODE_TEXT);
    gfx_set_320x200();
    EXPECT_STREQ(SDL_GetWindowTitle(the_window()), "shapes.vga: shape 1/2 - morvel")
        << "a window opened later takes the title";
}

// Keys queued before the quit are still delivered, and everything pushed after it is ignored. This
// must stay the last test in the file, as GoogleTest runs a fixture's tests in order of definition
// unless told to shuffle: a later one would read only -1, and keys_until_sentinel would return an
// empty list.
TEST_F(WindowDisplay, ZzQuitEndsInputForGood) {
    push_key(SDL_SCANCODE_RIGHT);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(read_key(), 77);
    EXPECT_EQ(read_key(), -1);
    push_key(SDL_SCANCODE_ESCAPE);
    push_text("a");
    EXPECT_EQ(read_key(), -1);
    EXPECT_EQ(read_key(), -1);
}

} // namespace
