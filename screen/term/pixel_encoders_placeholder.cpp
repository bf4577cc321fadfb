// PLACEHOLDER, to be dropped when the real encoders (pixel_encoders.cpp) are merged: it only
// lets the terminal display link. The pixel protocols write no picture with it; the
// symbols protocol, which the terminal display chooses unless a terminal answers for a
// pixel protocol or MORVEL_TERMINAL forces one, does not use it.
#include "screen/term/pixel_encoders.h"

void encode_kitty(const TermImage& /*img*/, int /*scale*/, KittyState& /*state*/,
                  std::string& /*out*/) {}
void encode_sixel(const TermImage& /*img*/, int /*scale*/, std::string& /*out*/) {}
void encode_iterm(const TermImage& /*img*/, int /*scale*/, std::string& /*out*/) {}
void kitty_delete_all(std::string& /*out*/) {}
