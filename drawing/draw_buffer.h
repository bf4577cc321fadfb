// The buffer a draw reads an entry's bytes into. Its owner keeps it for the whole run, so
// that a draw allocates nothing and touches no fresh pages; it grows only when a frame needs
// more than it holds. What it holds is never used by a later draw: each draw reads its bytes
// anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class DrawBuffer {
  public:
    // At least size bytes, or nullptr when that much memory can't be had (the bytes held so
    // far stay then). Growing doesn't keep the contents.
    std::uint8_t* get(std::size_t size);
    // How many bytes get gives without allocating.
    [[nodiscard]] std::size_t capacity() const { return capacity_; }
    // Gives the memory back; the next get allocates afresh.
    void release();

  private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t capacity_ = 0;
};
