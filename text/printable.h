// Text from outside the program (file names, paths, typed lines, environment values, messages
// of libraries about such input) made safe to print on a terminal, which would otherwise obey
// the control characters in it: an escape sequence in a file name can retitle the window,
// write the clipboard or clear the screen.
#pragma once

#include <string>
#include <string_view>

// The text with every byte that a terminal could take as a control written as "\xNN" (two
// lower-case hex digits): the C0 controls 0x00-0x1F (newline and tab too), DEL, the C1
// controls U+0080-U+009F written in UTF-8, and every byte that is not part of a well-formed
// UTF-8 sequence (a legacy 8-bit terminal reads 0x9B as CSI). Every other character, ASCII
// or UTF-8, is kept as it is. Never fails; the result is at most four times as long.
std::string printable(std::string_view text);

// The same for a message of several lines: each line made printable, the newlines between them
// kept as line breaks (a newline can't start an escape sequence). Never fails.
std::string printable_lines(std::string_view text);
