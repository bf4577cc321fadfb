/*
 * Converts between a path as the user gives it and the path a manifest stores for it.
 * path_for_manifest writes "../a.dat" for /data/a.dat and the folder /data/out;
 * resolve_manifest_path joins it to the manifest's folder again and tests that it exists.
 */
#include "tools/morvel_tool/manifest_paths.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string path_for_manifest(const std::string& path, const std::string& manifest_dir) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        return path;
    }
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
    // The order of tried decides which file wins when several exist. resolved is set only on
    // success, so callers must check the result first.
    for (const std::string& candidate : tried) {
        std::error_code ec;
        if (fs::exists(candidate, ec)) {
            resolved = candidate;
            return true;
        }
    }
    return false;
}
