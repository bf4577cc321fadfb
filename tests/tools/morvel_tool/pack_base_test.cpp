// pack with --base keeping every entry the edit didn't touch byte for byte, colours matched to
// the palette or refused with --strict; another archive's export refused; a manifest of an
// older export still packed; the output replaced only with --force, the base kept whole until
// the new archive is complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "formats/flx.h"
#include "tests/tools/morvel_tool/tool_test_support.h"
#include "tools/morvel_tool/png_encode.h"
#include "writer/demo/demo_data.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The bytes of entry k of an archive, as its record gives them.
Bytes entry_bytes(const Bytes& archive, std::size_t k) {
    const EntryRecord record =
        flx_record_of(archive.data() + flx_record_position(static_cast<std::int64_t>(k)));
    if (record.offset == 0) {
        return {};
    }
    return Bytes(archive.begin() + record.offset, archive.begin() + record.offset + record.length);
}

class PackBase : public ::testing::Test {
  protected:
    void SetUp() override {
        archive = demo_shapes_vga();
        path = dir.write("shapes.vga", archive);
        palettes = dir.write("palettes.flx", demo_palettes_flx());
        ASSERT_EQ(run_tool_args({"export", path, "--out", dir.file("sub"), "--shapes", "10-20",
                                 "--palette", palettes})
                      .status,
                  0);
    }
    TempDir dir;
    Bytes archive;
    std::string path;
    std::string palettes;
};

TEST_F(PackBase, UntouchedSubsetGivesTheBaseByteForByte) {
    const ToolRun run =
        run_tool_args({"pack", dir.file("sub"), "--out", dir.file("new.vga"), "--base", path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file_bytes(dir.file("new.vga")), archive);
}

TEST_F(PackBase, OneEditedFrameChangesOnlyItsEntry) {
    // Shape 12 frame 0 gets one pixel of another colour, written by another program as RGBA.
    const json manifest = json::parse(read_file_text(dir.file("sub/manifest.json")));
    const json* frame = nullptr;
    for (const json& f : manifest["frames"]) {
        if (f["shape"] == 12 && f["frame"] == 0) {
            frame = &f;
        }
    }
    ASSERT_NE(frame, nullptr);
    const std::string file = dir.file("sub/" + (*frame)["file"].get<std::string>());
    DecodedPng png = decode_png_file(file);
    ASSERT_TRUE(png.ok);
    std::vector<std::uint8_t> rgba;
    std::size_t changed = SIZE_MAX;
    for (std::size_t i = 0; i < png.pixels.size(); ++i) {
        const std::uint8_t k = png.pixels[i];
        const std::uint8_t a = k < png.alpha.size() ? png.alpha[k] : 255;
        if (a == 255 && changed == SIZE_MAX) {
            changed = i;
        }
        rgba.insert(rgba.end(),
                    {png.palette[3 * k], png.palette[3 * k + 1], png.palette[3 * k + 2], a});
    }
    ASSERT_NE(changed, SIZE_MAX);
    const std::uint8_t new_index = png.pixels[changed] == 200 ? 201 : 200;
    for (int c = 0; c < 3; ++c) {
        rgba[4 * changed + c] = png.palette[3 * new_index + c];
    }
    Bytes encoded;
    std::string error;
    ASSERT_TRUE(encode_rgba_png(png.width, png.height, rgba.data(), encoded, error));
    dir.write("sub/" + (*frame)["file"].get<std::string>(), encoded);

    const ToolRun run =
        run_tool_args({"pack", dir.file("sub"), "--out", dir.file("new.vga"), "--base", path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("1 packed, 10 unchanged"), std::string::npos) << run.out;
    const Bytes packed = read_file_bytes(dir.file("new.vga"));
    EXPECT_TRUE(std::equal(archive.begin(), archive.begin() + 84, packed.begin()));
    for (std::size_t k = 0; k < 124; ++k) {
        if (k != 12) {
            EXPECT_EQ(entry_bytes(packed, k), entry_bytes(archive, k)) << "entry " << k;
        }
    }
    // The edited pixel reads back with its new index, and nothing else of the frame changed.
    ASSERT_EQ(run_tool_args({"export", dir.file("new.vga"), "--out", dir.file("again"), "--shapes",
                             "12", "--frames", "0", "--palette", palettes})
                  .status,
              0);
    const DecodedPng again = decode_png_file(dir.file("again/shape00012_frame000.png"));
    ASSERT_TRUE(again.ok);
    for (std::size_t i = 0; i < png.pixels.size(); ++i) {
        EXPECT_EQ(again.pixels[i], i == changed ? new_index : png.pixels[i]) << i;
    }
}

TEST_F(PackBase, ColoursOutsideThePaletteTakeTheNearestOrFailWithStrict) {
    // Shape 10 frame 0 as RGB with every pixel one step off its palette colour.
    const std::string file = dir.file("sub/shape00010_frame000.png");
    const DecodedPng png = decode_png_file(file);
    ASSERT_TRUE(png.ok);
    std::vector<std::uint8_t> rgba;
    std::int64_t opaque = 0;
    for (const std::uint8_t k : png.pixels) {
        const std::uint8_t a = k < png.alpha.size() ? png.alpha[k] : 255;
        opaque += a >= 128 ? 1 : 0;
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(png.palette[3 * k] ^ 1U),
                                 png.palette[3 * k + 1], png.palette[3 * k + 2], a});
    }
    Bytes encoded;
    std::string error;
    ASSERT_TRUE(encode_rgba_png(png.width, png.height, rgba.data(), encoded, error));
    dir.write("sub/shape00010_frame000.png", encoded);

    const ToolRun strict = run_tool_args(
        {"pack", dir.file("sub"), "--out", dir.file("s.vga"), "--base", path, "--strict"});
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.err.find("shape 10 frame 0"), std::string::npos) << strict.err;
    EXPECT_FALSE(fs::exists(dir.file("s.vga")));

    const ToolRun run =
        run_tool_args({"pack", dir.file("sub"), "--out", dir.file("n.vga"), "--base", path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(fmt::format("{} pixels given the nearest palette colour", opaque)),
              std::string::npos)
        << run.err;
}

TEST(PackManifest, OldManifestWithoutEntryFieldsStillPacks) {
    TempDir dir;
    const Fixture fixture = standard_fixture();
    const std::string archive = dir.write("shapes.vga", fixture.archive);
    const std::string palettes = dir.write("palettes.flx", fixture_palettes());
    ASSERT_EQ(
        run_tool_args({"export", archive, "--out", dir.file("ex"), "--palette", palettes}).status,
        0);
    json manifest = json::parse(read_file_text(dir.file("ex/manifest.json")));
    manifest.erase("entries");
    manifest.erase("entry_count");
    write_text(dir.file("ex/manifest.json"), manifest.dump());
    const ToolRun run = run_tool_args({"pack", dir.file("ex"), "--out", dir.file("new.vga")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("no entry count (an older export)"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("taken for tiles"), std::string::npos) << run.err;
    // The tiles come back as tiles, the span-coded frames as span-coded, the empty entry empty.
    OpenArchive packed(read_file_bytes(dir.file("new.vga")));
    EXPECT_EQ(packed.entry(0).kind, EntryKind::span_coded);
    EXPECT_EQ(packed.entry(1).kind, EntryKind::empty);
    EXPECT_EQ(packed.entry(2).kind, EntryKind::tile);
    EXPECT_EQ(packed.entry(3).kind, EntryKind::span_coded);
}

// Another archive's export packed with --base is refused, nothing written: the pack would mix
// that archive's frames with the base's entries. The same export packed onto an archive of the
// same layout (a copy elsewhere) still packs.
TEST_F(PackBase, AnotherArchivesExportIsRefusedWithBase) {
    const std::string other = dir.write("other.vga", standard_fixture().archive);
    const ToolRun refused =
        run_tool_args({"pack", dir.file("sub"), "--out", dir.file("new.vga"), "--base", other});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("manifest.json is the export of another archive than the base"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find(": give --base the archive it was exported from: nothing written"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(dir.file("new.vga")));
    const std::string copy = dir.write("copy.vga", archive);
    const ToolRun packed =
        run_tool_args({"pack", dir.file("sub"), "--out", dir.file("new.vga"), "--base", copy});
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(read_file_bytes(dir.file("new.vga")), archive);
}

// The modder's loop: a frame added to a listed shape, packed in place, then the same folder
// packed in place again. The archive's layout changed with the first pack, but the entries the
// manifest doesn't list are the exported archive's still: the second pack takes it as its base.
TEST_F(PackBase, AFolderPackedInPlaceAfterAddingAFramePacksAgain) {
    json manifest = json::parse(read_file_text(dir.file("sub/manifest.json")));
    json* entry = nullptr;
    for (json& item : manifest["entries"]) {
        if (item["shape"] == 12) {
            entry = &item;
        }
    }
    ASSERT_NE(entry, nullptr);
    const int frames = (*entry)["frames"].get<int>();
    (*entry)["frames"] = frames + 1;
    json added;
    for (const json& item : manifest["frames"]) {
        if (item["shape"] == 12 && item["frame"] == 0) {
            added = item;
        }
    }
    ASSERT_FALSE(added.is_null());
    added["frame"] = frames;
    manifest["frames"].push_back(added);
    write_text(dir.file("sub/manifest.json"), manifest.dump());
    for (int pass = 0; pass < 2; ++pass) {
        const ToolRun run =
            run_tool_args({"pack", dir.file("sub"), "--out", path, "--base", path, "--force"});
        ASSERT_EQ(run.status, 0) << "pass " << pass << ": " << run.err;
    }
    OpenArchive packed(read_file_bytes(path));
    EXPECT_EQ(packed.entry(12).frames.size(), static_cast<std::size_t>(frames + 1));
}

TEST(PackOutput, ReplacesOnlyWithForceAndKeepsTheBaseWholeUntilDone) {
    TempDir dir;
    const Bytes original = standard_fixture().archive;
    const std::string archive = dir.write("shapes.vga", original);
    const std::string palettes = dir.write("palettes.flx", fixture_palettes());
    ASSERT_EQ(run_tool_args({"export", archive, "--out", dir.file("ex"), "--palette", palettes,
                             "--shapes", "3"})
                  .status,
              0);
    const ToolRun refused =
        run_tool_args({"pack", dir.file("ex"), "--out", archive, "--base", archive});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("is the base archive (--force replaces it)"), std::string::npos);
    fs::permissions(archive, fs::perms::owner_read | fs::perms::owner_write);
    const ToolRun forced =
        run_tool_args({"pack", dir.file("ex"), "--out", archive, "--base", archive, "--force"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(read_file_bytes(archive), original);
    EXPECT_EQ(fs::status(archive).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // No temporary file is left beside it.
    std::size_t files = 0;
    for (const auto& item : fs::directory_iterator(dir.path())) {
        files += item.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 2U);
}
} // namespace
