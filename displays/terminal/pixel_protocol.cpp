/*
 * Turns each picture into the bytes a pixel terminal needs, or hands it to the symbols object
 * while even scale 1 doesn't fit. update picks the scale, handles a change between the two modes,
 * then writes the picture and after it the note. A pending redraw_ is seen by both of these and
 * dropped only at the end, so the clear and the note agree. Copies of the last pixels and note
 * tell what changed.
 */
#include "displays/terminal/pixel_protocol.h"

#include <algorithm>

#include "displays/terminal/note_row.h"

PixelProtocol::PixelProtocol(const TermChoice& choice)
    : choice_(choice), symbols_(make_symbols_protocol(choice)) {}

ProtocolUpdate PixelProtocol::update(const TermPicture& picture, const TermView& terminal) {
    ProtocolUpdate result;
    if (!protocol_can_show(picture, terminal)) {
        return result;
    }
    const int scale = fitting_scale(picture, terminal);
    if ((scale == 0) != in_symbols_) {
        // From pixels to symbols or back (a resize): everything is written afresh, and the
        // pictures go first. Symbols that come back later find pixels on the screen again:
        // a new object clears it first.
        in_symbols_ = scale == 0;
        redraw_ = true;
        // Pictures are removed only on the way into symbols; on the way back the symbols are text,
        // which the clear in picture_update wipes.
        const std::string removal = in_symbols_ ? pictures_removal() : std::string();
        if (!removal.empty()) {
            result.bytes += wrap_for_multiplexer(removal, choice_.wrap);
        }
        if (!in_symbols_) {
            symbols_ = make_symbols_protocol(choice_);
        }
    }
    if (in_symbols_) {
        ProtocolUpdate symbols = symbols_->update(picture, terminal);
        result.bytes += symbols.bytes;
        result.note_told = symbols.note_told;
    } else {
        // The note after the picture: the clear of a full redraw comes first.
        result.bytes += picture_update(picture.image, scale, terminal);
        result.bytes += note_update(picture.note, terminal, result.note_told);
    }
    redraw_ = false;
    return result;
}

// Passed on to the symbols object too, as either of the two may be what the screen shows.
void PixelProtocol::redraw() {
    redraw_ = true;
    symbols_->redraw();
}

void PixelProtocol::forget() {
    redraw_ = true;
    shown_.clear();
    shown_width_ = 0;
    shown_note_.clear();
    symbols_->forget();
}

int PixelProtocol::fitting_scale(const TermPicture& picture, const TermView& terminal) const {
    const TermImage& image = picture.image;
    const TermAnswers& answers = *terminal.answers;
    const auto fits = [&](int scale) {
        return pixel_picture_fits(image.width, image.height, scale, terminal.columns, terminal.rows,
                                  terminal.width_px, terminal.height_px, answers);
    };
    int scale =
        pixel_scale_for(image.width, image.height, terminal.columns, terminal.rows,
                        terminal.width_px, terminal.height_px, answers, picture.forced_scale);
    scale = within_limits(image, scale, terminal);
    // A forced scale comes here unmeasured. For a 320 x 200 picture in an 800 x 600 area, a forced
    // 4 (1280 x 800) and 3 (960 x 600) fail and 2 (640 x 400) stays.
    while (scale > 1 && !fits(scale)) {
        --scale;
    }
    return fits(scale) ? scale : 0;
}

std::string PixelProtocol::picture_update(const TermImage& image, int scale,
                                          const TermView& terminal) {
    if (!redraw_ && same_as_shown(image)) {
        return std::string();
    }
    std::string out;
    if (redraw_) {
        out += choice_.colours == SymbolColours::true_colour ? "\x1b[0;48;2;0;0;0m\x1b[2J\x1b[0m"
                                                             : "\x1b[0;48;5;16m\x1b[2J\x1b[0m";
    }
    // encode draws at the cursor's cell, so the cursor goes to the top left first.
    out += "\x1b[H";
    std::string bytes;
    encode(image, scale, terminal, bytes);
    out += wrap_for_multiplexer(bytes, choice_.wrap);
    keep_shown(image);
    return out;
}

std::string PixelProtocol::note_update(std::string_view note, const TermView& terminal,
                                       bool& told) {
    if (!pixel_area_known(terminal.columns, terminal.rows, terminal.width_px, terminal.height_px,
                          *terminal.answers)) {
        if (redraw_) {
            shown_note_.clear(); // the clear blanked the row: the note is owed once it can go
        }
        return std::string();
    }
    if (!redraw_ && note == shown_note_) {
        return std::string();
    }
    shown_note_ = note;
    // Without a clear, a note that became empty goes on to note_row, whose bytes blank the old
    // text; told is then false.
    if (note.empty() && redraw_) {
        return std::string(); // the clear left the row black
    }
    told = !note.empty();
    return note_row(note, terminal.rows - 1, terminal.columns, choice_.colours);
}

// Equal width and equal total size mean equal height, so the loop below stays inside shown_.
// Pixels between width and pitch are not compared.
bool PixelProtocol::same_as_shown(const TermImage& image) const {
    const auto width = static_cast<std::size_t>(image.width);
    if (image.width != shown_width_ || shown_.size() != width * image.height) {
        return false;
    }
    for (int y = 0; y < image.height; ++y) {
        const std::uint32_t* row = image.argb + static_cast<std::size_t>(y) * image.pitch;
        if (!std::equal(row, row + width,
                        shown_.begin() + static_cast<std::ptrdiff_t>(y * width))) {
            return false;
        }
    }
    return true;
}

// Packs the rows without the pitch's padding: at width 320, pixel (5, 2) lands at 2 * 320 + 5 =
// 645.
void PixelProtocol::keep_shown(const TermImage& image) {
    const auto width = static_cast<std::size_t>(image.width);
    shown_.resize(width * image.height);
    shown_width_ = image.width;
    for (int y = 0; y < image.height; ++y) {
        const std::uint32_t* row = image.argb + static_cast<std::size_t>(y) * image.pitch;
        std::copy(row, row + width, shown_.begin() + static_cast<std::ptrdiff_t>(y * width));
    }
}
