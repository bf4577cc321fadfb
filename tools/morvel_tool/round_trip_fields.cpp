/*
 * Supplies parts of a round-trip description: an entry's JSON fields, and the file name and PNG of
 * a frame's coverage mask.
 */
#include "tools/morvel_tool/round_trip_fields.h"

#include "tools/morvel_tool/png_encode.h"

nlohmann::json entry_round_trip_json(const EntryInfo& entry) {
    return {{"shape", entry.index},
            {"encoding", entry_kind_name(entry.kind)},
            {"frames", entry.frames.size()}};
}

// "a.png" gives "a_mask.png". The match is case-sensitive and needs a name before the ending, so
// "a.PNG" gives "a.PNG_mask.png".
std::string mask_file_name(const std::string& frame_file) {
    const std::string png = ".png";
    const std::string stem =
        frame_file.size() > png.size() &&
                frame_file.compare(frame_file.size() - png.size(), png.size(), png) == 0
            ? frame_file.substr(0, frame_file.size() - png.size())
            : frame_file;
    return stem + "_mask.png";
}

bool encode_mask_png(const FrameImage& image, std::vector<std::uint8_t>& out, std::string& error) {
    // Colour 1 white, every other black: an indexed image of the coverage.
    std::uint8_t rgb[768] = {};
    rgb[3] = rgb[4] = rgb[5] = 255;
    std::vector<std::uint8_t> covered(image.uncovered_mask.size());
    for (std::size_t i = 0; i < covered.size(); ++i) {
        // The mask marks uncovered pixels, so it is inverted here: zero becomes colour 1, white.
        covered[i] = image.uncovered_mask[i] != 0 ? 0 : 1;
    }
    return encode_indexed_png(image.width, image.height, covered.data(), image.width, rgb, -1, out,
                              error);
}
