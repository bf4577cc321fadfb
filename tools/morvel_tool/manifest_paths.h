// The files a manifest names (the archive, the palette) by paths relative to the manifest's own
// folder, so that the folder can be packed from anywhere and moved with what it names.
// Manifests of older exports named them relative to the folder export ran in; those are looked
// for there first, then beside the manifest.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The field that marks a manifest whose paths are relative to its folder, and its value.
constexpr const char* MANIFEST_PATHS_FIELD = "paths";
constexpr const char* MANIFEST_PATHS_RELATIVE = "relative to this file";

// path (as the user gave it, relative to the current directory or absolute) as a manifest in
// manifest_dir names it: relative to that folder when both can be resolved, else absolute.
std::string path_for_manifest(const std::string& path, const std::string& manifest_dir);

// The file a manifest in manifest_dir names as text: an absolute path as it is; a relative one
// beside the manifest, or for an older manifest (relative_to_manifest false) in the current
// directory first. Returns the first candidate that exists; false when none does, with tried
// listing every candidate.
bool resolve_manifest_path(const std::string& text, const std::string& manifest_dir,
                           bool relative_to_manifest, std::string& resolved,
                           std::vector<std::string>& tried);

// Sets object[field] to a path. JSON text must be UTF-8: a path that isn't is kept exactly as
// hex in field + "_hex" (two digits a byte), and field holds it with the bytes that aren't
// UTF-8 escaped (\xff) for people to read. Never fails.
void put_manifest_path(nlohmann::json& object, const std::string& field, const std::string& path);

// The path put_manifest_path wrote: from field + "_hex" when there, else field. Nothing for a
// field missing or not a string, or hex that isn't.
std::optional<std::string> manifest_path_of(const nlohmann::json& object, const std::string& field);
