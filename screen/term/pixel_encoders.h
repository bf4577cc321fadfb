// The pixel protocols' encoders: the screen's pixels as kitty graphics, sixel or iTerm2
// inline-image bytes, each screen pixel a crisp square of a whole-number scale.
#pragma once

#include <cstdint>
#include <string>

// The screen at 1x, as screen_to_argb writes it: 0xAARRGGBB, pitch in pixels.
struct TermImage {
    const std::uint32_t* argb;
    int width;
    int height;
    int pitch;
};
// What was sent before, so that a new picture replaces the old one.
struct KittyState {
    bool image_shown = false;
};
// Each appends to out the bytes that show img at the cursor's cell, each screen pixel a
// scale x scale block, no smoothing.
void encode_kitty(const TermImage& img, int scale, KittyState& state, std::string& out);
void encode_sixel(const TermImage& img, int scale, std::string& out);
void encode_iterm(const TermImage& img, int scale, std::string& out);
// Bytes that remove every image encode_kitty showed (for the way out).
void kitty_delete_all(std::string& out);
