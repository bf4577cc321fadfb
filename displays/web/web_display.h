// The web display's operations, as screen/display.h describes them, shared by its files and
// gathered in web_entry.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "screen/display.h"

namespace web {
bool start(const DisplaySettings& settings, std::string* why);
void terminal_write(const char* text, std::size_t length);
void open(int width, int height);
void close();
bool present(const DisplayFrame& frame);
void set_title(const char* text);
DisplayEvent wait(const DisplayWatch& watch);
// Forgets the files the page handed in that no wait told of yet (web_input.cpp).
void forget_handed_in();
} // namespace web
