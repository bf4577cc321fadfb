// A zlib stream appended to a string as its input arrives: the compressed pixels of kitty
// pictures and the IDAT data of PNG files.
#pragma once

#include <cstddef>
#include <string>

#include <zlib.h>

class ZlibAppender {
  public:
    // Appends to out; expected_input (may be 0) sizes the first allocation.
    ZlibAppender(std::string& out, int level, std::size_t expected_input);
    ~ZlibAppender();
    ZlibAppender(const ZlibAppender&) = delete;
    ZlibAppender& operator=(const ZlibAppender&) = delete;

    // Compresses size bytes more. Does nothing once the stream has failed.
    void write(const void* data, std::size_t size);
    // Ends the stream and trims out to what was written. False when zlib failed at any point
    // (out is then back to its size before the stream).
    bool finish();

  private:
    void grow();
    bool run(int flush);

    z_stream z_{};
    std::string& out_;
    std::size_t start_;
    bool ok_ = false;
};
