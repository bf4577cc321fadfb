// export: every PNG decoded and compared with the frames the fixture was built from, for each
// combination of options; the manifest parsed; files never replaced without --force; damage
// reported per frame while the rest goes on; the progress bar only on a terminal.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/tools/morvel_tool/tool_test_support.h"
#include "tools/morvel_tool/commands.h"
#include "writer/flx_writer.h"

namespace {

using nlohmann::json;

// Runs the export command on small archives built in memory and compares the files it writes with
// the sources those archives were built from. Most tests pass a command line to run_tool_args,
// then read its status, its error text, manifest.json and the PNG files; the frame limit test
// calls run_export directly. For pixel checks, expected_frame computes the wanted box without
// using the tool, and check_png holds the decoded file and its manifest item against it. Expected
// carries that box row by row, with one covered flag for each pixel.
struct Expected {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<bool> covered;
};

// The box of a fixture frame as it should come out, built from the fixture's sources.
Expected expected_frame(const Fixture& fixture, int shape, int frame, bool transposed) {
    // Tile frames and span frames are built separately: a tile always fills its 8 x 8 box, while a
    // span frame can have holes or a box larger than its image. The transposed flag stands for
    // --rotated, which swaps rows and columns in both kinds.
    Expected upright;
    if (shape == 2) {
        upright.width = 8;
        upright.height = 8;
        const Tile& tile = fixture.tiles[static_cast<std::size_t>(frame)];
        upright.pixels.assign(tile.begin(), tile.end());
        upright.covered.assign(64, true);
        if (transposed) {
            // Rotated tiles take byte 8i + r at row r, column i: the transposed tile.
            Expected turned = upright;
            for (int r = 0; r < 8; ++r) {
                for (int i = 0; i < 8; ++i) {
                    // With r = 1 and i = 2, index 8 * 1 + 2 = 10 of the turned tile takes byte 8 *
                    // 2 + 1 = 17 of the source. Writing into a copy matters, as an in-place swap
                    // over the full range would undo itself.
                    turned.pixels[static_cast<std::size_t>(8) * static_cast<std::size_t>(r) +
                                  static_cast<std::size_t>(i)] =
                        tile[static_cast<std::size_t>(8) * static_cast<std::size_t>(i) +
                             static_cast<std::size_t>(r)];
                }
            }
            return turned;
        }
        return upright;
    }
    const TestImage& source =
        fixture.images[static_cast<std::size_t>(shape)][static_cast<std::size_t>(frame)];
    // Shape 3's box is larger than its image, so its size is spelled out here as 4 x 7 instead of
    // being taken from the source. These numbers belong to standard_fixture and must change with
    // it; a source larger than the box would write outside the vectors below.
    const int box_w = shape == 3 ? 4 : source.width;
    const int box_h = shape == 3 ? 7 : source.height;
    Expected out;
    out.width = transposed ? box_h : box_w;
    out.height = transposed ? box_w : box_h;
    out.pixels.assign(static_cast<std::size_t>(box_w) * static_cast<std::size_t>(box_h), 0);
    // Everything starts uncovered, so the part of the box that the image doesn't reach stays false
    // without further work.
    out.covered.assign(static_cast<std::size_t>(box_w) * static_cast<std::size_t>(box_h), false);
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            const std::size_t s =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width) +
                static_cast<std::size_t>(x);
            // A source pixel at column x, row y lands at column y, row x when transposed. In shape
            // 3, the pixel at x = 1, y = 0 has index 1 in the upright box, 4 wide, but index 1 * 7
            // + 0 = 7 in the transposed one, which is 7 wide.
            const int ox = transposed ? y : x;
            const int oy = transposed ? x : y;
            const std::size_t o =
                static_cast<std::size_t>(oy) * static_cast<std::size_t>(out.width) +
                static_cast<std::size_t>(ox);
            out.pixels[o] = source.pixels[s];
            // A hole still copies its source value above, but check_png ignores that value
            // wherever covered is false.
            out.covered[o] = !source.hole[s];
        }
    }
    return out;
}

// One row of the table in EveryFrameDecodesToItsSource: the options given to the tool and what
// must come out. The options aren't interpreted by the test, so transposed, opaque and
// palette_shift have to be kept in step with them by hand.
struct ExportCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::pair<int, int>> frames; // shape, frame in manifest order
    bool transposed;
    bool opaque;
    int palette_shift; // the expected palette: test_palette(shift)
};

// googletest builds a new fixture object for each test, so the tests here don't see one another's
// files. The four palette shifts 0, 9, 3 and 21 all differ, so that taking the wrong palette
// number or the wrong file shows up as a wrong colour table. fixture_ is kept after the archive is
// written because expected_frame needs its images and tiles.
class Export : public ::testing::Test {
  protected:
    void SetUp() override {
        fixture_ = standard_fixture();
        archive_ = dir_.write("shapes.vga", fixture_.archive);
        main_ = dir_.write("main.flx", main_palettes({0, 9}));
        intro_ = dir_.write("intro.dat", intro_palettes({3, 21}));
    }
    Fixture fixture_;
    TempDir dir_;
    std::string archive_;
    // A plain path selects palette 0 of the file; tests append \":1\" to reach the second one,
    // which is shift 9 here and shift 21 in intro_.
    std::string main_;
    std::string intro_;
};

// Checks one PNG against its expected box and its manifest item. The ASSERT lines return from this
// helper only, so after a failure the calling loop still goes on to the next frame; the size
// checks come first because the pixel loop indexes both images alike.
void check_png(const std::string& path, const Expected& want, bool opaque,
               const std::vector<std::uint8_t>& rgb, const json& item) {
    const DecodedPng png = decode_png_file(path);
    ASSERT_TRUE(png.ok) << path << ": " << png.error;
    ASSERT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(png.bit_depth, 8);
    ASSERT_EQ(png.width, want.width);
    ASSERT_EQ(png.height, want.height);
    EXPECT_EQ(item["width"], want.width);
    EXPECT_EQ(item["height"], want.height);
    EXPECT_EQ(png.palette, rgb);
    // A transparent index is wanted only if the box has an uncovered pixel and --opaque wasn't
    // given. In the other cases the manifest must say null and the PNG must carry no alpha table.
    const bool any_uncovered =
        std::find(want.covered.begin(), want.covered.end(), false) != want.covered.end();
    int transparent = -1;
    if (!opaque && any_uncovered) {
        ASSERT_TRUE(item["transparent_index"].is_number());
        transparent = item["transparent_index"].get<int>();
        // The alpha table of a palette PNG may stop early, and colours beyond its end are opaque.
        // It is therefore expected to end exactly at the transparent colour: for index 5 it has 6
        // entries, the last of them 0.
        ASSERT_EQ(png.alpha.size(), static_cast<std::size_t>(transparent) + 1);
        EXPECT_EQ(png.alpha.back(), 0);
    } else {
        EXPECT_TRUE(item["transparent_index"].is_null());
        EXPECT_TRUE(png.alpha.empty());
    }
    for (std::size_t i = 0; i < want.pixels.size(); ++i) {
        const std::uint8_t got = png.pixels[i];
        if (want.covered[i]) {
            ASSERT_EQ(got, want.pixels[i]) << path << " pixel " << i;
            // a covered pixel is never the transparent one
            ASSERT_TRUE(got >= png.alpha.size() || png.alpha[got] == 255) << path << " pixel " << i;
        } else {
            // Under --opaque an uncovered pixel becomes colour 0, which a covered pixel may use as
            // well. The picture alone can't tell the two apart, which is why a mask file goes with
            // it.
            ASSERT_EQ(got, opaque ? 0 : transparent) << path << " pixel " << i;
        }
    }
}

TEST_F(Export, EveryFrameDecodesToItsSource) {
    // Manifest order is by shape and then by frame. Shape 1 is missing from the list because it
    // yields no frames.
    const std::vector<std::pair<int, int>> all = {{0, 0}, {0, 1}, {2, 0}, {2, 1}, {2, 2}, {3, 0}};
    // Each row names its palette, since the tool would otherwise print a note and the check for
    // empty error output would fail. The row for shapes 2-3 and frames 1-2 shows that a frame
    // range is applied to each shape by itself: shape 2 gives its tiles 1 and 2, while shape 3 has
    // just frame 0 and adds nothing, without an error.
    const std::vector<ExportCase> cases = {
        {"main palette 0", {"--palette", main_}, all, false, false, 0},
        {"main palette 1", {"--palette", main_ + ":1"}, all, false, false, 9},
        {"intro palette 1", {"--intro", intro_ + ":1"}, all, false, false, 21},
        {"rotated", {"--palette", main_, "--rotated"}, all, true, false, 0},
        {"opaque", {"--palette", main_, "--opaque"}, all, false, true, 0},
        {"rotated and opaque, one worker",
         {"--palette", main_, "--rotated", "--opaque", "--jobs", "1"},
         all,
         true,
         true,
         0},
        {"shapes 2-3, frames 1-2",
         {"--palette", main_, "--shapes", "2-3", "--frames", "1-2"},
         {{2, 1}, {2, 2}},
         false,
         false,
         0},
        {"shape 0 frame 0",
         {"--palette", main_, "--shapes", "0", "--frames", "0"},
         {{0, 0}},
         false,
         false,
         0},
        {"shapes from 3", {"--palette", main_, "--shapes", "3-"}, {{3, 0}}, false, false, 0},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's position in the table names its folder, as in out-0 and out-1, so no run meets
        // the files of another and none needs --force. The subtraction works only while c is a
        // reference into the vector; a copy would have an unrelated address.
        const std::string out = dir_.file(std::string("out-") + std::to_string(&c - cases.data()));
        std::vector<std::string> args{"export", archive_, "--out", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = run_tool_args(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const json manifest = json::parse(read_file_text(out + "/manifest.json"));
        // Named relative to the manifest's own folder.
        EXPECT_EQ(manifest["archive"], "../shapes.vga");
        EXPECT_EQ(manifest["paths"], "relative to this file");
        EXPECT_EQ(manifest["rotated"], c.transposed);
        EXPECT_EQ(manifest["opaque"], c.opaque);
        EXPECT_TRUE(manifest["damaged"].empty());
        ASSERT_EQ(manifest["frames"].size(), c.frames.size());
        // One PNG per frame, and a mask beside each opaque one with holes (as pack needs).
        std::size_t files = 0;
        std::size_t masks = 0;
        for (const auto& entry : std::filesystem::directory_iterator(out)) {
            const std::string name = entry.path().filename().string();
            // The suffix is 9 characters long. The length test has to come first: for a shorter
            // name the subtraction would wrap round and compare would throw.
            const bool mask = name.size() > 9 && name.compare(name.size() - 9, 9, "_mask.png") == 0;
            masks += mask ? 1 : 0;
            files += entry.path().extension() == ".png" && !mask ? 1 : 0;
        }
        EXPECT_EQ(files, c.frames.size());
        std::size_t listed_masks = 0;
        for (const json& item : manifest["frames"]) {
            listed_masks += item.contains("mask") ? 1 : 0;
        }
        EXPECT_EQ(masks, listed_masks);
        // This holds because both opaque rows export all frames, some of which have holes. An
        // opaque row limited to shape 2 would fail here, as its tiles are fully covered and get no
        // mask.
        EXPECT_EQ(masks > 0, c.opaque);
        const std::vector<std::uint8_t> rgb = expanded_rgb(test_palette(c.palette_shift));
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const auto [shape, frame] = c.frames[i];
            SCOPED_TRACE(::testing::Message() << "shape " << shape << " frame " << frame);
            const json& item = manifest["frames"][i];
            EXPECT_EQ(item["shape"], shape);
            EXPECT_EQ(item["frame"], frame);
            const std::string name = item["file"].get<std::string>();
            char wanted_name[64];
            // Shape 2 frame 1, for example, must be named shape00002_frame001.png.
            std::snprintf(wanted_name, sizeof wanted_name, "shape%05d_frame%03d.png", shape, frame);
            EXPECT_EQ(name, wanted_name);
            const Expected want = expected_frame(fixture_, shape, frame, c.transposed);
            check_png(std::string(out).append("/").append(name), want, c.opaque, rgb, item);
        }
    }
}

TEST_F(Export, HotSpotsInTheManifest) {
    const std::string out = dir_.file("out");
    ASSERT_EQ(run_tool_args({"export", archive_, "--out", out, "--palette", main_}).status, 0);
    const std::string rotated = dir_.file("rotated");
    ASSERT_EQ(run_tool_args({"export", archive_, "--out", rotated, "--palette", main_, "--rotated"})
                  .status,
              0);
    const json upright_frames = json::parse(read_file_text(out + "/manifest.json"))["frames"];
    const json rotated_frames = json::parse(read_file_text(rotated + "/manifest.json"))["frames"];
    // Hot spots in manifest order: two frames of shape 0, three tiles of shape 2, then shape 3. A
    // rotated export swaps the two coordinates, so the last frame goes from (-2, 7) to (7, -2);
    // the negative value has to survive unclamped.
    const std::vector<std::array<int, 2>> hot = {{2, 3}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {-2, 7}};
    ASSERT_EQ(upright_frames.size(), hot.size());
    for (std::size_t i = 0; i < hot.size(); ++i) {
        EXPECT_EQ(upright_frames[i]["hot_x"], hot[i][0]);
        EXPECT_EQ(upright_frames[i]["hot_y"], hot[i][1]);
        EXPECT_EQ(rotated_frames[i]["hot_x"], hot[i][1]);
        EXPECT_EQ(rotated_frames[i]["hot_y"], hot[i][0]);
    }
}

TEST_F(Export, PaletteWhenNoneIsGiven) {
    struct Case {
        const char* name;
        bool beside;
        std::vector<std::uint8_t> rgb;
        const char* note;
    };
    std::vector<std::uint8_t> grey;
    for (int i = 0; i < 256; ++i) {
        // Colour i is three bytes of value i, so the ramp has 768 bytes, the same layout as a
        // decoded palette.
        grey.insert(grey.end(), 3, static_cast<std::uint8_t>(i));
    }
    const std::vector<Case> cases = {
        {"palettes.flx beside the archive", true, expanded_rgb(test_palette(9)), "palettes.flx"},
        {"no palette anywhere", false, grey, "grey ramp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, so the palettes.flx written for the first can't be
        // found by the second.
        TempDir here;
        const std::string archive = here.write("shapes.vga", fixture_.archive);
        if (c.beside) {
            // Palette 0 of this file is shift 9, which is the one expected when no number is
            // given; shift 1 in second place would show a wrong pick.
            here.write("palettes.flx", main_palettes({9, 1}));
        }
        const std::string out = here.file("out");
        const ToolRun run = run_tool_args({"export", archive, "--out", out});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(c.note), std::string::npos) << run.err;
        EXPECT_EQ(decode_png_file(out + "/shape00000_frame000.png").palette, c.rgb);
    }
}

TEST_F(Export, NeverReplacesAFileWithoutForce) {
    const std::string out = dir_.file("out");
    const std::vector<std::string> args{"export", archive_, "--out", out, "--palette", main_};
    ASSERT_EQ(run_tool_args(args).status, 0);
    const std::string victim = out + "/shape00002_frame001.png";
    write_file(victim, {'o', 'l', 'd'});
    // Taking one file away shows whether the check for existing files is finished before anything
    // is written. A tool that checked and wrote file by file would bring this one back.
    std::filesystem::remove(out + "/shape00000_frame000.png");

    const ToolRun refused = run_tool_args(args);
    EXPECT_EQ(refused.status, 1);
    // A full export is 6 PNG files and the manifest, 7 in all. One was removed, so 6 are in the
    // way: the message names one and counts the other 5.
    EXPECT_NE(refused.err.find("and 5 other files exist already: nothing written"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(read_file_text(victim), "old");
    // nothing at all was written, not even the missing file
    EXPECT_FALSE(std::filesystem::exists(out + "/shape00000_frame000.png"));

    std::vector<std::string> forced = args;
    forced.emplace_back("--force");
    ASSERT_EQ(run_tool_args(forced).status, 0);
    EXPECT_TRUE(decode_png_file(victim).ok);
    EXPECT_TRUE(decode_png_file(out + "/shape00000_frame000.png").ok);
}

TEST_F(Export, ForceReplacesALinkNotWhatItPointsTo) {
    const std::string out = dir_.file("out");
    std::filesystem::create_directories(out);
    const std::string outside = dir_.write("outside.txt", {'k', 'e', 'e', 'p'});
    std::filesystem::create_symlink(outside, out + "/shape00000_frame000.png");
    std::filesystem::create_symlink(outside, out + "/manifest.json");

    // Without --force a link counts as an existing file, so the export is refused.
    EXPECT_EQ(run_tool_args({"export", archive_, "--out", out, "--palette", main_}).status, 1);
    EXPECT_EQ(
        run_tool_args({"export", archive_, "--out", out, "--palette", main_, "--force"}).status, 0);
    // Writing through either link would have changed this file, so its text proves that the links
    // themselves were replaced.
    EXPECT_EQ(read_file_text(outside), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(out + "/shape00000_frame000.png"));
    EXPECT_TRUE(decode_png_file(out + "/shape00000_frame000.png").ok);
    EXPECT_TRUE(json::accept(read_file_text(out + "/manifest.json")));
}

TEST_F(Export, DamagedFramesAreReportedAndTheRestGoesOn) {
    Bytes two = encode_span_shape({frame_of(pattern_image(3, 2, 1, 1, 4, false), false),
                                   frame_of(pattern_image(2, 2, 0, 0, 5, false), true)});
    // The entry starts with its size, followed by one 32-bit offset per frame, so byte 8 holds the
    // offset of frame 1. Frame 0 stays intact and must still be exported.
    set_u32(two, 8, 4444); // frame 1 outside the entry
    Bytes huge = encode_span_shape({frame_of(pattern_image(3, 2, 1, 1, 4, false), false)});
    // With a single frame, the size and one offset take 8 bytes and the frame's extents follow.
    // The box width is the sum of the left and right extents: the hot spot at x = 1 gives 1 on the
    // left, so the width is 1 + 5120 = 5121, as the message below says.
    huge[8] = 0x00; // extent_right = 0x1400 = 5120
    huge[9] = 0x14;
    Bytes open = encode_span_shape({frame_of(pattern_image(3, 2, 1, 1, 4, false), false),
                                    frame_of(pattern_image(2, 2, 0, 0, 5, false), true)});
    open.resize(open.size() - 2); // frame 1's span list loses its closing header
    // The stored size is brought into line with the shortened data, which leaves the cut span list
    // as the only damage. Frame 1 comes last, so frame 0 doesn't lose anything.
    set_u32(open, 0, static_cast<std::uint32_t>(open.size()));
    const std::string archive = dir_.write(
        "damaged.vga",
        flx_build({two, huge, flx_build({}), encode_tile_shape({pattern_tile(1)}), open}));
    const std::string out = dir_.file("out");
    const ToolRun run = run_tool_args({"export", archive, "--out", out, "--palette", main_});
    // The status is 1 even though the sound frames are written, so a script can tell that the
    // export is incomplete.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("entry 0 frame 1: damaged: frame offset 4444"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("entry 1 frame 0: damaged: box 5121x2"), std::string::npos) << run.err;
    const json manifest = json::parse(read_file_text(out + "/manifest.json"));
    std::vector<std::string> files;
    for (const json& item : manifest["frames"]) {
        files.push_back(item["file"].get<std::string>());
        EXPECT_TRUE(decode_png_file(out + "/" + files.back()).ok);
    }
    // entry 2 holds an archive's 128-byte header: a tile entry of two tiles
    EXPECT_EQ(files, (std::vector<std::string>{"shape00000_frame000.png", "shape00002_frame000.png",
                                               "shape00002_frame001.png", "shape00003_frame000.png",
                                               "shape00004_frame000.png"}));
    // A frame that fails while its spans are being decoded must not leave a partial picture
    // behind.
    EXPECT_FALSE(std::filesystem::exists(out + "/shape00004_frame001.png"));
    EXPECT_NE(run.err.find("entry 4 frame 1: damaged: span list runs past the end of the entry"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("3 problems"), std::string::npos) << run.err;
    // Damaged frames are listed apart from the exported ones, in the same order by shape and
    // frame. Each failed frame counts once, which gives the 3 problems above.
    const std::vector<std::pair<int, int>> damaged = {{0, 1}, {1, 0}, {4, 1}};
    ASSERT_EQ(manifest["damaged"].size(), damaged.size());
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        EXPECT_EQ(manifest["damaged"][i]["shape"], damaged[i].first);
        EXPECT_EQ(manifest["damaged"][i]["frame"], damaged[i].second);
        EXPECT_FALSE(manifest["damaged"][i]["problem"].get<std::string>().empty());
    }
}

TEST_F(Export, EveryColourInUseLeavesNoTransparentIndex) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) {
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    // hot spot right of the image: the box reaches it, and its last columns stay uncovered
    const Frame frame = frame_from_image(16, 16, all.data(), 20, 0, -1, false);
    const std::string archive = dir_.write("full.vga", flx_build({encode_span_shape({frame})}));
    const std::string out = dir_.file("out");
    const ToolRun run = run_tool_args({"export", archive, "--out", out, "--palette", main_});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("uses all 256 colours"), std::string::npos) << run.err;
    const json item = json::parse(read_file_text(out + "/manifest.json"))["frames"][0];
    EXPECT_TRUE(item["transparent_index"].is_null());
    const DecodedPng png = decode_png_file(out + "/shape00000_frame000.png");
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, 20);
    EXPECT_TRUE(png.alpha.empty());
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Covered pixels keep their own index, for example 16 * 3 + 5 = 53 at row 3, column 5.
            // The uncovered columns fall back to 0, as in an opaque export, and the run still
            // succeeds with a warning.
            EXPECT_EQ(png.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(20) +
                                 static_cast<std::size_t>(x)],
                      x < 16 ? 16 * y + x : 0);
        }
    }
}

TEST_F(Export, FrameWithoutPixelsIsListedWithoutAFile) {
    Frame empty; // zero extents, no spans: a 0 x 0 box
    const std::string archive =
        dir_.write("empty-frame.vga", flx_build({encode_span_shape({empty})}));
    const std::string out = dir_.file("out");
    const ToolRun run = run_tool_args({"export", archive, "--out", out, "--palette", main_});
    ASSERT_EQ(run.status, 0) << run.err;
    const json frames = json::parse(read_file_text(out + "/manifest.json"))["frames"];
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_TRUE(frames[0]["file"].is_null());
    EXPECT_EQ(frames[0]["width"], 0);
    // The one file in the folder is the manifest, so no PNG was made for the frame.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out),
                            std::filesystem::directory_iterator{}),
              1);
}

TEST_F(Export, ProgressBarOnlyOnATerminal) {
    for (const bool tty : {false, true}) {
        SCOPED_TRACE(tty);
        const std::string out = dir_.file(tty ? "tty" : "pipe");
        const ToolRun run =
            run_tool_args({"export", archive_, "--out", out, "--palette", main_}, tty);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.err.find('\r') != std::string::npos, tty) << run.err;
        EXPECT_EQ(run.err.find("exporting [") != std::string::npos, tty) << run.err;
        if (tty) {
            // Drawn to the end, then blanked: nothing of it stays on the terminal's line.
            const std::size_t end = run.err.rfind("6/6 (100%)"); // drawn once or twice
            ASSERT_NE(end, std::string::npos) << run.err;
            const std::string last = "6/6 (100%)";
            // The bar's line begins just after the carriage return before it. The wipe must be a
            // carriage return, as many spaces as the bar has characters, and another carriage
            // return: a line of 40 characters needs 42. Comparing the whole rest of the text also
            // proves that nothing is printed afterwards.
            const std::size_t start = run.err.rfind('\r', end) + 1;
            const std::size_t width = end + last.size() - start;
            std::string wipe(width + 2, ' ');
            wipe.front() = '\r';
            wipe.back() = '\r';
            EXPECT_EQ(run.err.substr(end + last.size()), wipe);
        }
    }
    // --quiet: no bar on a terminal either.
    const ToolRun quiet = run_tool_args(
        {"export", archive_, "--out", dir_.file("quiet"), "--palette", main_, "--quiet"}, true);
    ASSERT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, "");
}

TEST_F(Export, SameFilesWithOneWorkerOrMany) {
    TempDir big;
    std::vector<Bytes> entries;
    entries.reserve(40);
    for (int k = 0; k < 40; ++k) {
        // Sizes change with k, from 10 x 5 at k = 0 to 49 x 9 at k = 39 for the first frame, so
        // the workers get uneven amounts of work and may finish out of order.
        entries.push_back(
            encode_span_shape({frame_of(pattern_image(10 + k, 5 + k % 7, k % 4, 2, k), k % 2 == 0),
                               frame_of(pattern_image(3, 3 + k % 5, 1, 1, k + 1), false)}));
    }
    const std::string archive = big.write("many.vga", flx_build(entries));
    // The worker count doubles as the folder name. Both folders lie side by side, so paths
    // relative to the manifest are the same in each.
    for (const char* jobs : {"1", "7"}) {
        ASSERT_EQ(run_tool_args({"export", archive, "--out", big.file(jobs), "--palette", main_,
                                 "--jobs", jobs})
                      .status,
                  0);
    }
    std::size_t compared = 0;
    for (const auto& file : std::filesystem::directory_iterator(big.file("1"))) {
        const std::string name = file.path().filename().string();
        // The manifest is compared too, so its order must not depend on which worker finishes
        // first.
        EXPECT_EQ(read_file_bytes(file.path().string()),
                  read_file_bytes(big.file("7") + "/" + name))
            << name;
        ++compared;
    }
    // 40 entries of 2 frames give 80 PNG files, and the manifest makes 81. The count keeps the
    // loop from passing on an empty folder.
    EXPECT_EQ(compared, 81U);
}

// Records that share one entry multiply its frames: an export past the limit writes nothing.
TEST_F(Export, RefusesMoreFramesThanItsLimit) {
    const Bytes shape = encode_span_shape({frame_of(pattern_image(3, 2, 1, 1, 4, false), false),
                                           frame_of(pattern_image(2, 2, 0, 0, 5, false), true)});
    // All six records have the same offset and size, so one stored shape of 2 frames is listed six
    // times and counts as 12 frames.
    const std::vector<FlxRecord> shared(6, FlxRecord{static_cast<std::int32_t>(flx_data_start(6)),
                                                     static_cast<std::int32_t>(shape.size())});
    const std::string archive = dir_.write("shared.vga", flx_build_raw(6, shared, shape));
    // 11 is one too few and 12 is exactly enough, which pins the limit as inclusive.
    for (const std::int64_t limit : {11, 12}) {
        SCOPED_TRACE(limit);
        const std::string out = dir_.file("out" + std::to_string(limit));
        std::ostringstream sink;
        std::ostringstream err;
        ToolIo io{sink, err, false};
        ExportOptions options;
        options.archive = archive;
        options.out = out;
        options.palette = PaletteChoice{main_, 0, false};
        options.max_frames = limit;
        const int status = run_export(options, io);
        if (limit == 11) {
            EXPECT_EQ(status, 1);
            EXPECT_NE(err.str().find("more than 11 frames"), std::string::npos) << err.str();
            // The refusal has to come before the output folder is created.
            EXPECT_FALSE(std::filesystem::exists(out));
        } else {
            EXPECT_EQ(status, 0) << err.str();
            EXPECT_EQ(json::parse(read_file_text(out + "/manifest.json"))["frames"].size(), 12U);
        }
    }
}

TEST_F(Export, InputAndOutputFailures) {
    const std::string not_a_dir = dir_.write("file", {'x'});
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* err;
    };
    // Status 1 stands for files or data that can't be used, status 2 for a request that doesn't
    // fit the archive: its shapes are numbered 0 to 3, so a range starting at 4 selects none.
    // Likewise \":2\" is past the end of a file holding palettes 0 and 1. Separate output names
    // keep one case from disturbing the next.
    const std::vector<Case> cases = {
        {"missing archive",
         {"export", dir_.file("none.vga"), "--out", dir_.file("o1")},
         1,
         "can't read"},
        {"missing palette",
         {"export", archive_, "--out", dir_.file("o2"), "--palette", dir_.file("none.flx")},
         1,
         "can't open palette file"},
        {"palette index beyond the file",
         {"export", archive_, "--out", dir_.file("o3"), "--palette", main_ + ":2"},
         1,
         "palette 2 is not in"},
        {"intro palette read as main is fine, main read as intro runs out",
         {"export", archive_, "--out", dir_.file("o4"), "--intro", main_ + ":1"},
         1,
         "runs past the end of the file"},
        {"out is a file",
         {"export", archive_, "--out", not_a_dir, "--palette", main_},
         1,
         "directory"},
        {"shapes past the archive",
         {"export", archive_, "--out", dir_.file("o5"), "--shapes", "4-9"},
         2,
         "has 4 shapes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = run_tool_args(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
}

} // namespace
