#include "writer/span_optimizer.h"

#include <algorithm>
#include <limits>

namespace {

// How the cheapest encoding of the first i pixels ends: its last run's length and kind.
// A position of the literal runs' sliding window and its cost[j] - j.
struct Candidate {
    std::size_t position = 0;
    std::ptrdiff_t key = 0;
};

struct Step {
    std::uint32_t cost = std::numeric_limits<std::uint32_t>::max();
    std::uint16_t length = 0;
    bool repeat = false;
};

// cost[i]: the fewest bytes that encode pixels [0, i) as whole runs. A run ending at i is
// either a repeat of length r (2 bytes, pixels [i - r, i) all equal) or a literal of length r
// (1 + r bytes), r from 1 to MAX_RUN_PIXELS.
//
// cost never falls as i grows (dropping the last pixel of an encoding never makes it longer),
// so the best repeat run ending at i is the longest one allowed: cost[i - r] is smallest for
// the smallest i - r. The best literal run is the smallest cost[j] - j over the last
// MAX_RUN_PIXELS positions j, kept in a sliding-window minimum. O(n) in all.
// best and window are the caller's scratch, reused from span to span.
void plan_runs(const std::vector<std::uint8_t>& pixels, std::vector<Step>& best,
               std::vector<Candidate>& window) {
    const std::size_t n = pixels.size();
    const auto max_run = static_cast<std::size_t>(MAX_RUN_PIXELS);
    best.resize(n + 1);
    best[0] = Step{0, 0, false};
    // Positions j with their cost[j] - j, rising from front to back: the front is the least.
    window.resize(n + 1);
    Candidate* const candidates = window.data();
    Step* const steps = best.data();
    const std::uint8_t* const p = pixels.data();
    std::size_t front = 0;
    std::size_t back = 0;
    std::size_t equal = 0; // pixels equal to pixels[i - 1] that end at i
    for (std::size_t i = 1; i <= n; ++i) {
        // j = i - 1 joins the window; positions more than one run back leave it.
        const Candidate joining{i - 1, static_cast<std::ptrdiff_t>(steps[i - 1].cost) -
                                           static_cast<std::ptrdiff_t>(i - 1)};
        while (back > front && candidates[back - 1].key >= joining.key) {
            --back;
        }
        candidates[back++] = joining;
        if (candidates[front].position + max_run < i) {
            ++front; // positions join one at a time, so at most one leaves
        }
        equal = (i >= 2 && p[i - 1] == p[i - 2]) ? equal + 1 : 1;
        const std::size_t repeat = equal < max_run ? equal : max_run;
        Step step{steps[i - repeat].cost + 2, static_cast<std::uint16_t>(repeat), true};
        const std::size_t j = candidates[front].position;
        const auto literal = static_cast<std::uint32_t>(steps[j].cost + 1 + (i - j));
        if (literal < step.cost) {
            step = {literal, static_cast<std::uint16_t>(i - j), false};
        }
        steps[i] = step;
    }
}

// The runs best describes, appended to out.
void write_runs(const std::vector<std::uint8_t>& pixels, const std::vector<Step>& best,
                std::vector<std::size_t>& ends, std::vector<std::uint8_t>& out) {
    // Walk back from the end to find where each run ends, then write them front to back.
    ends.clear();
    for (std::size_t i = pixels.size(); i > 0; i -= best[i].length) {
        ends.push_back(i);
    }
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        const Step& step = best[*it];
        const std::size_t start = *it - step.length;
        if (step.repeat) {
            out.push_back(static_cast<std::uint8_t>((step.length << 1U) | 1U));
            out.push_back(pixels[start]);
        } else {
            out.push_back(static_cast<std::uint8_t>(step.length << 1U));
            out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(start),
                       pixels.begin() + static_cast<std::ptrdiff_t>(*it));
        }
    }
}

// Scratch of the planner, one set per thread, so that spans cost no allocations.
struct Scratch {
    std::vector<Step> best;
    std::vector<Candidate> window;
    std::vector<std::size_t> ends;
};

Scratch& scratch() {
    thread_local Scratch buffers;
    return buffers;
}

} // namespace

std::vector<std::uint8_t> encode_runs_optimal(const std::vector<std::uint8_t>& pixels) {
    Scratch& s = scratch();
    plan_runs(pixels, s.best, s.window);
    std::vector<std::uint8_t> out;
    out.reserve(s.best.back().cost);
    write_runs(pixels, s.best, s.ends, out);
    return out;
}

std::size_t optimal_runs_size(const std::vector<std::uint8_t>& pixels) {
    Scratch& s = scratch();
    plan_runs(pixels, s.best, s.window);
    return s.best.back().cost;
}

bool encode_span_optimal(const Span& span, std::vector<std::uint8_t>& out) {
    Scratch& s = scratch();
    plan_runs(span.pixels, s.best, s.window);
    if (s.best.back().cost >= span.pixels.size()) {
        out.insert(out.end(), span.pixels.begin(), span.pixels.end());
        return false;
    }
    write_runs(span.pixels, s.best, s.ends, out);
    return true;
}

std::vector<std::uint8_t> encode_frame_optimal(const Frame& frame) {
    return encode_frame(frame, encode_span_optimal);
}
