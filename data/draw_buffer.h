// The one buffer the draws read an entry's bytes into. It is kept for the whole run, so that a
// draw allocates nothing and touches no fresh pages, and grows only when a frame needs more
// than it holds. What it holds is never used by a later draw: each draw reads its bytes anew.
#pragma once

#include <cstddef>
#include <cstdint>

// A buffer of at least size bytes, or nullptr when that much memory can't be had (the buffer
// held so far stays then). Growing it doesn't keep its contents.
std::uint8_t* draw_buffer(std::size_t size);
// How many bytes draw_buffer gives without allocating.
std::size_t draw_buffer_capacity();
// Gives the buffer's memory back; the next draw_buffer allocates afresh.
void draw_buffer_release();
