// Files given in the wrong place are named as such: palette files and files that are no
// archive are told from shape archives, damaged shape archives are not mistaken for them, and
// a palette entry of the other kind's size is told apart from a main or intro palette.
#include <gtest/gtest.h>

#include <functional>

#include "formats/archive_file.h"
#include "formats/archive_recognise.h"
#include "formats/flx.h"
#include "tests/tools/morvel_tool/tool_test_support.h"
#include "writer/demo/demo_data.h"
#include "writer/flx_writer.h"

namespace {

// What not_a_shape_archive says of these bytes as a file.
std::string verdict(const Bytes& bytes) {
    TempDir dir;
    const std::string path = dir.write("a.vga", bytes);
    ArchiveFile* file = archive_open(path.c_str());
    const std::int64_t size = archive_size(file);
    const FlxTable table = flx_table_of(flx_entry_count(file), size);
    std::string why = not_a_shape_archive(file, table, size);
    archive_close(file);
    return why;
}

Bytes text_file() {
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n";
    }
    return {text.begin(), text.end()};
}

TEST(Recognise, PalettesAndTextAreNoShapeArchives) {
    struct Case {
        const char* name;
        std::function<Bytes()> bytes;
        const char* said; // empty: taken for a shape archive
    };
    // Twelve tiles in colours above 63: 768 bytes like a palette, but no palette.
    std::vector<Tile> tiles;
    tiles.reserve(12);
    for (int t = 0; t < 12; ++t) {
        tiles.push_back(pattern_tile(64 + t));
    }
    const Bytes twelve_tiles = encode_tile_shape(tiles);
    ASSERT_EQ(twelve_tiles.size(), 768U);
    const std::vector<Case> cases = {
        {"main palettes", demo_palettes_flx, "a palette file (5 entries of 768 bytes"},
        {"intro palettes", demo_intropal_dat, "give it with --intro"},
        {"a text file", text_file, "not an FLX archive: its entry count reads"},
        {"the demo shapes", demo_shapes_vga, ""},
        {"an empty archive", [] { return flx_build({}); }, ""},
        {"twelve tiles",
         [&] {
             return flx_build({twelve_tiles, twelve_tiles});
         },
         ""},
        // A real archive cut inside its table keeps its per-entry findings.
        {"a table cut short",
         [] {
             return flx_build_raw(5, {{0, 0}}, {});
         },
         ""},
        // A count that no archive holds, over records that point at bytes in the file.
        {"a damaged count",
         [] {
             return flx_build_raw(70000, {{136, 4}}, Bytes(4, 1));
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string why = verdict(c.bytes());
        if (std::string(c.said).empty()) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find(c.said), std::string::npos) << why;
        }
    }
}

TEST(Recognise, PaletteEntryOfTheOtherKind) {
    EXPECT_EQ(palette_length_mismatch("p", 0, 768, false), "");
    EXPECT_EQ(palette_length_mismatch("p", 0, 1536, true), "");
    EXPECT_NE(palette_length_mismatch("p", 2, 1536, false).find("its entry 2 is 1536 bytes"),
              std::string::npos);
    EXPECT_NE(palette_length_mismatch("p", 0, 768, true).find("without --intro"),
              std::string::npos);
    EXPECT_NE(palette_length_mismatch("p", 0, 800, true).find("p is not a palette file"),
              std::string::npos);
}

} // namespace
