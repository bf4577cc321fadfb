// MORVEL_SCALE, the whole-number scale of a picture, shared by every display that scales.
#pragma once

constexpr int MAX_SCALE = 16;

// MORVEL_SCALE as a whole number from 1 to MAX_SCALE; 0 when unset. Any other value is
// reported on stderr (once) and gives 0.
int scale_setting();
