#include "viewer/motion.h"

#include <array>

#include "drawing/hot_spot.h"
#include "screen/tick_timer.h"
#include "viewer/shape_draw.h"
#include "viewer/state.h"
#include "viewer/text_overlay.h"

namespace {

// The speeds "[" and "]" step through, in frames per second.
constexpr std::array<int, 12> SPEEDS = {1, 2, 3, 4, 6, 8, 10, 12, 15, 20, 24, 30};
constexpr std::size_t FIRST_SPEED = 5; // 8 frames per second

struct Motion {
    bool playing = false;
    std::size_t speed = FIRST_SPEED;
    HotSpot anchor;  // on the screen: where every frame's hot spot is placed
    Placement shown; // where the frame on the screen was drawn
};

Motion motion;

int period_ms() {
    return 1000 / SPEEDS[motion.speed];
}

// The largest hot spot of the current shape's frames, as drawn (transposed: x and y turned).
HotSpot screen_anchor() {
    const HotSpot bounds = shape_hot_spot_bounds(viewer.shape_file.get(), viewer.shape);
    return viewer.rotated ? HotSpot{bounds.y, bounds.x} : bounds;
}

void start() {
    if (viewer.last_frame == 0) {
        return; // one frame: nothing moves
    }
    motion.playing = true;
    motion.anchor = screen_anchor();
    screen_tick_every(period_ms());
}

void set_speed(std::size_t speed) {
    motion.speed = speed;
    if (motion.playing) {
        screen_tick_every(period_ms());
    }
}

} // namespace

bool motion_key_command(int key, int& redraw) {
    switch (key) {
    case 'A':
    case 'a':
        if (motion.playing) {
            motion_stop();
            redraw = REDRAW_NONE;
        } else {
            start();
            // The frame shown moves to its place at once.
            redraw = motion.playing ? REDRAW_ALL : REDRAW_NONE;
        }
        return true;
    case '[':
        set_speed(motion.speed > 0 ? motion.speed - 1 : 0);
        redraw = REDRAW_NONE;
        return true;
    case ']':
        set_speed(motion.speed + 1 < SPEEDS.size() ? motion.speed + 1 : motion.speed);
        redraw = REDRAW_NONE;
        return true;
    default:
        return false;
    }
}

bool motion_playing() {
    return motion.playing;
}

void motion_stop() {
    if (!motion.playing) {
        return;
    }
    motion.playing = false;
    screen_tick_every(0);
    erase_shape(motion.shown.screen_x, motion.shown.screen_y);
    motion.shown = Placement{};
    draw_shape(0, 0);
    show_status();
}

int motion_step() {
    if (!motion.playing) {
        return REDRAW_NONE;
    }
    viewer.frame = viewer.frame < viewer.last_frame ? to_i16(viewer.frame + 1) : std::int16_t{0};
    return REDRAW_ALL;
}

void motion_follow_archive() {
    if (motion.playing) {
        motion.anchor = screen_anchor();
    }
}

Placement motion_placement() {
    Placement place;
    if (!motion.playing) {
        return place;
    }
    const HotSpot hot = frame_hot_spot(viewer.shape_file.get(), viewer.shape, viewer.frame);
    if (viewer.rotated) {
        // A transposed draw puts its origin's x on screen rows and its y on screen columns.
        place.screen_x = motion.anchor.x - hot.y;
        place.screen_y = motion.anchor.y - hot.x;
        place.draw_x = place.screen_y;
        place.draw_y = place.screen_x;
    } else {
        place.screen_x = motion.anchor.x - hot.x;
        place.screen_y = motion.anchor.y - hot.y;
        place.draw_x = place.screen_x;
        place.draw_y = place.screen_y;
    }
    return place;
}

Placement motion_shown() {
    return motion.shown;
}

void motion_record_draw(const Placement& place) {
    motion.shown = place;
}

int motion_frames_per_second() {
    return SPEEDS[motion.speed];
}

void motion_reset() {
    motion = Motion{};
    screen_tick_every(0);
}
