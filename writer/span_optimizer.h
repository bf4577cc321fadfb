// The smallest encoding of a span-coded frame: each span stored raw or run coded, whichever
// takes fewer bytes, and a run-coded span's runs chosen by a dynamic programme over the span.
#pragma once

#include <cstdint>
#include <vector>

#include "writer/shape_encoder.h"

// The shortest run-coded pixel data of one span: a sequence of repeat runs (two bytes, one
// colour repeated 1 to 127 times) and literal runs (one byte and 1 to 127 colours) that
// decodes to exactly these pixels, none past the end. No pixels give no bytes; never fails.
std::vector<std::uint8_t> encode_runs_optimal(const std::vector<std::uint8_t>& pixels);

// Bytes that encode_runs_optimal gives for these pixels, without building them.
std::size_t optimal_runs_size(const std::vector<std::uint8_t>& pixels);

// The pixel data of span in the fewest bytes, appended to out: its optimal runs when they are
// strictly smaller than its raw pixels (returns true), else the raw pixels (returns false). A
// SpanDataEncoder for encode_frame.
bool encode_span_optimal(const Span& span, std::vector<std::uint8_t>& out);

// encode_frame with every span in the fewest bytes (encode_span_optimal). Returns an empty
// vector as encode_frame does.
std::vector<std::uint8_t> encode_frame_optimal(const Frame& frame);
