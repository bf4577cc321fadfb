// The web display's operations, as screen/display.h describes them, shared by its files and
// gathered in web_entry.cpp.
#pragma once

#include <cstddef>
#include <string>

namespace web_ops {
bool start(std::string* why);
void terminal_write(const char* text, std::size_t length);
void open_display(int width, int height);
void close_display();
void present();
void set_title(const char* text);
int read_key();
int read_key_or_change(int& changes);
} // namespace web_ops
