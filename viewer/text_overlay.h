// The viewer's screens over the picture: the two status lines, the help screen and the
// prompt that opens another archive.
#pragma once

#include <string>

// Wipes columns 0-38 of rows 23 and 24.
void clear_status();
// Rows 23 and 24: shape, last shape, rotation; frame, box and palette. Nothing when the
// status lines are off.
void show_status();
// The 14 help lines at the top; waits for a key, then wipes them.
void show_help();
// Asks for an archive path and switches to it; a path that can't be opened is reported on
// row 24 and changes nothing.
void prompt_load_file();
// What the load prompt does with the path it read (UTF-8): opens it and switches to it,
// asking for a shape number in it; a path that can't be opened is reported on row 24 as
// "Couldn't load" and shown (code page 437 text), and changes nothing.
void load_archive(const std::string& path, const char* shown);
