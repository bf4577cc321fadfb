// What the three pixel protocols (kitty, sixel, iTerm2) share: the picture at the largest
// whole scale that fits the terminal, sent whole again when any pixel changed, the note on
// the last row below it, and the screen in symbols while even scale 1 doesn't fit (a
// picture larger than the window would be cut, or a sixel terminal would scroll its top
// away) until a resize makes room. Each protocol adds its encoder and its limits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "displays/terminal/protocol.h"

class PixelProtocol : public PictureProtocol {
  public:
    explicit PixelProtocol(const TermChoice& choice);

    ProtocolUpdate update(const TermPicture& picture, const TermView& terminal) final;
    void redraw() override;
    void forget() override;

  protected:
    // Appends the bytes that show image at scale at the cursor's cell, as the terminal takes
    // them outside any multiplexer; nothing for a bad image or scale.
    virtual void encode(const TermImage& image, int scale, const TermView& terminal,
                        std::string& out) = 0;
    // The largest scale up to scale (at least 1) at which image keeps within the limits the
    // terminal told for this protocol; scale itself when there are none.
    [[nodiscard]] virtual int within_limits(const TermImage& /*image*/, int scale,
                                            const TermView& /*terminal*/) const {
        return scale;
    }
    // The bytes that remove the pictures shown, as the terminal takes them outside any
    // multiplexer, for when the symbols take their place; empty when the terminal's clear
    // removes them.
    [[nodiscard]] virtual std::string pictures_removal() const { return std::string(); }
    [[nodiscard]] Multiplexer wrap() const { return choice_.wrap; }

  private:
    // The scale the picture is shown at now: the one asked for or else the largest that fits,
    // within the protocol's limits, lowered until it fits; 0 when even 1 doesn't.
    [[nodiscard]] int fitting_scale(const TermPicture& picture, const TermView& terminal) const;
    // The picture's bytes at scale: the whole picture again, unless no pixel changed.
    std::string picture_update(const TermImage& image, int scale, const TermView& terminal);
    // The bytes of the last row: the note, or black once it went, when it changed or the
    // screen was cleared; nothing while the pixel area is unknown (the picture may reach that
    // row), the row then counted blank after a clear, so that the note goes once the area is
    // known. told becomes true when a note is written.
    std::string note_update(std::string_view note, const TermView& terminal, bool& told);
    [[nodiscard]] bool same_as_shown(const TermImage& image) const;
    void keep_shown(const TermImage& image);

    TermChoice choice_;
    bool redraw_ = true;      // the terminal's screen holds nothing of ours that can be trusted
    bool in_symbols_ = false; // the picture didn't fit: the screen is shown in symbols
    std::vector<std::uint32_t> shown_; // the pixels shown last, row after row
    int shown_width_ = 0;
    std::string shown_note_;                   // what the last row shows
    std::unique_ptr<PictureProtocol> symbols_; // while the picture doesn't fit
};
