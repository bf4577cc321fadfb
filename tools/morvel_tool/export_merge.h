// An export into a folder that already holds a manifest.json merges with it: the shapes of the
// new export are added or replaced, the others stay listed, so that their edited PNG files are
// still packed.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

// What the earlier manifest keeps: its frames, entries and damage of the shapes this export
// doesn't cover.
struct EarlierManifest {
    bool present = false;    // there is one that can be merged
    bool unreadable = false; // there is one, but not a manifest: it is replaced
    bool link = false;       // manifest.json is a symbolic link: read through, then replaced
    nlohmann::json frames = nlohmann::json::array(); // items kept, in its order
    nlohmann::json entries = nlohmann::json::array();
    nlohmann::json damaged = nlohmann::json::array();
    std::set<std::int64_t> kept; // the shapes these items are of
};

// The header fields of the new manifest a merge must agree with.
struct ExportHeader {
    std::string archive;      // the archive's path as the user gave it
    nlohmann::json palette;   // as the new manifest will have it
    std::string palette_file; // its file as the user gave it; empty for the grey ramp
    bool rotated = false;
    bool opaque = false;
    std::int64_t entry_count = 0;
    std::string layout_hash; // archive_layout_hash of the archive
};

// Reads dir/manifest.json (MAX_MANIFEST_BYTES at most) and keeps the items of the shapes that
// covered says this export doesn't write. Returns false with a message naming the manifest and the
// field when shapes would be kept from an export that differs from this one (another archive,
// palette, --rotated or
// --opaque, another entry count): merging those would make a folder pack can't give back.
bool read_earlier_manifest(const std::string& dir, const ExportHeader& header,
                           const std::function<bool(std::int64_t)>& covered,
                           EarlierManifest& earlier, std::string& error);

// The items of earlier and those of this export together, sorted by shape, then frame.
nlohmann::json merged_items(const nlohmann::json& kept, nlohmann::json items);

// "3, 15, 20-30": the shapes as ranges.
std::string shape_list(const std::set<std::int64_t>& shapes);
