/*
 * Converts paths to the form a manifest stores and finds the files again from that form.
 * path_for_manifest picks the text and put_manifest_path stores it in the JSON object;
 * manifest_path_of gets the exact bytes back out, and resolve_manifest_path looks for a file that
 * exists. They share no state: what ties writing to reading is the "_hex" field, which is there
 * only when the path isn't UTF-8.
 */
#include "tools/morvel_tool/manifest_paths.h"

#include <filesystem>
#include <system_error>

#include "text/printable.h"

namespace fs = std::filesystem;

std::string path_for_manifest(const std::string& path, const std::string& manifest_dir) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        return path;
    }
    // With current directory /work, path "art/a.dat" and manifest_dir "out" give "../art/a.dat".
    // An empty result means no relative path leads from one to the other, so the absolute one is
    // used.
    const fs::path relative = fs::relative(absolute, fs::absolute(manifest_dir, ec), ec);
    if (ec || relative.empty()) {
        return absolute.lexically_normal().string();
    }
    return relative.string();
}

bool resolve_manifest_path(const std::string& text, const std::string& manifest_dir,
                           bool relative_to_manifest, std::string& resolved,
                           std::vector<std::string>& tried) {
    tried.clear();
    const fs::path named(text);
    if (named.is_absolute()) {
        tried.push_back(text);
    } else {
        if (!relative_to_manifest) {
            tried.push_back(text); // where an older export ran
        }
        tried.push_back((fs::path(manifest_dir) / named).lexically_normal().string());
    }
    for (const std::string& candidate : tried) {
        std::error_code ec;
        if (fs::exists(candidate, ec)) {
            resolved = candidate;
            return true;
        }
    }
    return false;
}

namespace {

// Whether text is valid UTF-8, as the JSON writer judges it.
bool is_utf8(const std::string& text) {
    // dump() throws type_error on a string that isn't UTF-8; the text it makes is thrown away.
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

} // namespace

void put_manifest_path(nlohmann::json& object, const std::string& field, const std::string& path) {
    if (is_utf8(path)) {
        object[field] = path;
        return;
    }
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    for (const char c : path) {
        // Without the cast a byte above 127 could be negative and index outside DIGITS. Byte 0xe9
        // gives 14 and 9, so "e9".
        const auto byte = static_cast<unsigned char>(c);
        hex += DIGITS[byte >> 4U];
        hex += DIGITS[byte & 15U];
    }
    object[field] = printable(path);
    object[field + "_hex"] = hex;
}

std::optional<std::string> manifest_path_of(const nlohmann::json& object,
                                            const std::string& field) {
    // The hex field is looked for first, since field may then hold escapes in place of the real
    // bytes.
    const auto hex = object.find(field + "_hex");
    if (hex == object.end()) {
        const auto text = object.find(field);
        return text != object.end() && text->is_string() ? std::optional(text->get<std::string>())
                                                         : std::nullopt;
    }
    if (!hex->is_string() || hex->get_ref<const std::string&>().size() % 2 != 0) {
        return std::nullopt;
    }
    const std::string& digits = hex->get_ref<const std::string&>();
    const auto value = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string path;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = value(digits[i]);
        const int low = value(digits[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        path += static_cast<char>(high * 16 + low);
    }
    return path;
}
