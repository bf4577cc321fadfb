#include "drawing/draw_buffer.h"

#include <new>

namespace {

// Enough for the entry reads of most draws, so that a run rarely grows it at all.
constexpr std::size_t FIRST_CAPACITY = 64 * 1024;

} // namespace

std::uint8_t* DrawBuffer::get(std::size_t size) {
    if (size <= capacity_) {
        return bytes_.get();
    }
    // Exactly what the frame needs (the callers bound it by what the file holds), never less
    // than the first capacity.
    const std::size_t wanted = size < FIRST_CAPACITY ? FIRST_CAPACITY : size;
    std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[wanted]);
    if (!grown) {
        return nullptr;
    }
    bytes_ = std::move(grown);
    capacity_ = wanted;
    return bytes_.get();
}

void DrawBuffer::release() {
    bytes_.reset();
    capacity_ = 0;
}
