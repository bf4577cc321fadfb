// The demo's 24 x 24 icons: items and symbols with a dark outline. Each draws into a
// canvas; `ramp` tints the ones that come in several colours.
#pragma once

#include <vector>

#include "writer/demo/raster.h"

namespace demo {

void icon_sword(Canvas& c, int ramp);

void icon_axe(Canvas& c, int);

void icon_bow(Canvas& c, int);

void icon_arrow(Canvas& c, int);

void icon_shield(Canvas& c, int ramp);

void icon_helmet(Canvas& c, int);

void icon_crown(Canvas& c, int);

void icon_ring(Canvas& c, int);

void icon_amulet(Canvas& c, int);

void icon_key(Canvas& c, int);

void icon_lock(Canvas& c, int);

void icon_coins(Canvas& c, int);

void icon_gem(Canvas& c, int ramp);

void icon_potion(Canvas& c, int ramp);

void icon_scroll(Canvas& c, int);

void icon_book(Canvas& c, int ramp);

void icon_map(Canvas& c, int);

void icon_chest(Canvas& c, int);

void icon_bag(Canvas& c, int);

void icon_bell(Canvas& c, int);

void icon_hourglass(Canvas& c, int);

void icon_skull(Canvas& c, int);

void icon_bone(Canvas& c, int);

// Two lobes and a point.
void icon_heart(Canvas& c, int);

void icon_star(Canvas& c, int);

void icon_moon(Canvas& c, int);

void icon_sun(Canvas& c, int);

void icon_cloud(Canvas& c, int);

void icon_lightning(Canvas& c, int);

void icon_droplet(Canvas& c, int ramp);

void icon_leaf(Canvas& c, int ramp);

void icon_flower(Canvas& c, int ramp);

void icon_mushroom(Canvas& c, int);

void icon_apple(Canvas& c, int ramp);

void icon_cherries(Canvas& c, int);

void icon_bread(Canvas& c, int);

void icon_cheese(Canvas& c, int);

void icon_fish(Canvas& c, int ramp);

void icon_feather(Canvas& c, int);

void icon_hammer(Canvas& c, int);

void icon_sickle(Canvas& c, int);

void icon_candle(Canvas& c, int);

void icon_lantern(Canvas& c, int);

void icon_eye(Canvas& c, int ramp);

// The same eye with the lid closed, the second frame of the blinking eye.
void icon_eye_shut(Canvas& c, int);

struct IconDef {
    const char* name;
    void (*draw)(Canvas&, int);
    int ramp;
};

const std::vector<IconDef>& icon_defs();

Canvas icon_canvas(void (*draw)(Canvas&, int), int ramp);

} // namespace demo
