#include "encoders/zlib_stream.h"

#include <algorithm>

ZlibAppender::ZlibAppender(std::string& out, int level, std::size_t expected_input)
    : out_(out), start_(out.size()) {
    ok_ = deflateInit(&z_, level) == Z_OK;
    if (ok_) {
        // Enlarged screens compress to a small part of their size: a sixteenth, within 4 KB
        // and 1 MB, is a first guess that grows when needed.
        out_.resize(start_ + std::clamp<std::size_t>(expected_input / 16, 4096, 1U << 20U));
        z_.next_out = reinterpret_cast<Bytef*>(out_.data() + start_);
        z_.avail_out = static_cast<uInt>(out_.size() - start_);
    }
}

ZlibAppender::~ZlibAppender() {
    deflateEnd(&z_);
}

void ZlibAppender::grow() {
    const std::size_t used = out_.size() - z_.avail_out;
    out_.resize(out_.size() + std::max<std::size_t>(65536, (out_.size() - start_) / 2));
    z_.next_out = reinterpret_cast<Bytef*>(out_.data() + used);
    z_.avail_out = static_cast<uInt>(out_.size() - used);
}

bool ZlibAppender::run(int flush) {
    for (;;) {
        if (z_.avail_out == 0) {
            grow();
        }
        const int status = deflate(&z_, flush);
        if (status == Z_STREAM_END) {
            return true;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            return false;
        }
        if (flush == Z_NO_FLUSH && z_.avail_in == 0) {
            return true;
        }
        if (z_.avail_out != 0 && status == Z_BUF_ERROR) {
            return false; // no progress possible with room left: zlib's own fault
        }
    }
}

void ZlibAppender::write(const void* data, std::size_t size) {
    // uInt is 32 bits: feed large inputs in pieces.
    const auto* bytes = static_cast<const Bytef*>(data);
    while (ok_ && size > 0) {
        const std::size_t piece = std::min<std::size_t>(size, 1U << 30U);
        z_.next_in = const_cast<Bytef*>(bytes);
        z_.avail_in = static_cast<uInt>(piece);
        ok_ = run(Z_NO_FLUSH);
        bytes += piece;
        size -= piece;
    }
}

bool ZlibAppender::finish() {
    if (ok_) {
        z_.next_in = nullptr;
        z_.avail_in = 0;
        ok_ = run(Z_FINISH);
    }
    if (ok_) {
        out_.resize(out_.size() - z_.avail_out);
    } else {
        out_.resize(start_);
    }
    z_.avail_out = 0;
    return ok_;
}
