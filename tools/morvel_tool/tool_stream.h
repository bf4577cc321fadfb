// Where the tool writes its text and bytes: standard output or error, a string, the page's
// notice line. A small interface of its own rather than std::ostream, so that a build that
// never writes to a C++ stream (the page's) carries none of the streams' and locales' code.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

class ToolStream {
  public:
    ToolStream() = default;
    ToolStream(const ToolStream&) = delete;
    ToolStream& operator=(const ToolStream&) = delete;
    ToolStream(ToolStream&&) = delete;
    ToolStream& operator=(ToolStream&&) = delete;
    virtual ~ToolStream() = default;

    // Writes size bytes of data; a failed write is kept (operator bool turns false).
    ToolStream& write(const char* data, std::size_t size) {
        if (size > 0 && !put(data, size)) {
            failed_ = true;
        }
        return *this;
    }
    ToolStream& operator<<(std::string_view text) { return write(text.data(), text.size()); }
    ToolStream& operator<<(char c) { return write(&c, 1); }
    template <typename Integer,
              std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, char> &&
                                   !std::is_same_v<Integer, bool>,
                               int> = 0>
    ToolStream& operator<<(Integer value) {
        const fmt::format_int text(value);
        return write(text.data(), text.size());
    }
    // Hands on what was written (a terminal sees it now).
    ToolStream& flush() {
        if (!sync()) {
            failed_ = true;
        }
        return *this;
    }
    // Whether every write and flush so far succeeded.
    explicit operator bool() const { return !failed_; }

  protected:
    // Writes the bytes on; false when they could not be written.
    virtual bool put(const char* data, std::size_t size) = 0;
    virtual bool sync() { return true; }

  private:
    bool failed_ = false;
};

// A ToolStream onto a std::ostream (standard output, a test's std::ostringstream), which must
// outlive it.
std::unique_ptr<ToolStream> tool_stream_of(std::ostream& out);
