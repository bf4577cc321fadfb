// The choice of a protocol's object, and what every protocol checks before it shows anything.
#include "displays/terminal/protocol.h"

// PixelProtocol dereferences answers and steps through rows by pitch without checks of its own, so
// its update calls this before anything else.
bool protocol_can_show(const TermPicture& picture, const TermView& terminal) {
    const TermImage& image = picture.image;
    return image.argb != nullptr && image.width > 0 && image.height > 0 &&
           image.pitch >= image.width && terminal.columns > 0 && terminal.rows > 0 &&
           terminal.answers != nullptr;
}

std::unique_ptr<PictureProtocol> make_picture_protocol(const TermChoice& choice) {
    // With no default, a compiler that checks enum switches can point out a protocol added later;
    // symbols leaves through the break.
    switch (choice.protocol) {
    case TermProtocol::kitty:
        return make_kitty_protocol(choice);
    case TermProtocol::sixel:
        return make_sixel_protocol(choice);
    case TermProtocol::iterm:
        return make_iterm_protocol(choice);
    case TermProtocol::symbols:
        break;
    }
    return make_symbols_protocol(choice);
}
