// The terminal's row below the picture that tells a message the screen lost (the palette
// loader's under the shape prompt): its bytes, and whether a picture leaves room for it.
#pragma once

#include <string>
#include <string_view>

#include "displays/terminal/symbols.h"

// The bytes that draw terminal row `row` (0 first) whole: the cursor placed at its start,
// text in light grey on black, cut to columns - 1 characters (the last cell stays free, so
// that nothing wraps or scrolls), the rest of the row erased in black. Bytes of text below
// 0x20 and DEL become '?' (the text can't move the cursor or start a sequence); a UTF-8
// sequence is never cut in two. Empty text gives a black row; columns of 0 or less nothing.
std::string note_row(std::string_view text, int row, int columns, SymbolColours colours);
