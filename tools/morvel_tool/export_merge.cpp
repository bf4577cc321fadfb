#include "tools/morvel_tool/export_merge.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "tools/morvel_tool/commands.h"
#include "tools/morvel_tool/manifest_paths.h"
#include "tools/morvel_tool/manifest_read.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Whether the item has a shape number: items without one can't be merged.
bool has_shape(const json& item) {
    // The order of the tests matters: operator[] on a const json needs an object that has the key,
    // so both are established before it is used.
    return item.is_object() && item.contains("shape") && item["shape"].is_number_integer();
}

// An item without a whole-number frame gives -1, which sorts it ahead of frame 0 of the same shape
// in merged_items.
std::int64_t frame_of(const json& item) {
    const auto it = item.find("frame");
    return it != item.end() && it->is_number_integer() ? it->get<std::int64_t>() : -1;
}

// Whether text, a path the earlier manifest gives, and path, the one this export was given,
// are the same file. A file that can't be found any more is taken for the same: a moved
// folder still merges.
bool same_named_file(const std::string& text, const std::string& dir, bool relative,
                     const std::string& path) {
    std::string resolved;
    std::vector<std::string> tried;
    if (!resolve_manifest_path(text, dir, relative, resolved, tried)) {
        return true;
    }
    std::error_code ec;
    // equivalent compares the files themselves, so different spellings or a link to one file still
    // match. An error counts as a match too.
    return fs::equivalent(resolved, path, ec) || ec;
}

// Whether the archive the earlier manifest names is this export's. By its path while that
// leads to a file; else (moved, renamed) by the hash of its layout (entry kinds and frame
// counts), when the manifest has one: without it a later pack --base could write another
// archive's frames in its place.
bool same_archive(const json& doc, const std::string& dir, bool relative,
                  const ExportHeader& header) {
    const std::optional<std::string> named = manifest_path_of(doc, "archive");
    if (!named) {
        return true; // an older manifest without the field
    }
    const auto hash = doc.find("archive_layout");
    const bool hashed = hash != doc.end() && hash->is_string();
    std::string resolved;
    std::vector<std::string> tried;
    if (!resolve_manifest_path(*named, dir, relative, resolved, tried) && hashed) {
        return hash->get<std::string>() == header.layout_hash;
    }
    return same_named_file(*named, dir, relative, header.archive);
}

// The first header field in which the earlier manifest differs from this export, as "field
// (VALUE there, VALUE here)"; empty when none does.
std::string differing_field(const json& doc, const std::string& dir, const ExportHeader& header) {
    const bool relative = doc.value(MANIFEST_PATHS_FIELD, std::string()) == MANIFEST_PATHS_RELATIVE;
    const auto as_bool = [&](const char* name) {
        const auto it = doc.find(name);
        return it != doc.end() && it->is_boolean() && it->get<bool>();
    };
    if (as_bool("rotated") != header.rotated) {
        return fmt::format("rotated ({} there, {} here)", !header.rotated, header.rotated);
    }
    if (as_bool("opaque") != header.opaque) {
        return fmt::format("opaque ({} there, {} here)", !header.opaque, header.opaque);
    }
    const auto count = doc.find("entry_count");
    if (count != doc.end() && count->is_number_integer() &&
        count->get<std::int64_t>() != header.entry_count) {
        return fmt::format("entry_count ({} there, {} here)", count->dump(), header.entry_count);
    }
    if (!same_archive(doc, dir, relative, header)) {
        return fmt::format("archive (\"{}\" there, {} here)",
                           shown_name(manifest_path_of(doc, "archive").value_or("")),
                           shown_name(header.archive));
    }
    const json palette = doc.value("palette", json());
    const bool same_palette =
        palette.is_object() &&
        (header.palette_file.empty()
             ? palette.contains("builtin")
             : palette.value("index", json()) == header.palette["index"] &&
                   palette.value("format", json("main")) == header.palette["format"] &&
                   manifest_path_of(palette, "file") &&
                   same_named_file(*manifest_path_of(palette, "file"), dir, relative,
                                   header.palette_file));
    if (!same_palette) {
        return fmt::format("palette ({} there, {} here)", shown_name(palette.dump()),
                           shown_name(header.palette.dump()));
    }
    return {};
}

} // namespace

bool read_earlier_manifest(const std::string& dir, const ExportHeader& header,
                           const std::function<bool(std::int64_t)>& covered,
                           EarlierManifest& earlier, std::string& error) {
    earlier.kept.clear();
    const std::string path = dir + "/manifest.json";
    std::error_code ec;
    // A symbolic link is read through, as pack reads it, so that its entries are kept; it is
    // then replaced by a file (write_output_file never writes through a link).
    earlier.link = fs::is_symlink(fs::symlink_status(path, ec));
    if (!fs::is_regular_file(fs::status(path, ec))) {
        return true; // none, a link to nothing, or something export refuses to replace
    }
    std::string text;
    text.resize(MAX_MANIFEST_BYTES + 1);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    text.resize(in == nullptr ? 0 : std::fread(text.data(), 1, text.size(), in));
    if (in != nullptr) {
        std::fclose(in);
    }
    const json doc = text.size() > MAX_MANIFEST_BYTES ? json(json::value_t::discarded)
                                                      : json::parse(text, nullptr, false);
    const auto items_ok = [&](const char* name) {
        const auto it = doc.find(name);
        return it == doc.end() ||
               (it->is_array() && std::all_of(it->begin(), it->end(), has_shape));
    };
    if (doc.is_discarded() || !doc.is_object() || !items_ok("frames") || !items_ok("entries") ||
        !items_ok("damaged")) {
        earlier.unreadable = true;
        return true;
    }
    const auto keep = [&](const char* name, json& kept) {
        kept = json::array();
        const auto it = doc.find(name);
        if (it == doc.end()) {
            return;
        }
        for (const json& item : *it) {
            const auto shape = item["shape"].get<std::int64_t>();
            if (!covered(shape)) {
                kept.push_back(item);
                earlier.kept.insert(shape);
            }
        }
    };
    keep("frames", earlier.frames);
    keep("entries", earlier.entries);
    keep("damaged", earlier.damaged);
    if (earlier.kept.empty()) {
        return true; // this export covers all it held
    }
    if (const std::string field = differing_field(doc, dir, header); !field.empty()) {
        error = fmt::format("{}: holds shapes {} of an export whose {} differs from this one's: "
                            "nothing written; export into another folder, or with the same "
                            "archive and options",
                            shown_name(path), shape_list(earlier.kept), field);
        return false;
    }
    earlier.present = true;
    return true;
}

json merged_items(const json& kept, json items) {
    // The new items stand first before the stable sort, so items with equal shape and frame keep
    // the new ones ahead of the kept ones, and each group keeps its own order.
    items.insert(items.end(), kept.begin(), kept.end());
    std::stable_sort(items.begin(), items.end(), [](const json& a, const json& b) {
        return std::make_pair(a["shape"].get<std::int64_t>(), frame_of(a)) <
               std::make_pair(b["shape"].get<std::int64_t>(), frame_of(b));
    });
    return items;
}

// Relies on the set being sorted and free of duplicates: a run grows while the next shape is
// exactly one higher. {3, 15, 20, 21, 22} gives "3, 15, 20-22", and an empty set gives an empty
// text.
std::string shape_list(const std::set<std::int64_t>& shapes) {
    std::string text;
    for (auto it = shapes.begin(); it != shapes.end();) {
        const std::int64_t start = *it;
        std::int64_t end = start;
        for (++it; it != shapes.end() && *it == end + 1; ++it) {
            end = *it;
        }
        text +=
            fmt::format("{}{}", text.empty() ? "" : ", ",
                        start == end ? fmt::format("{}", start) : fmt::format("{}-{}", start, end));
    }
    return text;
}
