#include "writer/span_optimizer.h"

#include <algorithm>
#include <limits>

namespace {

// How the cheapest encoding of the first i pixels ends: its last run's length and kind.
struct Step {
    std::size_t cost = std::numeric_limits<std::size_t>::max();
    std::uint16_t length = 0;
    bool repeat = false;
};

// cost[i]: the fewest bytes that encode pixels [0, i) as whole runs. A run ending at i is
// either a repeat of length r (2 bytes, pixels [i - r, i) all equal) or a literal of length r
// (1 + r bytes), r from 1 to MAX_RUN_PIXELS. O(n * MAX_RUN_PIXELS).
std::vector<Step> plan_runs(const std::vector<std::uint8_t>& pixels) {
    const std::size_t n = pixels.size();
    const auto max_run = static_cast<std::size_t>(MAX_RUN_PIXELS);
    std::vector<Step> best(n + 1);
    best[0].cost = 0;
    std::size_t equal = 0; // pixels equal to pixels[i - 1] that end at i
    for (std::size_t i = 1; i <= n; ++i) {
        equal = (i >= 2 && pixels[i - 1] == pixels[i - 2]) ? equal + 1 : 1;
        Step step;
        const std::size_t longest = std::min(i, max_run);
        for (std::size_t r = 1; r <= longest; ++r) {
            const std::size_t before = best[i - r].cost;
            if (r <= equal && before + 2 < step.cost) {
                step = {before + 2, static_cast<std::uint16_t>(r), true};
            }
            if (before + 1 + r < step.cost) {
                step = {before + 1 + r, static_cast<std::uint16_t>(r), false};
            }
        }
        best[i] = step;
    }
    return best;
}

} // namespace

std::vector<std::uint8_t> encode_runs_optimal(const std::vector<std::uint8_t>& pixels) {
    const std::vector<Step> best = plan_runs(pixels);
    // Walk back from the end to find the runs, then write them front to back.
    std::vector<std::pair<std::size_t, const Step*>> runs;
    for (std::size_t i = pixels.size(); i > 0; i -= best[i].length) {
        runs.emplace_back(i - best[i].length, &best[i]);
    }
    std::vector<std::uint8_t> out;
    out.reserve(best.back().cost);
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        const auto [start, step] = *it;
        if (step->repeat) {
            out.push_back(static_cast<std::uint8_t>((step->length << 1U) | 1U));
            out.push_back(pixels[start]);
        } else {
            out.push_back(static_cast<std::uint8_t>(step->length << 1U));
            out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(start),
                       pixels.begin() + static_cast<std::ptrdiff_t>(start + step->length));
        }
    }
    return out;
}

std::size_t optimal_runs_size(const std::vector<std::uint8_t>& pixels) {
    return plan_runs(pixels).back().cost;
}

void choose_span_encodings(Frame& frame) {
    for (Span& span : frame.spans) {
        span.run_coded = optimal_runs_size(span.pixels) < span.pixels.size();
    }
}

std::vector<std::uint8_t> encode_frame_optimal(Frame frame) {
    choose_span_encodings(frame);
    return encode_frame(frame, encode_runs_optimal);
}
