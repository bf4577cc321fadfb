// What export writes so that pack can rebuild the archive exactly: each entry's encoding and
// frame count, and, for a frame whose holes its PNG can't show (every colour index in use, or
// --opaque), a mask PNG of the covered pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/morvel_tool/entry_inspect.h"

// {"shape": K, "encoding": "span-coded" | "tile" | "empty" | "damaged", "frames": N}.
nlohmann::json entry_round_trip_json(const EntryInfo& entry);

// "shapeNNNNN_frameNNN_mask.png" beside the frame's "shapeNNNNN_frameNNN.png".
std::string mask_file_name(const std::string& frame_file);

// A 1-bit greyscale PNG of image's coverage: white where a span covers the pixel, black where
// none does. Returns false with a reason as the other encoders do.
bool encode_mask_png(const FrameImage& image, std::vector<std::uint8_t>& out, std::string& error);
