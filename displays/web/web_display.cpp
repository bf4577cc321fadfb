// The web display's system and video side: the screen drawn into the page's canvas, text mode
// written to the page's text area. The page's script (page/page.js) supplies the functions
// under Module.morvelPage that these calls reach.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "displays/web/web_display.h"
#include "text/cp437.h"

namespace {

// clang-format off
EM_JS(void, page_open_screen, (int width, int height), {
    Module.morvelPage.openScreen(width, height);
});
EM_JS(void, page_close_screen, (), {
    Module.morvelPage.closeScreen();
});
EM_JS(void, page_show, (const std::uint8_t* rgba, int width, int height), {
    Module.morvelPage.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, page_console_lines, (const char* utf8, int length), {
    Module.morvelPage.consoleLines(UTF8ToString(utf8, length));
});
EM_JS(void, page_write_text, (const char* utf8, int length), {
    Module.morvelPage.writeText(UTF8ToString(utf8, length));
});
EM_JS(void, page_set_title, (const char* utf8, int length), {
    Module.morvelPage.setTitle(UTF8ToString(utf8, length));
});
// clang-format on

bool canvas_open = false;
bool canvas_blank = false;       // the page's canvas was made anew: the next present fills it
std::string console_lines;       // the text on the screen as last handed to the page
std::vector<std::uint32_t> rgba; // the screen as the canvas takes it: R, G, B, A bytes
std::string title;               // the page's title as last handed to it

// The text written on the screen, row by row (a line each, empty rows too), handed to the page
// when it changed: the page reads the viewer's prompts, messages and status lines out loud.
void hand_console_lines(const DisplayFrame& frame) {
    std::string lines;
    for (int row = 0; row < frame.rows; ++row) {
        const std::string text = frame.row_text(row);
        lines += cp437_to_utf8(text.data(), text.size());
        lines += '\n';
    }
    if (lines != console_lines) {
        console_lines = lines;
        page_console_lines(lines.data(), static_cast<int>(lines.size()));
    }
}

} // namespace

// The page is the display: it is always there. A run starts with it: files handed in before
// are the run's own, never a change to tell of.
bool web::start(const DisplaySettings& /*settings*/, std::string* /*why*/) {
    forget_handed_in();
    return true;
}

// Text mode's output goes to the page's text area; the page keeps it for the end screen.
void web::terminal_write(const char* text, std::size_t length) {
    page_write_text(text, static_cast<int>(length));
}

void web::open(int width, int height) {
    canvas_open = true;
    canvas_blank = true;
    page_open_screen(width, height);
}

void web::close() {
    canvas_open = false;
    console_lines.clear();
    title.clear(); // the page puts its own title back
    page_close_screen();
}

// The page's title names what the screen shows, as a window's title does; handed to the page
// only when it changed. Null is taken as no change.
void web::set_title(const char* text) {
    if (text == nullptr || title == text) {
        return;
    }
    title = text;
    page_set_title(title.data(), static_cast<int>(title.size()));
}

// Converts the screen through its palette (text in its fixed colours) and hands the pixels to
// the canvas; nothing when nothing was written since the last present.
bool web::present(const DisplayFrame& frame) {
    if (!canvas_open || frame.width <= 0 || frame.height <= 0 ||
        (!frame.changed() && !canvas_blank)) {
        return false;
    }
    rgba.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    frame.to_argb(rgba.data(), frame.width, 1);
    for (std::uint32_t& pixel : rgba) {
        // 0xAARRGGBB to the bytes R, G, B, A of a little-endian word.
        pixel = (pixel & 0xFF00FF00U) | ((pixel >> 16U) & 0xFFU) | ((pixel & 0xFFU) << 16U);
    }
    page_show(reinterpret_cast<const std::uint8_t*>(rgba.data()), frame.width, frame.height);
    canvas_blank = false;
    hand_console_lines(frame);
    return true;
}
