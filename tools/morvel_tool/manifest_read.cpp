/*
 * Turns manifest text into a PackManifest, or into one message that names the first failure.
 * parse_manifest refuses text by its size, then by a scan of its raw bytes, and only then has the
 * parser build a document. parse_document takes the top-level fields, the palette and the entries,
 * then the frames and the damaged list, and last compares entries and frames with each other. The
 * readers share one error string: once it is set a FieldReader reads nothing more, and its being
 * empty at the end is what counts as success.
 */
#include "tools/morvel_tool/manifest_read.h"

#include <algorithm>
#include <limits>
#include <map>
#include <new>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tools/morvel_tool/entry_inspect.h"
#include "tools/morvel_tool/manifest_paths.h"

namespace {

using nlohmann::json;

// Reads one field of an object with its checks; the first failure is kept in error.
class FieldReader {
  public:
    // object and error are held by reference and must outlive the reader. The error string is
    // shared with the caller, so a reader built on one that already holds a message returns
    // nothing from its reads.
    FieldReader(const json& object, std::string where, std::string& error)
        : object_(object), where_(std::move(where)), error_(error) {}

    // A read returns no value both for an absent optional field and for a failure, so this must be
    // asked before the result of a required field is dereferenced.
    [[nodiscard]] bool ok() const { return error_.empty(); }

    // An integer field in [low, high]; absent is an error unless optional.
    std::optional<std::int64_t> integer(const char* name, std::int64_t low, std::int64_t high,
                                        bool optional = false) {
        const json* value = find(name, optional);
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->is_number_integer()) {
            fail(name, "is not a whole number");
            return std::nullopt;
        }
        const bool is_unsigned = value->is_number_unsigned();
        // An unsigned number above the largest int64 wraps in v: 18446744073709551615 becomes -1,
        // which would pass the range of hot_x. The test on u refuses it. The cast of high in that
        // test needs a high that isn't negative.
        const auto u = value->get<std::uint64_t>();
        const auto v = value->get<std::int64_t>();
        if ((is_unsigned && u > static_cast<std::uint64_t>(high)) || v < low || v > high) {
            fail(name, fmt::format("{} is out of range {} to {}", value->dump(), low, high));
            return std::nullopt;
        }
        return v;
    }

    // A string field; null gives an empty string when nullable.
    std::optional<std::string> text(const char* name, bool nullable, bool optional = false) {
        const json* value = find(name, optional);
        if (value == nullptr) {
            return std::nullopt;
        }
        // Null and absence stay distinct here: null gives an empty string, an absent optional
        // field gives no value. For mask, read_frames turns both into an empty string.
        if (nullable && value->is_null()) {
            return std::string();
        }
        if (!value->is_string()) {
            fail(name, nullable ? "is neither a string nor null" : "is not a string");
            return std::nullopt;
        }
        return value->get<std::string>();
    }

    std::optional<bool> boolean(const char* name, bool optional = false) {
        const json* value = find(name, optional);
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->is_boolean()) {
            fail(name, "is not true or false");
            return std::nullopt;
        }
        return value->get<bool>();
    }

    // Later failures change nothing, so a row of reads can be made and ok() asked once after them.
    // A missing width in the fourth frame reads "frames[3].width is missing".
    void fail(const char* name, const std::string& what) {
        if (error_.empty()) {
            error_ = fmt::format("{}.{} {}", where_, name, what);
        }
    }

  private:
    // Null means an earlier failure or an absent field, and only an absent required field adds a
    // message. A field that is present but null is returned like any other, so for integer and
    // boolean even an optional null is an error, not an absence. The pointer leads into the
    // document itself.
    const json* find(const char* name, bool optional) {
        if (!ok()) {
            return nullptr;
        }
        const auto it = object_.find(name);
        if (it == object_.end()) {
            if (!optional) {
                fail(name, "is missing");
            }
            return nullptr;
        }
        return &*it;
    }

    const json& object_;
    std::string where_;
    std::string& error_;
};

constexpr std::int64_t I16_MIN = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t I16_MAX = std::numeric_limits<std::int16_t>::max();

bool read_palette(const json& doc, PackManifest& manifest, std::string& field_error) {
    const auto it = doc.find("palette");
    if (it == doc.end() || it->is_null()) {
        return true; // the palette must then be given on the command line
    }
    if (!it->is_object()) {
        field_error = "palette is not an object";
        return false;
    }
    // The field's presence decides, whatever its value: file, index and format beside it are not
    // read, and manifest.palette stays empty.
    if (it->contains("builtin")) {
        manifest.grey_palette = true;
        return true;
    }
    FieldReader read(*it, "palette", field_error);
    const auto file = read.text("file", false);
    const auto index = read.integer("index", 0, I16_MAX);
    const auto format = read.text("format", false, true);
    if (!read.ok()) {
        return false;
    }
    // An absent format is accepted and ends as intro = false, the same as "main".
    if (format && *format != "main" && *format != "intro") {
        read.fail("format", fmt::format("is \"{}\", neither \"main\" nor \"intro\"", *format));
        return false;
    }
    PaletteChoice choice;
    // Without a file_hex field this gives the same text as the read above. With one, the decoded
    // bytes take the place of the readable form, in which some bytes may be escaped. Either way
    // file itself had to be a string for the read above to pass.
    choice.file = manifest_path_of(*it, "file").value_or(*file);
    choice.index = *index;
    choice.intro = format && *format == "intro";
    manifest.palette = choice;
    return true;
}

// Calls each(read, item) for every item of the array doc[name], with a FieldReader naming it
// "name[i]". An absent array is no item, or an error when required. Returns false with
// field_error set for a value that is not an array, an item that is not an object, or when
// each returns false.
template <typename Each>
bool for_each_object(const json& doc, const char* name, bool required, std::string& field_error,
                     Each each) {
    const auto it = doc.find(name);
    if (it == doc.end()) {
        if (required) {
            field_error = fmt::format("{} is missing", name);
        }
        return !required;
    }
    if (!it->is_array()) {
        field_error = fmt::format("{} is not an array", name);
        return false;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const json& item = (*it)[i];
        const std::string where = fmt::format("{}[{}]", name, i);
        if (!item.is_object()) {
            field_error = where + " is not an object";
            return false;
        }
        FieldReader read(item, where, field_error);
        // The reader is asked too, so that a callback returning true after a failed read still
        // ends the loop. What the callback stored for earlier items stays in the manifest.
        if (!each(read, item) || !read.ok()) {
            return false;
        }
    }
    return true;
}

bool read_entries(const json& doc, PackManifest& manifest, std::string& field_error) {
    // An empty array counts as having entries, and check_consistency then refuses any listed frame
    // because it has no entry. An absent field leaves this false and skips those comparisons.
    manifest.has_entries = doc.contains("entries");
    std::set<std::int64_t> seen;
    const bool ok =
        for_each_object(doc, "entries", false, field_error, [&](FieldReader& read, const json&) {
            ManifestEntry entry;
            const auto shape = read.integer("shape", 0, MAX_PACK_ENTRIES - 1);
            const auto encoding = read.text("encoding", false);
            const auto frames = read.integer("frames", 0, MAX_FRAMES);
            // The three optionals are dereferenced below, which is valid only once this test has
            // passed.
            if (!read.ok()) {
                return false;
            }
            if (*encoding == "span-coded") {
                entry.encoding = ManifestEncoding::span_coded;
            } else if (*encoding == "tile") {
                entry.encoding = ManifestEncoding::tile;
            } else if (*encoding == "empty") {
                entry.encoding = ManifestEncoding::empty;
            } else if (*encoding == "damaged") {
                entry.encoding = ManifestEncoding::damaged;
            } else {
                read.fail(
                    "encoding",
                    fmt::format("is \"{}\", not span-coded, tile, empty or damaged", *encoding));
                return false;
            }
            entry.shape = *shape;
            entry.frames = *frames;
            // Equal shapes may stand far apart in the array, so a set finds them while the reader
            // can still name the item. check_consistency relies on the result: its map holds one
            // entry for a shape, and a second would replace the first.
            if (!seen.insert(entry.shape).second) {
                read.fail("shape", fmt::format("{}: entry listed twice", entry.shape));
                return false;
            }
            manifest.entries.push_back(entry);
            return true;
        });
    // This runs after a failure too and then sorts only what was stored before it; ok carries the
    // outcome.
    std::sort(manifest.entries.begin(), manifest.entries.end(),
              [](const ManifestEntry& a, const ManifestEntry& b) { return a.shape < b.shape; });
    return ok;
}

bool read_frames(const json& doc, PackManifest& manifest, std::string& field_error) {
    const bool ok =
        for_each_object(doc, "frames", true, field_error, [&](FieldReader& read, const json& item) {
            ManifestFrame frame;
            const auto shape = read.integer("shape", 0, MAX_PACK_ENTRIES - 1);
            const auto index = read.integer("frame", 0, MAX_FRAMES - 1);
            const auto file = read.text("file", true);
            const auto mask = read.text("mask", true, true);
            const auto width = read.integer("width", 0, I16_MAX);
            const auto height = read.integer("height", 0, I16_MAX);
            const auto hot_x = read.integer("hot_x", I16_MIN, I16_MAX);
            const auto hot_y = read.integer("hot_y", I16_MIN, I16_MAX);
            const json* transparent = nullptr;
            // A null means no transparent index, but integer() would refuse it, so it is filtered
            // out first. contains must be asked before item[...], which on a const object requires
            // that the key exists.
            if (read.ok() && item.contains("transparent_index") &&
                !item["transparent_index"].is_null()) {
                transparent = &item["transparent_index"];
            }
            std::optional<std::int64_t> transparent_index;
            if (transparent != nullptr) {
                transparent_index = read.integer("transparent_index", 0, 255);
            }
            // The bound is the pixel count of the largest box, 32767 x 32767 = 1073676289. The
            // product is computed in 64 bits because I16_MAX is an int64_t.
            const auto uncovered = read.integer("uncovered", 0, I16_MAX * I16_MAX, true);
            if (!read.ok()) {
                return false;
            }
            // An empty path is let through because it stands for no file or no mask, whether the
            // manifest had null or an empty string. A name that isn't empty gets past this loop
            // only if safe_relative_path accepts it.
            for (const auto& [name, path] :
                 {std::pair{"file", *file}, std::pair{"mask", mask.value_or(std::string())}}) {
                if (!path.empty() && !safe_relative_path(path)) {
                    read.fail(name, fmt::format("\"{}\" is not a relative path inside the folder "
                                                "(absolute, empty part or ..)",
                                                path));
                    return false;
                }
            }
            // A box of 0x5 has no pixels and may go without a file; one of 4x5 may not.
            if (file->empty() && *width > 0 && *height > 0) {
                read.fail("file",
                          fmt::format("is null, but the box {}x{} has pixels", *width, *height));
                return false;
            }
            frame.shape = *shape;
            frame.frame = *index;
            frame.file = *file;
            frame.mask = mask ? *mask : std::string();
            // The casts to int lose nothing, because the reads above held these values to the
            // 16-bit range.
            frame.width = static_cast<int>(*width);
            frame.height = static_cast<int>(*height);
            frame.hot_x = static_cast<int>(*hot_x);
            frame.hot_y = static_cast<int>(*hot_y);
            frame.transparent_index = transparent_index ? static_cast<int>(*transparent_index) : -1;
            frame.uncovered = uncovered.value_or(-1);
            manifest.frames.push_back(std::move(frame));
            return true;
        });
    if (!ok) {
        return false;
    }
    // Sorting brings equal pairs together, so the loop below need only compare neighbours: (3,1),
    // (2,0), (3,1) becomes (2,0), (3,1), (3,1), and the last two match. Positions in the array are
    // lost by then, so the message gives shape and frame instead.
    std::sort(manifest.frames.begin(), manifest.frames.end(),
              [](const ManifestFrame& a, const ManifestFrame& b) {
                  return std::pair(a.shape, a.frame) < std::pair(b.shape, b.frame);
              });
    for (std::size_t i = 1; i < manifest.frames.size(); ++i) {
        const ManifestFrame& a = manifest.frames[i - 1];
        const ManifestFrame& b = manifest.frames[i];
        if (a.shape == b.shape && a.frame == b.frame) {
            field_error =
                fmt::format("frames: shape {} frame {} is listed twice", a.shape, a.frame);
            return false;
        }
    }
    return true;
}

bool read_damaged(const json& doc, PackManifest& manifest, std::string& field_error) {
    return for_each_object(doc, "damaged", false, field_error, [&](FieldReader& read, const json&) {
        const auto shape = read.integer("shape", 0, MAX_PACK_ENTRIES - 1);
        const auto frame = read.integer("frame", 0, MAX_FRAMES - 1, true);
        // An item without a frame has its shape checked but records nothing. A pair listed twice
        // is no error, since the set keeps one.
        if (read.ok() && frame) {
            manifest.damaged_frames.emplace(*shape, *frame);
        }
        return read.ok();
    });
}

// Frames beyond the count an entry gives, frames of empty or damaged entries, and an entry
// count that leaves out a listed shape.
bool check_consistency(const PackManifest& manifest, std::string& field_error) {
    // The map points into manifest.entries, so that vector must not change while the map is in
    // use.
    std::map<std::int64_t, const ManifestEntry*> by_shape;
    for (const ManifestEntry& entry : manifest.entries) {
        by_shape[entry.shape] = &entry;
        // A shape equal to the count is already out: with entry_count 10 the last one allowed is
        // 9. Without an entry_count there is no such bound.
        if (manifest.entry_count && entry.shape >= *manifest.entry_count) {
            field_error = fmt::format("entries: shape {} is not below entry_count {}", entry.shape,
                                      *manifest.entry_count);
            return false;
        }
    }
    for (const ManifestFrame& frame : manifest.frames) {
        if (manifest.entry_count && frame.shape >= *manifest.entry_count) {
            field_error = fmt::format("frames: shape {} is not below entry_count {}", frame.shape,
                                      *manifest.entry_count);
            return false;
        }
        if (!manifest.has_entries) {
            continue;
        }
        const auto it = by_shape.find(frame.shape);
        if (it == by_shape.end()) {
            field_error = fmt::format("frames: shape {} frame {} has no entry in entries",
                                      frame.shape, frame.frame);
            return false;
        }
        const ManifestEntry& entry = *it->second;
        // Frames count from 0, so an entry with 3 frames allows 0 to 2, and one with 0 frames
        // allows none.
        if (frame.frame >= entry.frames) {
            field_error = fmt::format("frames: shape {} frame {} is beyond the {} frames of "
                                      "its entry",
                                      frame.shape, frame.frame, entry.frames);
            return false;
        }
        if (entry.encoding == ManifestEncoding::tile && (frame.width != 8 || frame.height != 8)) {
            field_error = fmt::format("frames: shape {} frame {} of a tile entry is {}x{}, not "
                                      "8x8",
                                      frame.shape, frame.frame, frame.width, frame.height);
            return false;
        }
    }
    return true;
}

// The limits a text must keep before it is parsed: no NUL byte, arrays and objects at most
// MAX_MANIFEST_DEPTH deep, at most MAX_MANIFEST_VALUES values. Outside strings, every value
// but the first of an array or object follows a comma, and the first of each array or object
// that isn't empty follows its bracket: so the values are one (the whole) plus the commas plus
// the arrays and objects that aren't empty. Exact for valid JSON and for the valid start of
// any text, which is all a parser reads before it stops. Returns false with the reason.
bool within_limits(std::string_view text, std::string& why) {
    int depth = 0;
    // Starts at one for the whole. In {"a":[1,2]} the quote after the brace makes it 2, the 1
    // after the bracket 3 and the comma 4: the object, the array and two numbers. Keys are not
    // counted apart from their values.
    std::size_t values = 1;
    bool in_string = false;
    bool just_opened = false; // nothing but white space since the last '[' or '{'
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\0') {
            why = fmt::format("not JSON: a NUL byte at byte {}", at);
            return false;
        }
        if (in_string) {
            if (c == '\\') {
                ++at; // the escaped character, whatever it is, ends no string
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            continue;
        }
        // This must come before the flag is cleared and before brackets are handled. In [[1]] the
        // inner bracket is counted as the first value of the outer array, and then sets the flag
        // again for its own first value.
        if (just_opened && c != ']' && c != '}') {
            ++values; // the first value of an array or object
        }
        just_opened = false;
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_MANIFEST_DEPTH) {
                why = fmt::format("nested more than {} levels deep at byte {}, more than a "
                                  "manifest may be",
                                  MAX_MANIFEST_DEPTH, at);
                return false;
            }
            just_opened = true;
        } else if (c == ']' || c == '}') {
            // Brackets aren't matched by kind, and a stray one can take depth below zero. Judging
            // the syntax is left to the parser, which stops at such a place.
            --depth;
        } else if (c == ',') {
            ++values;
        }
        if (values > MAX_MANIFEST_VALUES) {
            why = fmt::format("more than {} values, more than a manifest may have",
                              MAX_MANIFEST_VALUES);
            return false;
        }
    }
    return true;
}

// Where text stops being JSON, as "line L, column C" (counted from 1, columns in bytes); empty
// when the parser gives no place.
std::string where_not_json(std::string_view text) {
    try {
        // This parses a second time, now with exceptions, because the discarded result of the
        // first parse carries no position. Only text that has already failed pays for it.
        const json parsed = json::parse(text.begin(), text.end());
        static_cast<void>(parsed.is_discarded()); // parsed after all: no place to give
    } catch (const json::parse_error& e) {
        const std::size_t at = std::min(e.byte > 0 ? e.byte - 1 : 0, text.size());
        const std::string_view before = text.substr(0, at);
        const std::size_t line_start = before.rfind('\n');
        const auto line = std::count(before.begin(), before.end(), '\n') + 1;
        const std::size_t column =
            at - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
        return fmt::format("line {}, column {}", line, column);
    } catch (const json::exception&) {
    }
    return {};
}

// The fields of a parsed document (discarded: text was no JSON).
bool parse_document(const json& doc, std::string_view text, const std::string& shown,
                    PackManifest& manifest, std::string& error) {
    if (doc.is_discarded()) {
        const std::string where = where_not_json(text);
        error = where.empty() ? fmt::format("{}: not JSON", shown)
                              : fmt::format("{}: not JSON at {}", shown, where);
        return false;
    }
    if (!doc.is_object()) {
        error = fmt::format("{}: not a JSON object", shown);
        return false;
    }
    std::string field_error;
    FieldReader top(doc, "manifest", field_error);
    const auto rotated = top.boolean("rotated", true);
    const auto opaque = top.boolean("opaque", true);
    const auto count = top.integer("entry_count", 0, MAX_PACK_ENTRIES, true);
    const auto paths = top.text(MANIFEST_PATHS_FIELD, false, true);
    const auto layout = top.text("archive_layout", false, true);
    const auto others = top.text("others_layout", false, true);
    // The top-level fields were all read before this, so one test covers them. The && chain stops
    // at the first reader that fails, leaving its message in field_error.
    if (top.ok() && read_palette(doc, manifest, field_error) &&
        read_entries(doc, manifest, field_error)) {
        manifest.transposed = rotated.value_or(false);
        manifest.opaque = opaque.value_or(false);
        // Only this exact text turns the flag on; any other string is accepted and treated like an
        // absent field.
        manifest.paths_from_manifest = paths && *paths == MANIFEST_PATHS_RELATIVE;
        manifest.entry_count = count;
        manifest.archive_layout = layout;
        manifest.others_layout = others;
        // These come after entry_count and the entries are stored, since check_consistency needs
        // both along with the frames. Its result can be dropped because it sets field_error
        // wherever it returns false.
        if (read_frames(doc, manifest, field_error) && read_damaged(doc, manifest, field_error)) {
            check_consistency(manifest, field_error);
        }
    }
    if (!field_error.empty()) {
        // "manifest.x" names a top-level field; other fields are named by their path.
        if (field_error.rfind("manifest.", 0) == 0) {
            // 9 is the length of "manifest.", so "manifest.rotated is not true or false" becomes
            // "rotated is not true or false".
            field_error.erase(0, 9);
        }
        error = fmt::format("{}: {}", shown, field_error);
        return false;
    }
    return true;
}

} // namespace

bool safe_relative_path(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        // With no further slash the length is huge, and substr cuts it to what is left of name.
        // "a/" ends in an empty part and is refused like "a//b", while "a/..b" passes, because
        // only a part that is exactly ".." counts.
        const std::string_view part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        start = slash + 1;
    }
}

bool parse_manifest(std::string_view text, const std::string& shown, PackManifest& manifest,
                    std::string& error) {
    // Nothing from an earlier call survives. After a false return the manifest may still hold
    // fields read before the failure, so only a true result makes it fit for use.
    manifest = PackManifest{};
    if (text.size() > MAX_MANIFEST_BYTES) {
        error = fmt::format("{}: {} bytes, more than a manifest may have ({})", shown, text.size(),
                            MAX_MANIFEST_BYTES);
        return false;
    }
    std::string why;
    if (!within_limits(text, why)) {
        error = fmt::format("{}: {}", shown, why);
        return false;
    }
    try {
        // The last argument turns off parse exceptions, so bad text arrives in parse_document as a
        // discarded value. Running out of memory still throws, from the parser or while fields are
        // copied, and ends in the handler below.
        return parse_document(json::parse(text.begin(), text.end(), nullptr, false), text, shown,
                              manifest, error);
    } catch (const std::bad_alloc&) {
        manifest = PackManifest{};
        error = fmt::format("{}: not enough memory to read it", shown);
        return false;
    }
}
