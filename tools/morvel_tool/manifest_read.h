// manifest.json as export writes it, read back for pack: every field checked for type and
// range, every frame's file name checked to stay inside the folder, duplicates refused.
// Manifests of older exports, without the entry count and the entries' encodings, are read
// too; what pack then infers is its own matter.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/morvel_tool/palette_load.h"

// The largest entry count pack writes: the viewer counts entries in 16 bits.
constexpr std::int64_t MAX_PACK_ENTRIES = 65535;
// A manifest larger than this is refused before it is parsed.
constexpr std::size_t MAX_MANIFEST_BYTES = std::size_t{64} << 20U;
// Arrays and objects nested deeper than this are refused before the text is parsed: export
// writes three levels, and each level costs the parser memory.
constexpr int MAX_MANIFEST_DEPTH = 16;
// More JSON values than this are refused before the text is parsed: each costs the parsed
// document about a hundred bytes, whatever its text (the three bytes "{}," make an object).
// An export's manifest has about one value in 20 bytes, some 3.4 million at the size limit.
constexpr std::size_t MAX_MANIFEST_VALUES = std::size_t{1} << 22U;

enum class ManifestEncoding { span_coded, tile, empty, damaged };

struct ManifestEntry {
    std::int64_t shape = 0;
    ManifestEncoding encoding = ManifestEncoding::span_coded;
    std::int64_t frames = 0; // frames the entry has in the archive, exported or not
};

struct ManifestFrame {
    std::int64_t shape = 0;
    std::int64_t frame = 0;
    std::string file; // empty: a box without pixels, no file
    std::string mask; // empty: coverage is the PNG's own transparency
    int width = 0;
    int height = 0;
    int hot_x = 0;
    int hot_y = 0;
    int transparent_index = -1;  // -1: none
    std::int64_t uncovered = -1; // pixels no span covered when exported; -1: not told
};

struct PackManifest {
    bool transposed = false;          // exported transposed (--rotated)
    bool paths_from_manifest = false; // palette.file is relative to the manifest's folder
    bool opaque = false;
    bool grey_palette = false;            // exported with the built-in grey ramp
    std::optional<PaletteChoice> palette; // the palette file it was exported with
    std::optional<std::int64_t> entry_count;
    // The hash of the exported archive's layout (archive_layout_hash), and of the layout of
    // its entries that the manifest didn't list (others_layout_hash), when the manifest has them.
    std::optional<std::string> archive_layout;
    std::optional<std::string> others_layout;
    bool has_entries = false; // the manifest lists the entries' encodings
    std::vector<ManifestEntry> entries;
    std::vector<ManifestFrame> frames; // sorted by shape, then frame
    // Frames export found damaged and left out, as (shape, frame).
    std::set<std::pair<std::int64_t, std::int64_t>> damaged_frames;
};

// Whether name is a relative path that stays inside its folder by its text: not empty, not
// absolute, no "." or ".." component, no empty component, no NUL.
bool safe_relative_path(std::string_view name);

// Parses the text of a manifest (shown as `shown` in messages). Returns false with a message
// naming the file and the field for text that isn't JSON, a missing field or one of the wrong
// type, a value out of range, an unsafe file name, a frame listed twice, or a frame whose entry
// says it has fewer frames. Never reads outside text; text longer than MAX_MANIFEST_BYTES,
// nested deeper than MAX_MANIFEST_DEPTH or holding more than MAX_MANIFEST_VALUES values is
// refused before it is parsed, and so is a NUL byte anywhere (the parser would end the text
// there and ignore what follows). Running out of memory is told as an error too.
bool parse_manifest(std::string_view text, const std::string& shown, PackManifest& manifest,
                    std::string& error);
