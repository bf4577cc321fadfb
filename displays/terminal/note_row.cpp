/*
 * Builds the bytes for one whole terminal row: cursor and colours, the text cut to fit with
 * control bytes replaced, then an erase to the end.
 */
#include "displays/terminal/note_row.h"

std::string note_row(std::string_view text, int row, int columns, SymbolColours colours) {
    if (columns <= 0 || row < 0) {
        return std::string();
    }
    std::string out = "\x1b[" + std::to_string(row + 1) + ";1H";
    out += colours == SymbolColours::true_colour ? "\x1b[0;38;2;170;170;170;48;2;0;0;0m"
                                                 : "\x1b[0;38;5;249;48;5;16m";
    int cells = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The length of the character starting at i: continuation bytes go with their lead.
        std::size_t length = 1;
        // A lead byte takes its continuation bytes along, so "é" (C3 A9) has length 2 but fills
        // one cell; a stray continuation byte stands alone.
        while (lead >= 0xC0U && i + length < text.size() &&
               (static_cast<unsigned char>(text[i + length]) & 0xC0U) == 0x80U) {
            ++length;
        }
        if (cells + 1 > columns - 1) {
            break;
        }
        if (lead < 0x20U || lead == 0x7FU) {
            out += '?';
        } else {
            out.append(text.substr(i, length));
        }
        ++cells;
        i += length;
    }
    // Erased before the reset, while the black background is still set.
    out += "\x1b[K\x1b[0m";
    return out;
}
