// A one-line progress bar on a terminal: redrawn in place with a carriage return, at most ten
// times a second, blanked when done, and nothing at all when it is off (standard error is not a
// terminal, or --quiet).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "tools/morvel_tool/tool_stream.h"

class ProgressBar {
  public:
    ProgressBar(ToolStream& out, bool enabled, std::int64_t total, std::string label);
    // Redraws for done items of total, unless the last redraw was under 100 ms ago.
    void show(std::int64_t done);
    // The last redraw, at done items; then the line is blanked, so the bar is gone.
    void finish(std::int64_t done);

  private:
    void draw(std::int64_t done);

    ToolStream& out_;
    bool enabled_;
    std::int64_t total_;
    std::string label_;
    std::int64_t shown_ = -1;
    std::size_t drawn_width_ = 0;
    std::chrono::steady_clock::time_point last_{};
};
