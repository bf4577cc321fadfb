// The viewer's two prompts over the picture: the shape prompt (a shape number, asked at
// start-up, by "G" and after a new archive is opened) and the load prompt (the path of another
// archive, asked by "L").
#pragma once

#include <cstdint>
#include <string>

// Asks for a shape number on rows 0 and 1 and returns it as a signed 16-bit value; a line
// with no number gives 0.
std::int16_t prompt_shape_number();
// Asks for a shape number and fits it to the open archive: sets viewer.last_shape, and lowers
// a number above it to it.
void choose_shape();
// The value a line starts with, read as "%d" reads it: blanks skipped, an optional sign,
// digits up to the first other character (0 when there are none; saturated when too long).
std::int32_t parse_decimal(const char* text);

// Asks for an archive path and switches to it; a path that can't be opened is reported on
// row 24 and changes nothing.
void prompt_load_file();
// What the load prompt does with the path it read (UTF-8): opens it and switches to it,
// asking for a shape number in it; a path that can't be opened is reported on row 24 as
// "Couldn't load" and shown (code page 437 text), and changes nothing.
void load_archive(const std::string& path, const char* shown);
