// A shape entry checked as a whole, for the tools: its kind, every frame with its box, hot
// spot and span list, and each fault found as a message. Nothing outside the entry's bytes is
// read, and nothing in it is trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/shape_entry.h"

// A frame box wider or higher than this is taken for damage, not drawn.
constexpr int MAX_FRAME_SIDE = 4096;
// Frame indices are kept in 16 bits: a shape with more frames than this is damaged.
constexpr std::int64_t MAX_FRAMES = 32768;

enum class EntryKind { empty, span_coded, tile, damaged };

// "empty", "span-coded", "tile" or "damaged".
const char* entry_kind_name(EntryKind kind);

struct FrameInfo {
    std::int64_t index = 0;
    bool header_read = false; // the box fields below are known
    int width = 0;            // the box, upright
    int height = 0;
    int hot_x = 0; // the hot spot within the box (0, 0 for a tile)
    int hot_y = 0;
    bool has_extents = false; // span-coded frames: the four stored extents
    std::int16_t extent_right = 0;
    std::int16_t extent_left = 0;
    std::int16_t extent_up = 0;
    std::int16_t extent_down = 0;
    std::size_t data_offset = 0; // within the entry: the tile, or the first span header
    std::size_t data_size = 0;   // bytes from there to the end of the entry (a tile: 64)
    bool damaged = false;
    std::string problem; // why it is damaged
};

struct EntryInfo {
    std::int64_t index = 0;
    std::int32_t offset = 0;
    std::int32_t length = 0;
    EntryKind kind = EntryKind::empty;
    std::vector<FrameInfo> frames;
    // Faults of the entry as a whole. A damaged entry has at least one and no frames; other
    // kinds may have some too (a tile length that is not a multiple of 64, for example).
    std::vector<std::string> problems;
};

// How span lists are checked: walked to their closing header at once, or left to the drawing,
// which finds an unclosed list as it draws (one walk less).
enum class SpanListCheck { walk, when_drawn };

// The problem of a span list that has no closing header inside its entry. A constant (its
// definition initializes it with a literal); the check can't see that from the declaration
// for the wasm target.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
extern const char* const UNCLOSED_SPAN_LIST;

// Fills in kind, frames and problems of entry from its n bytes at e (entry.length of them).
// Every field is checked against the bytes that are there; nothing outside e[0..n) is read.
void inspect_shape_bytes(const std::uint8_t* e, std::size_t n, SpanListCheck check,
                         EntryInfo& entry);
