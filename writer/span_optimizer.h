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

// Sets each span's run_coded flag: run coded when its optimal runs are strictly smaller than
// its raw pixels, raw otherwise. Spans are left as they are otherwise.
void choose_span_encodings(Frame& frame);

// encode_frame with the smallest encoding of every span (choose_span_encodings, then
// encode_runs_optimal for run-coded spans). Returns an empty vector as encode_frame does.
std::vector<std::uint8_t> encode_frame_optimal(Frame frame);
