#include "data/draw_buffer.h"

#include <memory>
#include <new>

namespace {

// Enough for the entry reads of most draws, so that a run rarely grows it at all.
constexpr std::size_t FIRST_CAPACITY = 64 * 1024;

std::unique_ptr<std::uint8_t[]> buffer;
std::size_t capacity = 0;

} // namespace

std::uint8_t* draw_buffer(std::size_t size) {
    if (size <= capacity) {
        return buffer.get();
    }
    // Exactly what the frame needs (the callers bound it by what the file holds), never less
    // than the first capacity.
    const std::size_t wanted = size < FIRST_CAPACITY ? FIRST_CAPACITY : size;
    std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[wanted]);
    if (!grown) {
        return nullptr;
    }
    buffer = std::move(grown);
    capacity = wanted;
    return buffer.get();
}

std::size_t draw_buffer_capacity() {
    return capacity;
}

void draw_buffer_release() {
    buffer.reset();
    capacity = 0;
}
