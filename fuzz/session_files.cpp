// The session harness's files and the changes made to them between keys.
#include "fuzz/session_files.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "displays/memory/memory_display.h"
#include "formats/flx.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/session_script.h"
#include "screen/file_watch.h"
#include "viewer/live_reload.h"
#include "viewer/state.h"
#include "writer/flx_writer.h"

namespace session_fuzz {

using namespace fuzz_input;

// Another good archive of 40 tile shapes: a different count from most fuzzed ones.
std::vector<std::uint8_t> other_archive() {
    std::vector<std::vector<std::uint8_t>> entries;
    for (int k = 0; k < 40; ++k) {
        std::vector<std::uint8_t> tile(64);
        for (std::size_t i = 0; i < tile.size(); ++i) {
            tile[i] = static_cast<std::uint8_t>(k + i);
        }
        entries.push_back(tile);
    }
    return flx_build(entries);
}

// The memory files filled and linked, the subdirectory made.
Files::Files() {
    memory_file_set(good_main, main.data(), main.size());
    memory_file_set(good_intro, intro.data(), intro.size());
    memory_file_set(other, other_bytes.data(), other_bytes.size());
    link_archives();
    private_mkdir("adir");
    // The scripted changes are complete when the viewer looks: nothing to wait for.
    screen_watch_set_debounce_ms(0);
}

// Links the archive's names to the input's archive.
void Files::link_archives() {
    private_link("shapes.vga", archive);
    private_link("half.vga", half);
    private_link(EXACT_79, archive);
    private_link(UNICODE_NAME, archive);
    archive_linked = true;
}

// Puts back what the last run's changes moved, and "shapes.vga" unless has_archive.
void Files::prepare(bool has_archive) {
    if (changed) {
        link_archives();
        main_state = 0xFF;
        intro_state = 0xFF;
        changed = false;
    }
    if (has_archive != archive_linked) {
        if (has_archive) {
            private_link("shapes.vga", archive);
        } else {
            private_unlink("shapes.vga");
        }
        archive_linked = has_archive;
    }
}

// Points a palette file at the good file, at the archive's bytes, or at nothing; the link
// is only changed when the choice differs from the previous input's.
void Files::set_palette(const char* name, std::uint8_t choice, std::uint8_t& state,
                        const MemoryFile& good) {
    choice = choice % 3U;
    if (choice == state) {
        return;
    }
    state = choice;
    if (choice == PALETTE_GOOD) {
        private_link(name, good);
    } else if (choice == PALETTE_FUZZED) {
        private_link(name, archive);
    } else {
        private_unlink(name);
    }
}

// The files of the process, made at the first call.
Files& files() {
    static Files instance;
    return instance;
}

// Set by push_file_change, cleared by the harness before each script.
bool script_changes_files = false;

namespace {

// --- files changed between keys ------------------------------------------------------------------
// What the harness knows of the files the viewer watches in this run, and what the viewer must
// show after the watch has reported a change.
struct LiveModel {
    ByteView archive;                                     // this input's archive
    std::map<std::string, std::optional<ByteView>> names; // archive names changed in this run
    std::optional<ByteView> main;                         // what "palettes.flx" holds
    std::optional<ByteView> intro;                        // what "intropal.dat" holds
    // Changes whose events wait in the watch's queue (made in a wait that doesn't watch).
    std::string archive_pending; // the archive name changed, empty when none
    bool main_pending = false;
    bool intro_pending = false;
    // The viewer after the last change, as the next key wait finds it.
    std::int16_t shape = 0;
    std::int16_t last_shape = 0;
    std::int32_t palette_count = 0;
    const ArchiveFile* file = nullptr;
    bool reported = false;
};

LiveModel live;

// What a palette file of that state holds: the good file's bytes, the archive's, or nothing.
std::optional<ByteView> palette_bytes(std::uint8_t state, const std::vector<std::uint8_t>& good) {
    if (state == PALETTE_MISSING) {
        return std::nullopt;
    }
    if (state == PALETTE_FUZZED) {
        return live.archive;
    }
    return ByteView{good.data(), good.size()};
}

// The palette count a palette file's bytes say.
std::int32_t count_of(const ByteView& bytes) {
    return static_cast<std::int32_t>(bytes.u32(FLX_COUNT_POSITION));
}

// What an archive name of the harness holds now; nullopt for a name that isn't the harness's.
std::optional<std::optional<ByteView>> archive_name_bytes(const std::string& name) {
    if (const auto it = live.names.find(name); it != live.names.end()) {
        return it->second;
    }
    const ByteView half{live.archive.data, live.archive.size / 2};
    if (name == "half.vga") {
        return std::optional<ByteView>(half);
    }
    if (name == "shapes.vga") {
        return files().archive_linked ? std::optional<ByteView>(live.archive) : std::nullopt;
    }
    if (name == EXACT_79 || name == UNICODE_NAME) {
        return std::optional<ByteView>(live.archive);
    }
    return std::nullopt;
}

// Changes the archive's name the viewer watches: replaced by half the archive or by another
// archive, removed, or back.
void change_archive(SessionChange kind, const std::string& archive_name) {
    Files& f = files();
    // Only a name of the harness's own is changed: a typed path may name any file.
    if (archive_name_bytes(archive_name).has_value()) {
        const ByteView half{live.archive.data, live.archive.size / 2};
        if (kind == C_ARCHIVE_HALF) {
            private_link(archive_name, f.half);
            live.names[archive_name] = half;
        } else if (kind == C_ARCHIVE_OTHER) {
            private_link(archive_name, f.other);
            live.names[archive_name] = ByteView{f.other_bytes.data(), f.other_bytes.size()};
        } else if (kind == C_ARCHIVE_REMOVED) {
            if ((*archive_name_bytes(archive_name)).has_value()) {
                private_unlink(archive_name);
                live.names[archive_name] = std::nullopt;
                live.archive_pending = archive_name;
            }
        } else {
            private_link(archive_name, f.archive);
            live.names[archive_name] = live.archive;
        }
        if (kind != C_ARCHIVE_REMOVED) {
            live.archive_pending = archive_name;
        }
    }
}

// Replaces or removes a palette file.
void change_palette_file(SessionChange kind) {
    Files& f = files();
    const bool main = kind <= C_MAIN_REMOVED;
    const auto state = static_cast<std::uint8_t>(kind - (main ? C_MAIN_GOOD : C_INTRO_GOOD));
    const char* name = main ? "palettes.flx" : "intropal.dat";
    std::uint8_t& now = main ? f.main_state : f.intro_state;
    const bool was_there = now != PALETTE_MISSING;
    // A file removed when it isn't there makes no event.
    if (state != PALETTE_MISSING || was_there) {
        now = 0xFF; // forces the link to be made again even when it is the same
        f.set_palette(name, state, now, main ? f.good_main : f.good_intro);
        (main ? live.main : live.intro) = palette_bytes(state, main ? f.main : f.intro);
        (main ? live.main_pending : live.intro_pending) = true;
    }
}

// When the change ran in the browsing loop's wait: the watch reports every change queued so
// far whose file the viewer watches, and the viewer reloads the archive if it can be opened and
// the palette in use if its file is there, then wraps the shape.
void expect_report(const std::string& archive_name) {
    const bool archive_due = !live.archive_pending.empty() && live.archive_pending == archive_name;
    const bool palette_main = viewer.palette_source == PaletteSource::main;
    const bool palette_due = palette_main ? live.main_pending : live.intro_pending;
    live.reported =
        screen_watch_fd() >= 0 && (archive_due || live.main_pending || live.intro_pending);
    if (live.reported) {
        if (archive_due) {
            if (const std::optional<ByteView> now = *archive_name_bytes(archive_name)) {
                live.last_shape = flx_last_entry_of(count_of(*now));
                live.file = nullptr; // a file opened anew
                live.shape = std::min(live.shape, live.last_shape);
            }
        }
        if (live.shape < 0) {
            live.shape = live.last_shape;
        }
        if (live.shape > live.last_shape) {
            live.shape = 0;
        }
        const std::optional<ByteView>& in_use = palette_main ? live.main : live.intro;
        if (palette_due && in_use.has_value()) {
            live.palette_count = count_of(*in_use);
        }
    }
}

// Makes the change, then works out what the viewer must show before its next key: as it was,
// unless the change runs in the browsing loop's wait and the watch reports (expect_report).
void change_files(std::uint8_t what) {
    Files& f = files();
    f.changed = true;
    const char* watched = screen_watch_path(WATCH_ARCHIVE);
    const std::string archive_name = watched != nullptr ? watched : "";
    const auto kind = static_cast<SessionChange>(what % C_CHANGE_COUNT);
    if (kind <= C_ARCHIVE_BACK) {
        change_archive(kind, archive_name);
    } else {
        change_palette_file(kind);
    }

    live.shape = viewer.shape;
    live.last_shape = viewer.last_shape;
    live.palette_count = viewer.palette_count;
    live.file = viewer.shape_file.get();
    live.reported = false;
    if (!memory_change_is_watched()) {
        return; // a prompt's wait: the events stay queued for a later report
    }
    expect_report(archive_name);
    // The drain that made the report, or found none, read every queued event.
    live.archive_pending.clear();
    live.main_pending = false;
    live.intro_pending = false;
}

// At the key wait after the change (the report, if any, has been acted on by then).
void check_after_change() {
    FUZZ_CHECK(viewer.shape == live.shape);
    FUZZ_CHECK(viewer.last_shape == live.last_shape);
    FUZZ_CHECK(viewer.palette_count == live.palette_count);
    if (live.file != nullptr || !live.reported) {
        FUZZ_CHECK(viewer.shape_file.get() == live.file);
    } else {
        FUZZ_CHECK(viewer.shape_file != nullptr);
    }
}

} // namespace

// A fresh model of this run's files: nothing changed yet.
void start_live_model(const ByteView& archive) {
    const Files& f = files();
    live = LiveModel{};
    live.archive = archive;
    live.main = palette_bytes(f.main_state, f.main);
    live.intro = palette_bytes(f.intro_state, f.intro);
}

// The change and its check, each run by the memory display between two keys.
void push_file_change(std::uint8_t what) {
    script_changes_files = true;
    memory_push_file_change([what] { change_files(what); });
    memory_push_file_change(check_after_change);
}

} // namespace session_fuzz
