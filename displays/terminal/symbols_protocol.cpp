// The symbols protocol: the screen as block characters in colour (symbols.h), the rows that
// changed since the last update sent again, and the note on the terminal's last row when the
// picture leaves that row free. The pixel protocols show their picture this way too while it
// doesn't fit the terminal.
#include <string>
#include <utility>
#include <vector>

#include "displays/terminal/note_row.h"
#include "displays/terminal/protocol.h"

namespace {

class SymbolsProtocol final : public PictureProtocol {
  public:
    explicit SymbolsProtocol(const TermChoice& choice)
        : colours_(choice.colours), glyphs_(choice.glyphs) {}

    ProtocolUpdate update(const TermPicture& picture, const TermView& terminal) override {
        ProtocolUpdate result;
        if (!protocol_can_show(picture, terminal)) {
            return result;
        }
        if (!cleared_) {
            // The terminal's screen may hold anything (another protocol's picture): cleared
            // in the terminal's own colours, and every row written.
            result.bytes = "\x1b[0m\x1b[2J";
            cleared_ = true;
            redraw_ = true;
        }
        if (redraw_) {
            shown_rows_.clear();
        }
        const TermImage& image = picture.image;
        const SymbolsFit fit =
            symbols_fit(image.width, image.height, terminal.columns, terminal.rows);
        std::vector<std::string> rows;
        symbols_render(image, fit, terminal.columns, terminal.rows, colours_, picture.text, rows,
                       glyphs_);
        if (!picture.note.empty() && fit.rows < terminal.rows && !rows.empty()) {
            rows.back() = note_row(picture.note, terminal.rows - 1, terminal.columns, colours_);
            result.note_told = true;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i >= shown_rows_.size() || rows[i] != shown_rows_[i]) {
                result.bytes += rows[i];
            }
        }
        shown_rows_ = std::move(rows);
        redraw_ = false;
        return result;
    }

    void redraw() override { redraw_ = true; }
    // The alternate screen entered anew is blank: every row is written, with no clear first.
    void forget() override { redraw_ = true; }

  private:
    SymbolColours colours_;
    SymbolGlyphs glyphs_;
    bool cleared_ = false;                // the terminal's screen was cleared for the symbols
    bool redraw_ = true;                  // every row is written at the next update
    std::vector<std::string> shown_rows_; // the rows shown last, each its bytes
};

} // namespace

std::unique_ptr<PictureProtocol> make_symbols_protocol(const TermChoice& choice) {
    return std::make_unique<SymbolsProtocol>(choice);
}
