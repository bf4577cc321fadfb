// morvel-memshot: runs the viewer in-process on the memory display with a key script and
// writes the screen it shows at the end, through its palette, as a binary PPM. The window
// tests compare a screenshot of the real window with it.
//
// Usage: morvel-memshot OUT.ppm "KEYS" [viewer arguments...]
// KEYS are key names as xdotool takes them, separated by spaces: Return, Escape, BackSpace,
// space, Tab, F1..F10, Home, End, Up, Down, Left, Right, Prior, Next, Insert, Delete, plus,
// minus, asterisk, slash, question, period, comma, underscore, colon, backslash, or one
// printable character. "files:DIR" is another program changing files at that point: every
// file of DIR is copied over the one of its name in the current folder (by a rename), and the
// viewer follows the change as a window's does. "tick" is one period of frames in motion
// passing there (the play key's step).
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "displays/memory/memory_display.h"
#include "framebuffer/framebuffer.h"
#include "viewer/viewer.h"

namespace {

// Console codes of one key name; empty when the name is unknown.
std::vector<int> codes_of(const std::string& name) {
    static const std::map<std::string, std::vector<int>> named = {
        {"Return", {13}},        {"KP_Enter", {13}},     {"Escape", {27}},
        {"BackSpace", {8}},      {"space", {32}},        {"Tab", {9}},
        {"plus", {'+'}},         {"minus", {'-'}},       {"asterisk", {'*'}},
        {"slash", {'/'}},        {"question", {'?'}},    {"period", {'.'}},
        {"comma", {','}},        {"underscore", {'_'}},  {"colon", {':'}},
        {"backslash", {'\\'}},   {"equal", {'='}},       {"bracketleft", {'['}},
        {"bracketright", {']'}}, {"Home", {0, 71}},      {"Up", {0, 72}},
        {"Prior", {0, 73}},      {"Page_Up", {0, 73}},   {"Left", {0, 75}},
        {"Right", {0, 77}},      {"End", {0, 79}},       {"Down", {0, 80}},
        {"Next", {0, 81}},       {"Page_Down", {0, 81}}, {"Insert", {0, 82}},
        {"Delete", {0, 83}},
    };
    const auto found = named.find(name);
    if (found != named.end()) {
        return found->second;
    }
    if (name.size() >= 2 && name[0] == 'F') {
        const int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 10) {
            return {0, 58 + n};
        }
    }
    if (name.size() == 1 && name[0] > 32 && name[0] < 127) {
        return {static_cast<unsigned char>(name[0])};
    }
    return {};
}

// The composed screen of a snapshot: text in its fixed colours, the rest through the DAC.
bool write_ppm(const char* path, const KeySnapshot& shot) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        return false;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", shot.width, shot.height);
    for (const std::uint32_t argb : snapshot_argb(shot)) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(argb >> 16U),
                                      static_cast<unsigned char>(argb >> 8U),
                                      static_cast<unsigned char>(argb)};
        std::fwrite(rgb, 1, 3, out);
    }
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: morvel-memshot OUT.ppm \"KEYS\" [viewer arguments...]\n");
        return 2;
    }
    memory_reset();
    memory_snapshot_pixels(true);
    std::istringstream names(argv[2]);
    std::string name;
    while (names >> name) {
        if (name.rfind("files:", 0) == 0) {
            const std::filesystem::path from = name.substr(6);
            memory_push_file_change([from] {
                for (const auto& item : std::filesystem::directory_iterator(from)) {
                    const std::filesystem::path to = item.path().filename();
                    const std::filesystem::path temp = to.string() + ".memshot-new";
                    std::filesystem::copy_file(item.path(), temp,
                                               std::filesystem::copy_options::overwrite_existing);
                    std::filesystem::rename(temp, to);
                }
            });
            continue;
        }
        if (name == "tick") {
            memory_push_tick();
            continue;
        }
        const std::vector<int> codes = codes_of(name);
        if (codes.empty()) {
            std::fprintf(stderr, "morvel-memshot: unknown key name %s\n", name.c_str());
            return 2;
        }
        memory_push_keys(codes);
    }
    std::vector<char*> viewer_argv{argv[0]};
    for (int i = 3; i < argc; ++i) {
        viewer_argv.push_back(argv[i]);
    }
    viewer_argv.push_back(nullptr);
    run_viewer(static_cast<int>(viewer_argv.size()) - 1, viewer_argv.data());
    // The last snapshot is the screen the viewer showed when the script had run out.
    const std::vector<KeySnapshot>& shots = memory_snapshots();
    if (shots.empty() || shots.back().pixels.empty()) {
        std::fprintf(stderr, "morvel-memshot: the viewer showed no graphics screen\n");
        return 1;
    }
    if (!write_ppm(argv[1], shots.back())) {
        std::fprintf(stderr, "morvel-memshot: can't write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
