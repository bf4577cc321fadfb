/*
 * Paints a text bar over itself on one line: show drops repeated or too frequent counts, finish
 * skips that limit, and both paint through draw, which records the count and width they rely on.
 */
#include "tools/morvel_tool/progress.h"

#include <algorithm>

#include <fmt/format.h>

namespace {
constexpr int BAR_WIDTH = 30;
} // namespace

// A total of zero or less turns the bar off, so draw never divides by zero.
ProgressBar::ProgressBar(ToolStream& out, bool enabled, std::int64_t total, std::string label)
    : out_(out), enabled_(enabled && total > 0), total_(total), label_(std::move(label)) {}

void ProgressBar::show(std::int64_t done) {
    if (!enabled_ || done == shown_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // shown_ is -1 until the first draw, which therefore never waits.
    if (shown_ >= 0 && now - last_ < std::chrono::milliseconds(100)) {
        return;
    }
    last_ = now;
    draw(done);
}

void ProgressBar::finish(std::int64_t done) {
    if (!enabled_) {
        return;
    }
    draw(done);
    // Gone when done: the line is blanked, and what follows is written where the bar was.
    out_ << '\r' << std::string(drawn_width_, ' ') << '\r';
    out_.flush();
}

void ProgressBar::draw(std::int64_t done) {
    done = std::clamp<std::int64_t>(done, 0, total_);
    shown_ = done;
    // Multiplying first keeps the fraction: 50 of 200 gives 1500 / 200, 7 marks.
    const auto filled = static_cast<int>(done * BAR_WIDTH / total_);
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(BAR_WIDTH - filled), '.');
    const std::string line =
        fmt::format("{} [{}] {}/{} ({}%)", label_, bar, done, total_, done * 100 / total_);
    drawn_width_ = std::max(drawn_width_, line.size());
    out_ << '\r' << line;
    out_.flush();
}
