// Whole runs of the viewer on the memory display: command line, start-up, every key
// command and what it repaints, palettes, status lines, help and the load prompt.
#include <gtest/gtest.h>

#include <string>

#include "framebuffer/framebuffer.h"
#include "tests/support/test_support.h"
#include "viewer/state.h"
#include "viewer/viewer.h"
#include "writer/flx_writer.h"
#include "writer/shape_encoder.h"

namespace {

// Compared byte for byte, so the two bytes C3 9F (one UTF-8 character) and the closing line feed
// matter. An ordinary run ends its terminal output with this text, which is why several tests
// check it with ends_with; in the help runs the usage follows it.
const std::string BANNER = "Varkand 7.x Shapes Viewer ver 1.00 \xC3\x9F\n"
                           "By the morvel developers\n\n"
                           "Email bug reports to me at morvel@example.org, Subject: morvel\n";
// Holds neither the blank line that separates it from the banner nor the one after it; the help
// tests add both line feeds themselves.
const std::string USAGE = "Usage: morvel [-svga] [-f filename.vga]\n\n"
                          "-svga             display bitmaps in 640x480 256 colors.\n"
                          "-f filename.vga   load bitmaps from filename.vga\n";

// A solid frame of w x h with its hot spot at the top-left.
Frame solid_frame(int w, int h, std::uint8_t colour) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(w * h), colour);
    return frame_from_image(w, h, image.data(), 0, 0, -1, false);
}

Tile solid_tile(std::uint8_t colour) {
    Tile tile{};
    tile.fill(colour);
    return tile;
}

// 150 entries: 0 a three-frame span shape, 1 a three-frame tile shape, 2 a one-frame span
// shape, 3 empty, the rest one-frame tiles of colour 100 + index % 100.
Bytes browse_archive() {
    std::vector<Bytes> entries;
    // The three boxes differ in size and colour, so a single pixel can tell which frame is on the
    // screen and whether an earlier, wider or taller one was erased.
    entries.push_back(encode_span_shape(
        {solid_frame(20, 10, 11), solid_frame(12, 30, 12), solid_frame(5, 5, 13)}));
    entries.push_back(encode_tile_shape({solid_tile(21), solid_tile(22), solid_tile(23)}));
    entries.push_back(encode_span_shape({solid_frame(16, 16, 31)}));
    entries.emplace_back();
    // The colour stays within 100 to 199 and so fits a byte: entry 4 gets 104, entry 99 gets 199,
    // entry 100 starts again at 100 and entry 149 gets 149.
    for (int i = 4; i < 150; ++i) {
        entries.push_back(
            encode_tile_shape({solid_tile(static_cast<std::uint8_t>(100 + i % 100))}));
    }
    return flx_build(entries);
}

// Tests open and remove these files by bare name, so the scratch folder has to be the current one
// while a test runs. The main file has 5 palettes and the intro file 2, which lets the "p:" part
// of the status line show which one is in use. A snapshot is taken when a key is asked for, so the
// screen at the final Esc shows the effect of every key before it.
class Session : public ::testing::Test {
  protected:
    ScratchDir dir;
    void SetUp() override {
        dir.write("shapes.vga", browse_archive());
        dir.write("palettes.flx", test_palette_file(5, false));
        dir.write("intropal.dat", test_palette_file(2, true));
    }
    // The screen as the last key was asked for.
    static const KeySnapshot& last(const RunResult& r) { return r.screens.back(); }
};

// --- command line and start-up --------------------------------------------------------------

TEST_F(Session, HelpOptionsPrintBannerAndUsageAndTouchNothing) {
    // The option stands between a valid -f and -svga, so the test also shows that neither of them
    // loads an archive on the screen or opens the display once help is asked for.
    for (const char* option : {"-?", "/?"}) {
        const RunResult r = run_session({"-f", "shapes.vga", option, "-svga"}, {});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.terminal, std::string(BANNER).append("\n").append(USAGE).append("\n"))
            << option;
        EXPECT_EQ(memory_display_opens(), 0) << "the display mode is untouched";
    }
}

// One scripted key is needed because the warning waits for it. The transcript puts "<key>" where
// the read happened, so the comparison proves the order: warning, wait, banner, usage.
TEST_F(Session, SvgaWithTooLittleMemoryWarnsAndWaitsBeforeTheUsage) {
    const RunResult r = run_session({"-svga", "-?"}, {'k'}, 256);
    EXPECT_EQ(memory_transcript(), "Less than 512K VGA memory detected. Using 320x200\n "
                                   "Press a key to continue...\n<key>" +
                                       BANNER + "\n" + USAGE + "\n");
}

struct ModeCase {
    std::vector<std::string> args;
    int video_memory_kb;
    int width;
};

TEST_F(Session, ModeFollowsSvgaAndVideoMemory) {
    // 512 is the smallest memory size that still gives 640 columns, and 511 falls back to 320.
    // "-s" and "-SVGA" leave the mode at 320, so the option must match in full and in lower case.
    const ModeCase cases[] = {
        {{}, 1024, 320},       {{"-svga"}, 1024, 640}, {{"-svga"}, 512, 640},
        {{"-svga"}, 511, 320}, {{"-s"}, 1024, 320},    {{"-SVGA"}, 1024, 320},
    };
    for (const ModeCase& c : cases) {
        // The script works whether or not the low-memory warning takes a key. If it takes the "0",
        // the prompt gets a bare Enter, which also means shape 0, and the unbound "k" then does
        // nothing.
        const RunResult r =
            run_session(c.args, key_script({keys::line("0"), {'k', KEY_ESC}}), c.video_memory_kb);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(last(r).width, c.width)
            << (c.args.empty() ? "" : c.args[0]) << " " << c.video_memory_kb;
        EXPECT_FALSE(memory_display_open()) << "the mode found at start is set again";
        EXPECT_TRUE(r.terminal.ends_with(BANNER));
    }
}

TEST_F(Session, ArchiveChoiceOnTheCommandLine) {
    // Each archive has its own number of entries, so last_shape alone tells which one was opened:
    // 1 for two.vga, 2 for three.vga and 149 for shapes.vga.
    dir.write("two.vga", flx_build({Bytes{}, Bytes{}}));
    dir.write("three.vga", flx_build({Bytes{}, Bytes{}, Bytes{}}));
    struct Case {
        std::vector<std::string> args;
        std::int32_t last_shape;
        std::string terminal_start;
    };
    // The last -f with a name wins, a -f at the end without one is ignored, and unknown arguments
    // are skipped. A folder such as "." counts as a file that can't be opened and leads to the
    // same fallback as a missing name.
    const Case cases[] = {
        {{"-f", "two.vga", "-f", "three.vga"}, 2, ""},
        {{"-f", "three.vga", "-f"}, 2, ""},
        {{"-f"}, 149, ""},
        {{"-f", "missing.vga"}, 149, "Couldn't open specified file.\nTrying shapes.vga..."},
        {{"-f", "."}, 149, "Couldn't open specified file.\nTrying shapes.vga..."},
        {{"-q", "-f", "two.vga", "x"}, 1, ""},
    };
    for (const Case& c : cases) {
        const RunResult r = run_session(c.args, key_script({keys::line("0"), {KEY_ESC}}));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(viewer.last_shape, c.last_shape) << c.args.back();
        EXPECT_EQ(r.terminal, c.terminal_start + BANNER);
    }
}

TEST_F(Session, NoArchiveAtAllEndsWithStatusOne) {
    std::remove("shapes.vga");
    // The error message waits for a key before the run ends, so the script has to supply one. The
    // banner is still printed although the run fails.
    const RunResult plain = run_session({}, {'k'});
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(memory_transcript(), "Couldn't open shapes.vga file.\n<key>" + BANNER);
    const RunResult named = run_session({"-f", "nope.vga", "-svga"}, {'k'});
    EXPECT_EQ(named.status, 1);
    // No line feed separates "Trying shapes.vga..." from the second failure; both messages land on
    // one line.
    EXPECT_EQ(memory_transcript(), "Couldn't open specified file.\nTrying shapes.vga..."
                                   "Couldn't open shapes.vga file.\n<key>" +
                                       BANNER);
    // The archive is looked for before the display is opened, so even with -svga a failed start
    // leaves the mode alone.
    EXPECT_EQ(memory_display_opens(), 0);
}

TEST_F(Session, NoDisplayEndsAtOnceWithStatusOne) {
    // The run is started directly through run_viewer, with detection set to fail after the reset.
    // The arguments are writable arrays because argv is a char**, and the closing nullptr is not
    // counted in the 2.
    memory_reset();
    memory_fail_detection(true);
    char name[] = "morvel";
    char option[] = "-?";
    char* argv[] = {name, option, nullptr};
    EXPECT_EQ(run_viewer(2, argv), 1);
    // An exact match: neither banner nor usage may appear, although "-?" was given.
    EXPECT_EQ(memory_terminal_output(),
              "Couldn't detect a VGA card. This program requires a VGA card.\n")
        << "the command line is not read";
}

TEST_F(Session, ShapePromptAndItsClamps) {
    struct Case {
        std::string typed;
        std::int16_t shape;
    };
    // Leading blanks and a plus sign are accepted, reading stops at the first non-digit, and text
    // without a number gives 0. The value is cut to 16 bits before it is held to the last shape:
    // 65547 - 65536 = 11, where clamping first would give 149. Only the upper end is clamped, so
    // -3 stays.
    const Case cases[] = {
        {"12abc", 12}, {"  +7", 7}, {"9999", 149}, {"abc", 0}, {"", 0}, {"65547", 11}, {"-3", -3},
    };
    for (const Case& c : cases) {
        const RunResult r = run_session({}, key_script({keys::line(c.typed), {KEY_ESC}}));
        EXPECT_EQ(viewer.shape, c.shape) << c.typed;
        EXPECT_EQ(r.screens.front().rows[0], "Enter shape number to display");
        EXPECT_EQ(last(r).rows[0], "") << "the prompt is wiped";
    }
}

TEST_F(Session, NegativeStartShapeDrawsNothingUntilTheWrap) {
    const RunResult r = run_session({}, key_script({keys::line("-3"), {'c', KEY_ESC}}));
    // The second screen from the end is the one at the "c" read, before any browsing key has
    // acted; the last one is at the Esc read.
    const KeySnapshot& first = r.screens[r.screens.size() - 2];
    // The hexadecimal part is the shape number as 16 bits: 65536 - 3 = 65533 = 0xFFFD. The last
    // shape, 149, is 0x95.
    EXPECT_EQ(first.rows[23], "0xFFFD/0x95 -3/149");
    EXPECT_EQ(pixel_at(first, 1, 1), 0);
    // "c" only toggles the backdrop, so the wrap is not tied to the keys that move between shapes.
    EXPECT_EQ(last(r).rows[23], "0x95/0x95 149/149") << "the wrap turns it into the last shape";
}

// --- browsing keys ---------------------------------------------------------------------------

struct BrowseCase {
    const char* name;
    std::string start;
    std::vector<int> keys;
    std::int16_t shape;
    std::int16_t frame;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as BrowseCase.
void PrintTo(const BrowseCase& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface is used rather than TestWithParam because Session already derives from
// ::testing::Test, and a second Test base would make the class ambiguous.
class Browse : public Session, public ::testing::WithParamInterface<BrowseCase> {};

// The viewer's state is global and outlives the run, so it can be read after Esc has ended it.
TEST_P(Browse, KeysMoveThroughShapesAndFrames) {
    const BrowseCase& c = GetParam();
    run_session({}, key_script({keys::line(c.start), c.keys, {KEY_ESC}}));
    EXPECT_EQ(viewer.shape, c.shape);
    EXPECT_EQ(viewer.frame, c.frame);
}

// A move past an end lands on the opposite end and carries no remainder: 146 + 100 = 246 gives 0,
// and 5 - 10 = -5 gives 149. "G" follows the same rule, unlike the prompt at the start: 150 gives
// 0 here, while a number too large there gives the last shape.
const BrowseCase BROWSE_CASES[] = {
    {"right_on_last_wraps_to_0", "149", keys::right(), 0, 0},
    {"left_on_0_wraps_to_last", "0", keys::left(), 149, 0},
    {"up_adds_10", "5", keys::up(), 15, 0},
    {"down_below_0_is_last", "5", keys::down(), 149, 0},
    {"pgup_past_last_is_0", "146", keys::pgup(), 0, 0},
    {"pgdn_below_0_is_last", "5", keys::pgdn(), 149, 0},
    {"pgdn_inside", "120", keys::pgdn(), 20, 0},
    {"home", "77", keys::home(), 0, 0},
    {"end", "7", keys::end(), 149, 0},
    {"goto", "7", key_script({{'G'}, keys::line("42")}), 42, 0},
    {"goto_negative_wraps_to_last", "7", key_script({{'g'}, keys::line("-3")}), 149, 0},
    {"goto_above_last_wraps_to_0", "7", key_script({{'g'}, keys::line("150")}), 0, 0},
    {"frames_forward_wrap", "0", {'+', '+', '+'}, 0, 0},
    {"frames_backward_wrap", "0", {'-'}, 0, 2},
    {"frames_on_tiles", "1", {'+', '+'}, 1, 2},
    {"one_frame_shape_ignores_frame_keys", "2", {'+', '-', '+'}, 2, 0},
    {"moving_resets_the_frame", "0", key_script({{'+'}, keys::right(), keys::left()}), 0, 0},
    {"unbound_keys_do_nothing", "9", key_script({{'z', 'Q'}, keys::extended(60)}), 9, 0},
};

INSTANTIATE_TEST_SUITE_P(Keys, Browse, ::testing::ValuesIn(BROWSE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Session, KeysWithoutEffectRepaintNothing) {
    // Shape 2 has a single frame, so "+" and "-" have nowhere to go.
    const RunResult r = run_session(
        {}, key_script({keys::line("2"), {'+', '-', 'z'}, keys::extended(60), {KEY_ESC}}));
    // Reads: prompt's characters and Enter, then one per key (two for F2).
    const std::size_t first_key = 2;
    // "2" and Enter are reads 0 and 1. The screen of read 2 is the first with a picture, and reads
    // 3 to 7 follow "+", "-", "z" and the two codes of F2.
    ASSERT_GE(r.screens.size(), first_key + 5);
    EXPECT_TRUE(r.screens[first_key].repainted) << "the first frame was drawn";
    for (std::size_t i = first_key + 1; i < r.screens.size(); ++i) {
        EXPECT_FALSE(r.screens[i].repainted) << "read " << i;
    }
}

TEST_F(Session, BackdropToggleErasesWhenTurnedOff) {
    const RunResult r = run_session({}, key_script({keys::line("2"), {'c', 'C', KEY_ESC}}));
    const KeySnapshot& on = r.screens[r.screens.size() - 2];
    // Shape 2 is 16 x 16, so it covers columns and rows 0 to 15. Pixel (16, 16) belongs to the 17
    // x 17 backdrop alone, and without an erase it would keep colour 255 after the second toggle.
    EXPECT_EQ(pixel_at(on, 16, 16), 255) << "backdrop (W+1) x (H+1)";
    EXPECT_EQ(pixel_at(on, 15, 15), 31);
    EXPECT_EQ(pixel_at(last(r), 16, 16), 0) << "turning it off erases first";
    EXPECT_EQ(pixel_at(last(r), 15, 15), 31);
}

TEST_F(Session, RotateReplacesTheUprightFrameCleanly) {
    const RunResult r = run_session({}, key_script({keys::line("0"), {'r', 'R', KEY_ESC}}));
    const KeySnapshot& rotated = r.screens[r.screens.size() - 2];
    // Each probe lies in just one of the two boxes: (5, 15) is below the upright 20 x 10 frame,
    // and (15, 5) is to the right of the turned 10 x 20 one.
    EXPECT_EQ(pixel_at(rotated, 5, 15), 11) << "20 x 10 becomes 10 x 20";
    EXPECT_EQ(pixel_at(rotated, 15, 5), 0) << "the upright frame is gone";
    EXPECT_EQ(rotated.rows[23], "0x0/0x95 0/149 Rotated");
    // The size is given as drawn, with width and height exchanged. After "f:" comes the last
    // frame's index, but after "p:" the number of palettes.
    EXPECT_EQ(rotated.rows[24], "f:0/2 w:10 h:20 p:0/5");
    EXPECT_EQ(pixel_at(last(r), 15, 5), 11);
    EXPECT_EQ(pixel_at(last(r), 5, 15), 0);
}

TEST_F(Session, FrameChangeErasesThePreviousBox) {
    const RunResult r = run_session({}, key_script({keys::line("0"), {'+', KEY_ESC}}));
    // (15, 5) lies inside frame 0 but right of the 12 columns of frame 1, so drawing the new frame
    // can't cover it; only an erase clears it.
    EXPECT_EQ(pixel_at(last(r), 15, 5), 0) << "frame 0 (20 x 10) erased";
    EXPECT_EQ(pixel_at(last(r), 5, 25), 12) << "frame 1 is 12 x 30";
}

// --- palettes -----------------------------------------------------------------------------------

const std::uint8_t* dac_of(const KeySnapshot& shot) {
    // The pointer leads into the snapshot and is valid only as long as the RunResult that holds
    // it.
    return shot.dac.data();
}

TEST_F(Session, StartUpLoadsPaletteZeroOfTheMainFile) {
    const RunResult r = run_session({}, key_script({keys::line("0"), {KEY_ESC}}));
    const Bytes expected = test_palette(0);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), dac_of(last(r))));
}

TEST_F(Session, PaletteKeysReachTheCountItselfBeforeWrapping) {
    std::vector<int> script = keys::line("0");
    std::vector<std::string> seen;
    // Six steps go from 0 through 5 and back to 0; the "/" then steps back from 0 to 5.
    for (int i = 0; i < 6; ++i) {
        script.push_back('*');
    }
    script.push_back('/');
    script.push_back(KEY_ESC);
    const RunResult r = run_session({}, script);
    // Screens 0 and 1 belong to the prompt's "0" and Enter. Screens 2 to 9 show the index before
    // each of the six "*", before "/" and before Esc, which makes the eight entries expected
    // below.
    for (std::size_t i = 2; i < r.screens.size(); ++i) {
        seen.push_back(r.screens[i].rows[24].substr(r.screens[i].rows[24].find("p:")));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"p:0/5", "p:1/5", "p:2/5", "p:3/5", "p:4/5", "p:5/5",
                                              "p:0/5", "p:5/5"}));
    const Bytes third = test_palette(3);
    // Screen 5 was taken after three "*", so palette 3 must be in the display's colour table by
    // then and not just in the status line.
    EXPECT_TRUE(std::equal(third.begin(), third.end(), dac_of(r.screens[5])));
}

TEST_F(Session, IntroPaletteUsesTheLowByteOfEachComponent) {
    // The "*" comes first so that the switch happens at index 1. The intro file has 2 palettes, so
    // the index is kept and the status line ends in "p:1/2".
    const RunResult r = run_session({}, key_script({keys::line("0"), {'*', 'p', KEY_ESC}}));
    const Bytes expected = test_palette(1);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), dac_of(last(r))));
    EXPECT_EQ(viewer.palette_source, PaletteSource::intro);
    EXPECT_TRUE(last(r).rows[24].ends_with("p:1/2"));
}

TEST_F(Session, SwitchingToAFileWithFewerPalettesLoadsFirstThenLowersTheIndex) {
    // Index 4 of the main file; the intro file has 2 entries, so its entry "4" is read from
    // the bytes after its table before the index drops to 2.
    const RunResult r =
        run_session({}, key_script({keys::line("0"), {'*', '*', '*', '*', 'P', KEY_ESC}}));
    EXPECT_EQ(viewer.palette_index, 2);
    // Table entries are 8 bytes each from offset 128, so entry 4 is at 128 + 8 * 4 = 160. That
    // entry_offset still holds the value read there shows that the load came before the index was
    // lowered.
    EXPECT_EQ(viewer.entry_offset,
              static_cast<std::int32_t>(get_u32(test_palette_file(2, true), 128 + 8 * 4)));
}

TEST_F(Session, MissingIntroFileIsReportedAndTheMainFileStays) {
    std::remove("intropal.dat");
    // The message waits for a key of its own: "k" only dismisses it, and the screen at that read
    // is the one that shows the text.
    const RunResult r = run_session({}, key_script({keys::line("0"), {'p', 'k', KEY_ESC}}));
    const KeySnapshot& waiting = r.screens[r.screens.size() - 2];
    EXPECT_EQ(waiting.rows[0], "Couldn't open intropal.dat palette.");
    EXPECT_EQ(last(r).rows[0], "") << "wiped after the key";
    EXPECT_EQ(viewer.palette_source, PaletteSource::main);
    EXPECT_TRUE(last(r).repainted);
    EXPECT_EQ(pixel_at(last(r), 3, 3), 11) << "the frame is drawn again";
}

TEST_F(Session, MissingMainFileAtStartIsShownUnderThePrompt) {
    std::remove("palettes.flx");
    const RunResult r = run_session({}, key_script({keys::line("0"), {KEY_ESC}}));
    // The prompt has 29 characters. A message worded like the one for intropal.dat has 35, so its
    // last six, "lette.", stay visible right after "display".
    EXPECT_EQ(r.screens.front().rows[0], "Enter shape number to displaylette.")
        << "the prompt overwrites the start of the message";
    EXPECT_EQ(last(r).rows[0], "") << "and wipes the rest";
    EXPECT_EQ(r.status, 0);
}

// --- status lines, help, load prompt -------------------------------------------------------------

TEST_F(Session, StatusLinesReadLikeThis) {
    // 1024 entries make the last shape 1023, or 0x3FF; those not filled in below stay empty.
    std::vector<Bytes> entries(1024);
    // Eight frames give "/7" as the last index. Frame 2, reached by two "+", is 45 x 30 and reads
    // "w:30 h:45" once rotated.
    entries[31] =
        encode_span_shape({solid_frame(45, 30, 7), solid_frame(45, 30, 7), solid_frame(45, 30, 8),
                           solid_frame(4, 4, 9), solid_frame(4, 4, 9), solid_frame(4, 4, 9),
                           solid_frame(4, 4, 9), solid_frame(4, 4, 9)});
    entries[0] = encode_tile_shape({solid_tile(1)});
    dir.write("shapes.vga", flx_build(entries));
    dir.write("palettes.flx", test_palette_file(11, false));
    const RunResult r = run_session({}, key_script({keys::line("31"), {'r', '+', '+', KEY_ESC}}));
    EXPECT_EQ(last(r).rows[23], "0x1F/0x3FF 31/1023 Rotated");
    EXPECT_EQ(last(r).rows[24], "f:2/7 w:30 h:45 p:0/11");
}

TEST_F(Session, EmptyArchiveShowsMinusOne) {
    dir.write("shapes.vga", flx_build({}));
    const RunResult r = run_session({}, key_script({keys::line("0"), {'x', KEY_ESC}}));
    // With no entries the last shape is 0 - 1 = -1, and the 0 typed at the prompt is brought down
    // to it. As 16 bits -1 prints as 0xFFFF.
    EXPECT_EQ(last(r).rows[23], "0xFFFF/0xFFFF -1/-1");
    EXPECT_EQ(last(r).rows[24], "f:0/0 w:0 h:0 p:0/5");
}

TEST_F(Session, SpaceHidesAndShowsTheStatusLines) {
    const RunResult r = run_session({}, key_script({keys::line("0"), {' ', ' ', KEY_ESC}}));
    // The screen between the two spaces, when the lines are off.
    const KeySnapshot& off = r.screens[r.screens.size() - 2];
    EXPECT_EQ(off.rows[23], "") << "turning them off wipes them";
    EXPECT_EQ(off.rows[24], "");
    EXPECT_EQ(last(r).rows[23], "0x0/0x95 0/149");
}

TEST_F(Session, HelpScreenAndWhatItLeaves) {
    const std::vector<std::string> help = {
        "F1, ?       This help screen",       "Esc         Quit",
        "Left, Right Incr/decr shape",        "Up, Down    Incr/decr shape by 10",
        "PgUp, PgDn  Incr/decr shape by 100", "Home, End   Goto to first/last shape",
        "-, +        Incr/decr frame",        "/, *        Incr/decr palette",
        "G           Goto new shape",         "L           Load new .vga or .flx file",
        "P           Toggle palette file",    "C           Toggle color 255 on/off",
        "R           Rotate image",           "Space       Toggle shape status on/off",
    };
    // "?" is a single code while F1 comes from keys::f1(); the screens are counted from the end so
    // that the length of the key doesn't matter.
    for (const auto& key : {std::vector<int>{'?'}, keys::f1()}) {
        dir.write("shapes.vga", flx_build({encode_tile_shape({solid_tile(3)})}));
        const RunResult r = run_session({}, key_script({keys::line("0"), key, {'k', KEY_ESC}}));
        const KeySnapshot& shown = r.screens[r.screens.size() - 2];
        // The fourteen help lines fill rows 0 to 13, from the top and in this order.
        EXPECT_EQ(std::vector<std::string>(shown.rows.begin(), shown.rows.begin() + 14), help);
        EXPECT_EQ(shown.rows[14], "");
        // After the key: rows 0-14 blank, the frame drawn again over them.
        for (int row = 1; row < 15; ++row) {
            EXPECT_EQ(last(r).rows[row], "") << row;
        }
        // (7, 7) is the far corner of the 8 x 8 tile, which lies under the help text. The text
        // must therefore be wiped before the frame is drawn, or the wipe would take the picture
        // with it.
        EXPECT_EQ(pixel_at(last(r), 7, 7), 3);
        EXPECT_EQ(last(r).rows[23], "0x0/0x0 0/0");
    }
}

TEST_F(Session, LoadPromptSwitchesArchivesAndAsksForAShape) {
    ::mkdir("sub", 0700);
    dir.write("sub/other.flx", flx_build({Bytes{}, encode_tile_shape({solid_tile(9)})}));
    const RunResult r = run_session({}, key_script({keys::line("0"),
                                                    {'+'},
                                                    {'L'},
                                                    keys::line("sub/other.flx"),
                                                    keys::line("5"),
                                                    {KEY_ESC}}));
    // Reads 0 to 3 are "0", Enter, "+" and "L", so screen 4 is the load prompt waiting for the
    // first character of the path.
    EXPECT_EQ(r.screens[4].rows[0], "Enter path and filename to load");
    EXPECT_EQ(r.screens[4].rows[1], "i.e. \\varkand7\\static\\shapes.vga");
    EXPECT_EQ(viewer.last_shape, 1);
    EXPECT_EQ(viewer.shape, 1) << "a number above the last shape becomes the last";
    EXPECT_EQ(last(r).rows[23], "0x1/0x1 1/1");
    EXPECT_EQ(pixel_at(last(r), 2, 2), 9);
    // The "+" left frame 1 of the old shape, 12 x 30 in colour 12, on the screen. The new 8 x 8
    // tile covers only its top, so row 25 still shows the old colour.
    EXPECT_EQ(pixel_at(last(r), 5, 25), 12) << "the old frame is not erased";
}

// The palette files are those of the folder the viewer runs in (5 main palettes, 2 intro
// ones) wherever the archive is; only where that folder lacks one is the file of the same
// name beside the archive opened with -f or L used (art/ has 3 and 7): the first picture is
// in its colours, and P switches to the intro file there. A folder without them either
// leaves the usual messages.
TEST_F(Session, PaletteFilesFromTheCurrentFolderElseBesideTheArchive) {
    ::mkdir("art", 0700);
    ::mkdir("bare", 0700);
    dir.write("art/shapes.vga", browse_archive());
    // 3 and 7 palettes here against 5 and 2 in the current folder: each count occurs once, so the
    // number after the slash identifies the file.
    dir.write("art/palettes.flx",
              flx_build({test_palette(20), test_palette(21), test_palette(22)}));
    dir.write("art/intropal.dat", test_palette_file(7, true));
    dir.write("bare/shapes.vga", browse_archive());
    // Both scripts end in "p" and Esc, so for either one the screen before the last shows the main
    // file and the last one the intro file.
    const std::vector<int> browse = key_script({keys::line("0"), {'p', KEY_ESC}});
    const std::vector<int> load = key_script({keys::line("0"),
                                              {'L'},
                                              keys::line("art/shapes.vga"),
                                              keys::line("0"),
                                              {'*', 'p', KEY_ESC}});
    const std::string root_path = dir.path() + "/art/shapes.vga";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<int> keys;
        const char* main_count;
        const char* intro_count;
        int first_palette; // the shift of test_palette the first picture is in; -1: none
        bool current_has_them;
    };
    // The last case starts in bare/ with no palettes to be found, so its first picture has no
    // expected colours and is marked -1; the files in art/ come into use only after "L".
    const Case cases[] = {
        {"-f, current folder's", {"-f", "art/shapes.vga"}, browse, "/5", "/2", 0, true},
        {"L, current folder's", {}, load, "/5", "/2", 0, true},
        {"-f, beside", {"-f", "art/shapes.vga"}, browse, "/3", "/7", 20, false},
        {"-f from the root, beside", {"-f", root_path}, browse, "/3", "/7", 20, false},
        {"L, beside", {"-f", "bare/shapes.vga"}, load, "/3", "/7", -1, false},
    };
    for (const Case& c : cases) {
        // The files are written or removed anew for each case, since the case before may have left
        // the folder in the other state. Removing a file that is already gone merely fails, and
        // the result is ignored.
        if (c.current_has_them) {
            dir.write("palettes.flx", test_palette_file(5, false));
            dir.write("intropal.dat", test_palette_file(2, true));
        } else {
            std::remove("palettes.flx");
            std::remove("intropal.dat");
        }
        const RunResult r = run_session(c.args, c.keys);
        const KeySnapshot& main_file = r.screens[r.screens.size() - 2];
        if (c.first_palette >= 0) {
            // The first snapshot is taken at the shape prompt, so the palette must be loaded
            // before any key is read.
            EXPECT_EQ(r.screens.front().dac, test_palette(c.first_palette)) << c.what;
        }
        // Only the count is compared: the load script has stepped the palette with "*" and the
        // browse script has not, so the index can differ.
        EXPECT_TRUE(main_file.rows[24].ends_with(c.main_count))
            << c.what << ": " << main_file.rows[24];
        EXPECT_TRUE(last(r).rows[24].ends_with(c.intro_count))
            << c.what << ": " << last(r).rows[24];
    }
    // In bare/ there are none: the messages as from a folder without them.
    const RunResult r =
        run_session({"-f", "bare/shapes.vga"}, key_script({keys::line("0"), {'p', 'k', KEY_ESC}}));
    // This run relies on the last case of the loop having removed both palette files from the
    // current folder.
    EXPECT_EQ(r.screens.front().rows[0], "Enter shape number to displaylette.");
    EXPECT_EQ(r.screens[r.screens.size() - 2].rows[0], "Couldn't open intropal.dat palette.");
}

TEST_F(Session, LoadPromptReportsAPathThatCantBeOpened) {
    const std::string long_path(30, 'q');
    struct Case {
        std::vector<std::string> args;
        std::string typed;
        std::string shown;
    };
    // "Couldn't load " takes 14 columns, which leaves 40 - 14 = 26 for the path. For an empty path
    // the expected text has no blank at its end, as the rows of a snapshot don't keep trailing
    // blanks.
    const Case cases[] = {
        {{}, "nope.vga", "Couldn't load nope.vga"},
        {{}, "", "Couldn't load"},
        {{}, ".", "Couldn't load ."},
        // 40 columns hold the message up to the 26th character; 80 columns hold it all.
        {{}, long_path, "Couldn't load " + long_path.substr(0, 26)},
        {{"-svga"}, long_path, "Couldn't load " + long_path},
    };
    for (const Case& c : cases) {
        const RunResult r = run_session(
            c.args, key_script({keys::line("0"), {'l'}, keys::line(c.typed), {'k', KEY_ESC}}));
        const KeySnapshot& waiting = r.screens[r.screens.size() - 2];
        // The message is on the bottom row, so text too long for it has to be cut: running on past
        // the last column could disturb the rows above, which the next check would show.
        EXPECT_EQ(waiting.rows[24], c.shown) << c.typed;
        EXPECT_EQ(waiting.rows[23], "0x0/0x95 0/149") << "the row above is untouched";
        EXPECT_EQ(viewer.last_shape, 149) << "the archive stays";
    }
}

TEST_F(Session, LoadPathKeepsItsFirst79Characters) {
    // The file's name is exactly as long as the part that is kept. 82 characters are typed, and if
    // the "bcd" were not dropped the name would match no file.
    const std::string name = std::string(79, 'a');
    ::mkdir("deep", 0700);
    dir.write(name, flx_build({Bytes{}, Bytes{}, Bytes{}, Bytes{}}));
    const RunResult r = run_session(
        {},
        key_script({keys::line("0"), {'L'}, keys::line(name + "bcd"), keys::line("0"), {KEY_ESC}}));
    EXPECT_EQ(viewer.last_shape, 3) << "the 79 kept characters name the file";
    // The same buffer serves the load prompt and the shape prompt, so after the second one it
    // holds just "0" and nothing of the long path.
    EXPECT_EQ(std::string(viewer.line_buffer), "0");
}

TEST_F(Session, ClosedInputEndsTheRunLikeEsc) {
    // The script ends inside the shape prompt: the line keeps its old text (empty), the run
    // leaves through the normal shutdown.
    const RunResult r = run_session({}, {'4'});
    EXPECT_EQ(r.status, 0);
    // The script has neither Enter nor Esc, yet the digit typed before the input ended still
    // chooses the shape.
    EXPECT_EQ(viewer.shape, 4);
    EXPECT_TRUE(r.terminal.ends_with(BANNER));
}

} // namespace
