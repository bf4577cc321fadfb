/*
 * Builds the title afresh from the viewer state, the motion state and two remembered notes about
 * palette loading. The note functions only record what happened and keep the display's note in
 * step; the title itself changes when show_title is next called.
 */
#include "viewer/window_title.h"

#include <fmt/format.h>

#include "screen/platform.h"
#include "text/printable.h"
#include "viewer/motion.h"
#include "viewer/state.h"

namespace {

struct TitleNotes {
    bool palette_loaded = false;
    std::string palette_failure;
};

// Outlives a single run, so reset_title must clear it before the next one.
TitleNotes notes;

} // namespace

void note_palette_failure(const char* message) {
    // Constructing a std::string from null is undefined, hence the test.
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    // Kept as received; printable is applied at each use instead.
    notes.palette_failure = text;
    screen_set_note(printable(text).c_str());
}

void note_palette_loaded() {
    // Stays true after a later failure, so the title can then show both the palette and the
    // message.
    notes.palette_loaded = true;
    if (!notes.palette_failure.empty()) {
        notes.palette_failure.clear();
        screen_set_note("");
    }
}

std::string viewer_title() {
    std::string title = fmt::format("{}: shape {}/{}, frame {}/{}",
                                    printable(archive_name(viewer.shape_file.get())), viewer.shape,
                                    viewer.last_shape, viewer.frame, viewer.last_frame);
    if (notes.palette_loaded) {
        const char* file =
            viewer.palette_source == PaletteSource::main ? "palettes.flx" : "intropal.dat";
        title += fmt::format(", {} {}/{}", file, viewer.palette_index, viewer.palette_count);
    }
    if (motion_playing()) {
        title += fmt::format(", playing at {} frames a second", motion_frames_per_second());
    }
    if (!notes.palette_failure.empty()) {
        title += " - " + printable(notes.palette_failure);
    }
    return title + " - morvel";
}

void show_title() {
    // The temporary string lives until the call returns, so the pointer holds only that long.
    screen_set_title(viewer_title().c_str());
}

void reset_title() {
    notes = TitleNotes{};
    screen_set_note("");
}
