/*
 * Keeps one shared tick state for a loop that asks how long to block, waits, then takes the tick.
 * Dueness comes from the steady clock or, when scripted, from a count of fired ticks.
 */
#include "screen/tick_timer.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

struct TickState {
    int period_ms = 0;
    Clock::time_point due{};
    bool scripted = false;
    int fired = 0;
};

TickState& state() {
    static TickState tick;
    return tick;
}

} // namespace

void screen_tick_every(int ms) {
    TickState& tick = state();
    tick.period_ms = ms > 0 ? ms : 0;
    tick.due = Clock::now() + std::chrono::milliseconds(tick.period_ms);
    tick.fired = 0;
}

int screen_tick_period_ms() {
    return state().period_ms;
}

int screen_tick_timeout_ms() {
    const TickState& tick = state();
    if (tick.period_ms == 0) {
        return -1;
    }
    if (tick.scripted) {
        return tick.fired > 0 ? 0 : -1;
    }
    // Rounded up, so 0.4 ms left gives 1: a 0 would end the wait before screen_tick_take accepts
    // the tick.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(tick.due - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool screen_tick_take() {
    TickState& tick = state();
    if (tick.period_ms == 0) {
        return false;
    }
    if (tick.scripted) {
        if (tick.fired == 0) {
            return false;
        }
        --tick.fired;
        return true;
    }
    const Clock::time_point now = Clock::now();
    if (now < tick.due) {
        return false;
    }
    const auto period = std::chrono::milliseconds(tick.period_ms);
    tick.due += period;
    // With period 100 and due 1000, a take at 1030 sets 1100; one at 1250 sets 1350.
    if (tick.due <= now) {
        tick.due = now + period;
    }
    return true;
}

void screen_tick_scripted(bool on) {
    // Switching either way drops untaken fired ticks but keeps the period.
    state().scripted = on;
    state().fired = 0;
}

void screen_tick_fire() {
    if (state().period_ms > 0) {
        ++state().fired;
    }
}
