// Frames in motion ("A", "[" and "]"), the steps to the next and previous shape that is not
// empty ("." and ","), and "=" as "+", on the in-memory display, where the key script says when
// a period of the motion passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/hot_spot.h"
#include "formats/archive_file.h"
#include "framebuffer/framebuffer.h"
#include "screen/file_watch.h"
#include "screen/tick_timer.h"
#include "tests/support/test_support.h"
#include "viewer/state.h"
#include "writer/flx_writer.h"
#include "writer/shape_encoder.h"

namespace {

constexpr std::uint8_t HOT_COLOUR = 200;

struct FrameSpec {
    int width;
    int height;
    int hot_x;
    int hot_y;
};

// Four frames of different boxes and hot spots, each solid colour 10 + k with HOT_COLOUR at
// its hot spot.
const FrameSpec FRAMES[] = {{20, 10, 3, 4}, {12, 30, 9, 20}, {5, 5, 0, 0}, {40, 8, 30, 2}};

Frame marked_frame(const FrameSpec& f, std::uint8_t colour) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(f.width * f.height), colour);
    image[(static_cast<std::size_t>(f.hot_y) * static_cast<std::size_t>(f.width)) +
          static_cast<std::size_t>(f.hot_x)] = HOT_COLOUR;
    return frame_from_image(f.width, f.height, image.data(), f.hot_x, f.hot_y, -1, false);
}

// 0 the four marked frames, 1 a one-frame shape, 2 and 3 empty, 4 three tiles, 5 empty.
Bytes motion_archive() {
    std::vector<Frame> frames;
    for (std::size_t k = 0; k < std::size(FRAMES); ++k) {
        frames.push_back(marked_frame(FRAMES[k], static_cast<std::uint8_t>(10 + k)));
    }
    Tile tile{};
    tile.fill(50);
    return flx_build({encode_span_shape(frames), encode_span_shape({marked_frame(FRAMES[0], 40)}),
                      Bytes{}, Bytes{}, encode_tile_shape({tile, tile, tile}), Bytes{}});
}

std::vector<int> ticks(int n) {
    return std::vector<int>(static_cast<std::size_t>(n), keys::TICK);
}

// Where the pixels of a colour lie in a snapshot (text left out).
std::vector<std::pair<int, int>> pixels_of(const KeySnapshot& shot, std::uint8_t colour) {
    std::vector<std::pair<int, int>> found;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::size_t i =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width)) +
                static_cast<std::size_t>(x);
            if (shot.text[i] == TEXT_NONE && shot.pixels[i] == colour) {
                found.emplace_back(x, y);
            }
        }
    }
    return found;
}

int coloured_pixels(const KeySnapshot& shot) {
    int count = 0;
    for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
        count += shot.text[i] == TEXT_NONE && shot.pixels[i] != 0 ? 1 : 0;
    }
    return count;
}

// Three palettes with colour 0 black, as in every palette of the data set: what an erase
// leaves then looks as the paper of wiped text does.
Bytes black_ground_palettes() {
    std::vector<Bytes> entries;
    for (int k = 0; k < 3; ++k) {
        Bytes palette = test_palette(k);
        std::fill(palette.begin(), palette.begin() + 3, 0);
        entries.push_back(palette);
    }
    return flx_build(entries);
}

class Motion : public ::testing::Test {
  protected:
    ScratchDir dir;
    void SetUp() override {
        dir.write("shapes.vga", motion_archive());
        dir.write("palettes.flx", black_ground_palettes());
    }
};

TEST_F(Motion, EveryFrameIsPlacedByItsHotSpotAndNothingElseStays) {
    // Upright the hot spots' largest x is 30 and y 20; transposed the two are turned.
    struct Case {
        std::vector<int> before;
        std::pair<int, int> anchor;
    };
    const Case cases[] = {{{}, {30, 20}}, {{'r'}, {20, 30}}};
    for (const Case& c : cases) {
        const RunResult r =
            run_session({}, key_script({keys::line("0"), c.before, {'a'}, ticks(9), {KEY_ESC}}));
        // The screen at the 'a' read, at each tick and at Esc: the last ten.
        ASSERT_GE(r.screens.size(), 10U);
        for (std::size_t step = r.screens.size() - 10; step < r.screens.size(); ++step) {
            const KeySnapshot& shot = r.screens[step];
            const int frame = static_cast<int>(step - (r.screens.size() - 10)) % 4;
            const FrameSpec& f = FRAMES[frame];
            EXPECT_EQ(pixels_of(shot, HOT_COLOUR), (std::vector<std::pair<int, int>>{c.anchor}))
                << "frame " << frame << (c.before.empty() ? "" : " rotated");
            EXPECT_EQ(coloured_pixels(shot), f.width * f.height)
                << "frame " << frame << ": the frames before it are erased";
            EXPECT_EQ(shot.rows[24].substr(0, 5), "f:" + std::to_string(frame) + "/3");
        }
    }
}

TEST_F(Motion, AnyOtherKeyStopsItAndThenDoesWhatItDoes) {
    // Five ticks from frame 0 land on frame 1: the same screen as one "+" gives, then the key
    // ("A" itself stops it and does nothing more).
    const std::vector<std::vector<int>> keys_after = {
        keys::right(), {'*'}, {'x'}, {'r'}, {' '}, {'c'}, {'+'}, {'a'}, keys::f1(), {'-'}};
    for (const std::vector<int>& key : keys_after) {
        const std::vector<int> tail =
            key == keys::f1() ? std::vector<int>{'k', KEY_ESC} : std::vector<int>{KEY_ESC};
        const RunResult played =
            run_session({}, key_script({keys::line("0"), {'a'}, ticks(5), key, tail}));
        const std::vector<int> same = key == std::vector<int>{'a'} ? std::vector<int>{} : key;
        const RunResult stepped = run_session({}, key_script({keys::line("0"), {'+'}, same, tail}));
        const KeySnapshot& a = played.screens.back();
        const KeySnapshot& b = stepped.screens.back();
        EXPECT_EQ(snapshot_argb(a), snapshot_argb(b)) << "key " << key.back();
        EXPECT_EQ(a.rows, b.rows) << "key " << key.back();
        EXPECT_EQ(screen_tick_period_ms(), 0) << "ticks off after the run";
    }
}

TEST_F(Motion, TicksMoveNothingUnlessPlayingAndOneFrameDoesNotPlay) {
    const RunResult idle = run_session({}, key_script({keys::line("0"), ticks(3), {KEY_ESC}}));
    EXPECT_EQ(idle.screens.back().rows[24].substr(0, 5), "f:0/3");
    const RunResult one =
        run_session({}, key_script({keys::line("1"), {'a'}, ticks(3), {KEY_ESC}}));
    EXPECT_FALSE(one.screens.back().repainted) << "'a' on a one-frame shape repaints nothing";
    EXPECT_EQ(one.screens.back().rows[24].substr(0, 5), "f:0/0");
    // Tiles have their hot spot at the corner: they play in place.
    const RunResult tiles =
        run_session({}, key_script({keys::line("4"), {'a'}, ticks(2), {KEY_ESC}}));
    EXPECT_EQ(tiles.screens.back().rows[24].substr(0, 5), "f:2/2");
    EXPECT_EQ(pixels_of(tiles.screens.back(), 50).front(), (std::pair<int, int>{0, 0}));
}

TEST_F(Motion, SpeedKeysStepThroughTheSpeedsWithinTheirEnds) {
    screen_watch_set_debounce_ms(0);
    struct Case {
        std::vector<int> keys;
        int period_ms;
    };
    const Case cases[] = {
        {{'a'}, 125},
        {{'a', ']'}, 100},
        {{']', ']', 'a'}, 83},
        {{'a', ']', ']', ']', ']', ']', ']', ']', ']'}, 33},
        {{'a', '[', '[', '[', '[', '[', '[', '['}, 1000},
        {{'a', 'a'}, 0},
    };
    for (const Case& c : cases) {
        int seen = -1;
        run_session({}, {}, 1024, [&] {
            memory_push_keys(keys::line("0"));
            memory_push_keys(c.keys);
            memory_push_file_change([&] { seen = screen_tick_period_ms(); });
            memory_push_key(KEY_ESC);
        });
        EXPECT_EQ(seen, c.period_ms) << c.keys.size() << " keys";
    }
    screen_watch_set_debounce_ms(WATCH_DEBOUNCE_MS);
}

TEST_F(Motion, EqualsActsAsPlus) {
    const RunResult plus = run_session({}, key_script({keys::line("0"), {'+', '+'}, {KEY_ESC}}));
    const RunResult equals = run_session({}, key_script({keys::line("0"), {'=', '='}, {KEY_ESC}}));
    EXPECT_EQ(equals.screens.back().rows, plus.screens.back().rows);
    EXPECT_EQ(equals.screens.back().pixels, plus.screens.back().pixels);
    EXPECT_EQ(equals.screens.back().rows[24].substr(0, 5), "f:2/3");
}

TEST_F(Motion, PeriodAndCommaSkipEmptyEntries) {
    struct Case {
        std::string start;
        std::vector<int> keys;
        std::int16_t shape;
    };
    const Case cases[] = {
        {"1", {'.'}, 4}, {"4", {'.'}, 0}, {"0", {','}, 4},      {"4", {','}, 1},
        {"5", {'.'}, 0}, {"2", {','}, 1}, {"0", {'+', '.'}, 1}, {"1", {'.', '.', '.'}, 1},
    };
    for (const Case& c : cases) {
        const RunResult r = run_session({}, key_script({keys::line(c.start), c.keys, {KEY_ESC}}));
        EXPECT_EQ(viewer.shape, c.shape) << c.start << " then " << c.keys.size() << " keys";
        EXPECT_EQ(viewer.frame, 0);
    }
    // Nothing but empty entries: the key repaints nothing.
    dir.write("empty.vga", flx_build({Bytes{}, Bytes{}, Bytes{}}));
    const RunResult none =
        run_session({"-f", "empty.vga"}, key_script({keys::line("1"), {'.'}, {KEY_ESC}}));
    EXPECT_EQ(viewer.shape, 1);
    EXPECT_FALSE(none.screens.back().repainted);
}

TEST(HotSpot, DamagedEntriesReadNothingOutsideTheFile) {
    ScratchDir dir;
    Bytes shape = motion_archive();
    shape.resize(shape.size() - 40); // the last frames cut off
    Bytes huge = flx_build({Bytes(16, 0)});
    huge[huge.size() - 16] = 16;   // the entry's own length: span-coded
    huge[huge.size() - 12] = 0xFF; // frame 0 offset: 16,383 frames claimed
    huge[huge.size() - 11] = 0xFF;
    dir.write("cut.vga", shape);
    dir.write("huge.vga", huge);
    for (const char* name : {"cut.vga", "huge.vga"}) {
        const OwnedArchive file(archive_open(name));
        ASSERT_NE(file, nullptr);
        for (std::int16_t k = -1; k < 8; ++k) {
            const HotSpot bounds = shape_hot_spot_bounds(file.get(), k);
            EXPECT_GE(bounds.x, 0);
            EXPECT_GE(bounds.y, 0);
            frame_hot_spot(file.get(), k, 3);
        }
    }
    const OwnedArchive file(archive_open("cut.vga"));
    EXPECT_EQ(frame_hot_spot(file.get(), 0, 1).x, 9);
    EXPECT_EQ(frame_hot_spot(file.get(), 0, 9).y, 4) << "past the last: frame 0";
}

} // namespace
