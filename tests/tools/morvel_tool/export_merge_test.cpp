// Work in an export folder is never dropped without a word: a second export into it merges
// with its manifest, so the PNG files edited before are still packed; pack warns about PNG
// files the manifest doesn't name; entries the manifest leaves out are written empty only when
// asked.
#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "formats/flx.h"
#include "tests/tools/morvel_tool/tool_test_support.h"
#include "tools/morvel_tool/png_encode.h"
#include "writer/flx_writer.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class ExportMerge : public ::testing::Test {
  protected:
    void SetUp() override {
        archive_ = dir_.write("shapes.vga", standard_fixture().archive);
        palettes_ = dir_.write("palettes.flx", main_palettes({0, 5}));
        edit_ = dir_.file("edit");
    }
    ToolRun export_shapes(const std::string& shapes, bool force) {
        std::vector<std::string> args{"export",   archive_, "--out",     edit_,
                                      "--shapes", shapes,   "--palette", palettes_};
        if (force) {
            args.emplace_back("--force");
        }
        return run_tool_args(args);
    }
    [[nodiscard]] json manifest() const {
        return json::parse(read_file_text(edit_ + "/manifest.json"));
    }
    // Gives pixel 0 of an exported frame another colour index, as an editor keeping the
    // palette would.
    void edit_first_pixel(const std::string& name) const {
        DecodedPng png = decode_png_file(edit_ + "/" + name);
        ASSERT_TRUE(png.ok) << png.error;
        png.pixels[0] = png.pixels[0] == 7 ? 8 : 7;
        int transparent = -1;
        for (std::size_t k = 0; k < png.alpha.size(); ++k) {
            transparent = png.alpha[k] == 0 ? static_cast<int>(k) : transparent;
        }
        Bytes out;
        std::string error;
        ASSERT_TRUE(encode_indexed_png(png.width, png.height, png.pixels.data(), png.width,
                                       png.palette.data(), transparent, out, error));
        dir_.write("edit/" + name, out);
    }
    TempDir dir_;
    std::string archive_;
    std::string palettes_;
    std::string edit_;
};

// The shapes a manifest's items are of, in order.
std::vector<std::int64_t> shapes_of(const json& items) {
    std::vector<std::int64_t> shapes;
    for (const json& item : items) {
        shapes.push_back(item["shape"].get<std::int64_t>());
    }
    return shapes;
}

TEST_F(ExportMerge, SecondExportKeepsTheFirstsShapesAndTheirEditsArePacked) {
    ASSERT_EQ(export_shapes("0", false).status, 0);
    edit_first_pixel("shape00000_frame000.png");
    // Without --force the manifest is not touched; with it, the two exports merge.
    EXPECT_EQ(export_shapes("3", false).status, 1);
    const ToolRun second = export_shapes("3", true);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("manifest.json keeps shape 0 of the export before"),
              std::string::npos)
        << second.err;
    EXPECT_EQ(shapes_of(manifest()["entries"]), (std::vector<std::int64_t>{0, 3}));
    EXPECT_EQ(shapes_of(manifest()["frames"]), (std::vector<std::int64_t>{0, 0, 3}));
    // The edit of shape 0 made before the second export is still packed.
    const ToolRun pack =
        run_tool_args({"pack", edit_, "--base", archive_, "--out", dir_.file("new.vga")});
    ASSERT_EQ(pack.status, 0) << pack.err;
    EXPECT_NE(pack.out.find("1 packed, 1 unchanged, 2 copied"), std::string::npos) << pack.out;
    EXPECT_EQ(pack.err.find("warning"), std::string::npos) << pack.err;

    // Exporting shape 0 again replaces its items: no frame is listed twice.
    ASSERT_EQ(export_shapes("0", true).status, 0);
    EXPECT_EQ(shapes_of(manifest()["frames"]), (std::vector<std::int64_t>{0, 0, 3}));
    // An export of every shape keeps nothing and says nothing of it.
    const ToolRun all = export_shapes("0-", true);
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.err.find("keeps"), std::string::npos) << all.err;
    EXPECT_EQ(shapes_of(manifest()["entries"]), (std::vector<std::int64_t>{0, 1, 2, 3}));
}

// The archive a manifest names, moved away: an export of the same archive from its new place
// merges, one of another archive of as many entries is refused (told by the table's hash).
TEST_F(ExportMerge, AnArchiveMovedAwayIsToldByItsTable) {
    struct Case {
        const char* name;
        bool same_archive;
        int status;
        const char* told;
    };
    const std::vector<Case> cases = {
        {"the same archive, moved", true, 0, "keeps shape 0 of the export before"},
        {"another archive of 4 entries", false, 1, "archive (\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(edit_);
        archive_ = dir_.write("shapes.vga", standard_fixture().archive);
        ASSERT_EQ(export_shapes("0", false).status, 0);
        const std::string moved = dir_.file("moved.vga");
        fs::rename(archive_, moved);
        Bytes other = standard_fixture().archive;
        other.push_back(0); // entry 3 one byte longer: another table
        set_u32(other, 128 + 8 * 3 + 4, get_u32(other, 128 + 8 * 3 + 4) + 1);
        archive_ = c.same_archive ? moved : dir_.write("other.vga", other);
        const ToolRun run = export_shapes("3", true);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
    }
}

// A folder name that isn't UTF-8 is kept exactly in the manifest (as hex beside a readable
// form), never replaced by U+FFFD: the merge finds the archive and pack the palette by it.
TEST_F(ExportMerge, ANameThatIsNotUtf8IsKeptExactly) {
    const std::string folder = "d\xff\xfe";
    fs::create_directory(dir_.file(folder));
    archive_ = dir_.write(folder + "/shapes.vga", standard_fixture().archive);
    palettes_ = dir_.write(folder + "/palettes.flx", main_palettes({0, 5}));
    ASSERT_EQ(export_shapes("0", false).status, 0);
    const std::string text = read_file_text(edit_ + "/manifest.json");
    EXPECT_EQ(text.find("\xef\xbf\xbd"), std::string::npos) << text;
    EXPECT_EQ(manifest()["archive_hex"], "2e2e2f64fffe2f7368617065732e766761") << text;
    EXPECT_EQ(manifest()["archive"], "../d\\xff\\xfe/shapes.vga");
    EXPECT_TRUE(manifest()["palette"].contains("file_hex")) << text;

    // The same archive in another folder of the same table: refused, the path leads to it.
    const std::string copy = dir_.write("copy.vga", standard_fixture().archive);
    const std::string original = archive_;
    archive_ = copy;
    EXPECT_EQ(export_shapes("3", true).status, 1);
    archive_ = original;
    const ToolRun again = export_shapes("3", true);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("keeps shape 0"), std::string::npos) << again.err;
    const ToolRun pack =
        run_tool_args({"pack", edit_, "--base", archive_, "--out", dir_.file("new.vga")});
    ASSERT_EQ(pack.status, 0) << pack.err;
    EXPECT_EQ(pack.err, "");
}

// A manifest.json that is a symbolic link is read through: its shapes are kept, and the link
// replaced by a file is told.
TEST_F(ExportMerge, AManifestThatIsALinkKeepsItsShapes) {
    ASSERT_EQ(export_shapes("0", false).status, 0);
    fs::rename(edit_ + "/manifest.json", dir_.file("elsewhere.json"));
    fs::create_symlink(dir_.file("elsewhere.json"), edit_ + "/manifest.json");
    const ToolRun run = export_shapes("3", true);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("keeps shape 0 of the export before"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("manifest.json was a symbolic link: replaced by a file that keeps "
                           "what it listed"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::is_symlink(edit_ + "/manifest.json"));
    EXPECT_EQ(shapes_of(manifest()["frames"]), (std::vector<std::int64_t>{0, 0, 3}));
}

TEST_F(ExportMerge, UnreadableManifestIsReplacedWithANote) {
    ASSERT_EQ(export_shapes("0", false).status, 0);
    dir_.write("edit/manifest.json", {'{', 'x'});
    const ToolRun run = export_shapes("3", true);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("was not a manifest this tool can read: replaced"), std::string::npos)
        << run.err;
    EXPECT_EQ(shapes_of(manifest()["entries"]), (std::vector<std::int64_t>{3}));
}

TEST_F(ExportMerge, PackWarnsAboutPicturesTheManifestDoesNotName) {
    ASSERT_EQ(export_shapes("0-", false).status, 0);
    json m = manifest();
    // Shape 0's frames taken out of the manifest, entry and all, as an older export would have.
    m["frames"].erase(m["frames"].begin(), m["frames"].begin() + 2);
    m["entries"].erase(m["entries"].begin());
    const std::string text = m.dump();
    dir_.write("edit/manifest.json", Bytes(text.begin(), text.end()));
    dir_.write("edit/Notes.PNG", {'x'});
    const ToolRun run =
        run_tool_args({"pack", edit_, "--base", archive_, "--out", dir_.file("new.vga")});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"shape00000_frame000.png", "shape00000_frame001.png", "Notes.PNG"}) {
        EXPECT_NE(run.err.find(fmt::format("warning: {}/{} is not in manifest.json: it is not "
                                           "packed",
                                           edit_, name)),
                  std::string::npos)
            << run.err;
    }
    EXPECT_EQ(run.err.find("shape00002"), std::string::npos) << run.err;
}

TEST_F(ExportMerge, EntriesLeftOutAreWrittenEmptyOnlyWhenAsked) {
    ASSERT_EQ(export_shapes("3", false).status, 0);
    const std::string out = dir_.file("new.vga");
    const ToolRun refused = run_tool_args({"pack", edit_, "--out", out});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("names 1 of the 4 entries of the archive it was exported from; "
                               "the other 3 would be written empty"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(
        run_tool_args({"pack", edit_, "--out", out, "--empty-others", "--base", archive_}).status,
        2);
    const ToolRun asked = run_tool_args({"pack", edit_, "--out", out, "--empty-others"});
    ASSERT_EQ(asked.status, 0) << asked.err;
    OpenArchive packed(read_file_bytes(out));
    ASSERT_EQ(packed.archive.listed, 4);
    for (std::int64_t k = 0; k < 3; ++k) {
        EXPECT_EQ(packed.entry(k).kind, EntryKind::empty) << k;
    }
    EXPECT_EQ(packed.entry(3).kind, EntryKind::span_coded);
}

} // namespace
