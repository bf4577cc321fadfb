// A picture protocol of the terminal display: the screen written as kitty graphics, sixel,
// iTerm2 inline images or symbols (block characters), each as one object that keeps what it
// showed last, and so sends only what changed. The display picks one when it first opens and
// then talks only to this interface; the objects read no globals: the screen's picture, its
// text, the note and the settings come with each update.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "displays/terminal/protocol_choice.h"
#include "displays/terminal/symbols.h"
#include "encoders/pixel_encoders.h"

// What is to be shown: the screen's pixels, its text cells (for the symbols, which write the
// text as characters once the font can't be read; null for none), the message the screen lost
// for the terminal's last row ("" for none) and the scale asked for (MORVEL_SCALE; 0: the
// largest that fits).
struct TermPicture {
    TermImage image{};
    const TextCells* text = nullptr;
    std::string_view note;
    int forced_scale = 0;
};

// The terminal as it is now: its size in cells and pixels (0 when it told none), and what it
// answered to the queries (cell size, sixel limits).
struct TermView {
    int columns = 0;
    int rows = 0;
    int width_px = 0;
    int height_px = 0;
    const TermAnswers* answers = nullptr;
};

// One update's bytes for the terminal, and whether they showed a note (a non-empty one).
struct ProtocolUpdate {
    std::string bytes;
    bool note_told = false;
};

class PictureProtocol {
  public:
    PictureProtocol() = default;
    virtual ~PictureProtocol() = default;
    PictureProtocol(const PictureProtocol&) = delete;
    PictureProtocol& operator=(const PictureProtocol&) = delete;
    PictureProtocol(PictureProtocol&&) = delete;
    PictureProtocol& operator=(PictureProtocol&&) = delete;

    // The bytes that take the terminal from what this protocol showed last to picture; empty
    // when nothing changed. A picture that can't be shown (null pixels, a side of 0 or less,
    // pitch less than width) or a terminal without cells or answers gives nothing, and
    // changes nothing of what the protocol keeps.
    virtual ProtocolUpdate update(const TermPicture& picture, const TermView& terminal) = 0;
    // The terminal's screen may no longer hold what was shown (a resize, a stop, the
    // alternate screen entered): the next update draws everything anew over it.
    virtual void redraw() = 0;
    // What was shown is gone with the alternate screen: the next update draws everything
    // as on a terminal that never showed any of it.
    virtual void forget() = 0;
    // The queries that tell this protocol's limits, asked once it is chosen and again after
    // each resize (sixel's colour registers and largest picture); empty for none.
    [[nodiscard]] virtual std::string limit_queries(const TermEnvironment& /*env*/) const {
        return std::string();
    }
    // The bytes that remove what the protocol leaves on the terminal once the program is gone
    // (kitty's images); empty for none.
    [[nodiscard]] virtual std::string farewell() const { return std::string(); }
};

// Whether update can show picture on terminal at all (see update).
bool protocol_can_show(const TermPicture& picture, const TermView& terminal);

// The object of choice.protocol, with choice's colours, glyphs and multiplexer.
std::unique_ptr<PictureProtocol> make_picture_protocol(const TermChoice& choice);
// Each protocol's own object, as make_picture_protocol gives it.
std::unique_ptr<PictureProtocol> make_symbols_protocol(const TermChoice& choice);
std::unique_ptr<PictureProtocol> make_kitty_protocol(const TermChoice& choice);
std::unique_ptr<PictureProtocol> make_sixel_protocol(const TermChoice& choice);
std::unique_ptr<PictureProtocol> make_iterm_protocol(const TermChoice& choice);
