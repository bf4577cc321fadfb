// The key values the page hands the web display (page/page.js makes the same values): a
// character as its Unicode code point (Enter 13, Backspace 8, Tab 9 and Esc 27 among them),
// an extended key as WEB_SCAN_BASE plus its PC scan code, and WEB_FILES_HANDED_IN when a file
// was handed in while the browsing loop waited.
#pragma once

constexpr int WEB_SCAN_BASE = 0x110000; // just above the last Unicode code point
constexpr int WEB_FILES_HANDED_IN = -3;
