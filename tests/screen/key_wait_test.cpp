// The screen's key wait over a scripted stub display: one present before the waits of a read,
// the watch looked at before each wait of the browsing loop's read and never between an
// extended key's 0 and its scan code, and what a wake brings (files dropped, files the display
// wrote, a tick of its script) taken in as the watch's changes.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "screen/display.h"
#include "screen/display_choice.h"
#include "screen/dropped_files.h"
#include "screen/file_watch.h"
#include "screen/key_wait.h"
#include "screen/platform.h"
#include "screen/tick_timer.h"
#include "screen/video_mode.h"
#include "tests/support/test_support.h"

namespace {

std::deque<DisplayEvent> script; // what the waits return, in order; then the end
std::string calls;               // "p" for a present, "w" for a wait, "W" for one that watches
bool takes_present = false;      // what present answers
bool frame_changed_seen = false; // what the last present's frame said

bool stub_start(const DisplaySettings& /*settings*/, std::string* /*why*/) {
    return true;
}
int stub_video_memory_kb() {
    return 1024;
}
void stub_write(const char* /*text*/, std::size_t /*length*/) {}
void stub_open(int /*width*/, int /*height*/) {}
void stub_close() {}

bool stub_present(const DisplayFrame& frame) {
    calls += 'p';
    frame_changed_seen = frame.changed();
    return takes_present;
}

DisplayEvent stub_wait(const DisplayWatch& watch) {
    calls += watch.changes ? 'W' : 'w';
    if (script.empty()) {
        return DisplayEvent{};
    }
    DisplayEvent event = script.front();
    script.pop_front();
    return event;
}

constexpr Display STUB = {"stub",     false,     true,       stub_start,   stub_video_memory_kb,
                          stub_write, stub_open, stub_close, stub_present, stub_wait,
                          nullptr,    nullptr};

DisplayEvent wake_with(void (*fill)(DisplayEvent&)) {
    DisplayEvent event = display_wake();
    fill(event);
    return event;
}

class KeyWait : public ::testing::Test {
  protected:
    void SetUp() override {
        static const Display* const table[] = {&STUB};
        screen_use_displays(table);
        video_mode_reset();
        ASSERT_EQ(gfx_detect(), 1);
        screen_watch_stop();
        screen_drops_clear();
        screen_tick_every(0);
        script.clear();
        calls.clear();
        takes_present = false;
    }
    void TearDown() override {
        screen_watch_stop();
        screen_drops_clear();
        screen_tick_every(0);
        screen_use_displays({});
    }
};

TEST_F(KeyWait, OnePresentThenWaitsUntilAKey) {
    script = {display_wake(), display_wake(), display_key('k')};
    int changes = -1;
    EXPECT_EQ(key_wait(&changes), 'k');
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(calls, "pWWW") << "one present, then a wait per wake";
    calls.clear();
    script = {display_wake(), display_key('m')};
    EXPECT_EQ(key_wait(nullptr), 'm');
    EXPECT_EQ(calls, "pww") << "a prompt's read hands no watch";
    EXPECT_EQ(key_wait(nullptr), -1) << "the end of the script";
}

TEST_F(KeyWait, AFrameTheDisplayTookCountsAsShown) {
    gfx_set_320x200();
    gfx_plot(PIXEL_SET, 1, 0, 0);
    script = {display_key('a'), display_key('b'), display_key('c')};
    key_wait(nullptr);
    EXPECT_TRUE(frame_changed_seen);
    key_wait(nullptr);
    EXPECT_TRUE(frame_changed_seen) << "not taken: still changed";
    takes_present = true;
    key_wait(nullptr);
    EXPECT_TRUE(frame_changed_seen);
    script = {display_key('d')};
    key_wait(nullptr);
    EXPECT_FALSE(frame_changed_seen) << "taken: unchanged since";
}

TEST_F(KeyWait, NothingComesBetweenAnExtendedKeyAndItsScanCode) {
    script = {display_key(0), display_key(77), display_key('x')};
    int changes = 0;
    EXPECT_EQ(key_wait(&changes), 0);
    screen_drop_file("/tmp/dropped.vga");
    EXPECT_EQ(key_wait(&changes), 77) << "the scan code, though a drop waits";
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(key_wait(&changes), KEY_FILES_CHANGED);
    EXPECT_EQ(changes, WATCH_DROPPED);
    EXPECT_EQ(calls, "pWpwp") << "the scan code's wait watches nothing; the drop ends the next";
    EXPECT_EQ(screen_take_dropped_file(), "/tmp/dropped.vga");
    EXPECT_EQ(key_wait(&changes), 'x');
}

TEST_F(KeyWait, AWakeBringsWhatTheDisplaySaw) {
    const ScratchDir dir;
    const int archive = watch_file_target(0);
    screen_watch_file(archive, "./shapes.vga");
    screen_tick_every(10);
    struct Case {
        const char* what;
        DisplayEvent wake;
        int changes; // the browsing loop's read ends with these; 0: with the key behind
    };
    const Case cases[] = {
        {"a drop", wake_with([](DisplayEvent& e) { e.dropped = {"/tmp/a.vga"}; }), WATCH_DROPPED},
        {"a file written", wake_with([](DisplayEvent& e) { e.written = {"shapes.vga"}; }), archive},
        {"another file written", wake_with([](DisplayEvent& e) { e.written = {"other.vga"}; }), 0},
        {"a tick", wake_with([](DisplayEvent& e) { e.tick = true; }), WATCH_TICK},
    };
    for (const Case& c : cases) {
        screen_drops_clear();
        script = {c.wake, display_key('k')};
        int changes = 0;
        const int key = key_wait(&changes);
        EXPECT_EQ(key, c.changes != 0 ? KEY_FILES_CHANGED : 'k') << c.what;
        EXPECT_EQ(changes, c.changes) << c.what;
        script = {display_key('k')};
        key_wait(nullptr);
    }
    // In a prompt's read a tick passes unnoticed, a drop waits for the browsing loop.
    script = {wake_with([](DisplayEvent& e) { e.tick = true; }),
              wake_with([](DisplayEvent& e) { e.dropped = {"/tmp/b.vga"}; }), display_key('q')};
    EXPECT_EQ(key_wait(nullptr), 'q');
    int changes = 0;
    script = {display_key('k')};
    EXPECT_EQ(key_wait(&changes), KEY_FILES_CHANGED);
    EXPECT_EQ(changes, WATCH_DROPPED) << "the drop, and no tick";
    EXPECT_EQ(screen_take_dropped_file(), "/tmp/b.vga");
}

} // namespace
