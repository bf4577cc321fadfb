// Start-up, the command line and shutdown.
#include <cstring>

#include "formats/archive_file.h"
#include "screen/dropped_files.h"
#include "screen/file_watch.h"
#include "screen/platform.h"
#include "screen/settings.h"
#include "screen/video_mode.h"
#include "viewer/live_reload.h"
#include "viewer/motion.h"
#include "viewer/palette.h"
#include "viewer/program_options.h"
#include "viewer/prompts.h"
#include "viewer/state.h"
#include "viewer/viewer.h"
#include "viewer/window_title.h"

#ifndef MORVEL_AUTHOR
// This and the address below are joined to the banner's text, so a build that sets them must give
// string literals.
#define MORVEL_AUTHOR "the morvel developers"
#endif
#ifndef MORVEL_EMAIL
#define MORVEL_EMAIL "morvel@example.org"
#endif

namespace {

constexpr const char* DEFAULT_ARCHIVE = "shapes.vga";

// Read by run_viewer before it sets a mode, and put back by quit_viewer.
std::uint8_t saved_mode = MODE_TEXT;

// With exit, status already holds the value run_viewer returns.
enum class Outcome { go, exit };

// Makes file (opened from path) the shape archive, closing the one it replaces.
void use_archive(ArchiveFile* file, const char* path) {
    // The archive is put in place before the watch starts, because the palette paths to watch may
    // lie in the folder of viewer.shape_file.
    viewer.shape_file.reset(file);
    watch_viewer_files(path);
}

// "-f PATH": the named archive, or "shapes.vga" when it can't be opened. Returns Exit (with
// status set) when neither opens.
Outcome open_named_archive(const char* path, int& status) {
    ArchiveFile* file = archive_open(path);
    if (file == nullptr) {
        console_write("Couldn't open specified file.\nTrying shapes.vga...");
        // From here path names the file really opened, so the watch follows shapes.vga and not the
        // name that failed.
        path = DEFAULT_ARCHIVE;
        file = archive_open(DEFAULT_ARCHIVE);
        if (file == nullptr) {
            console_write("Couldn't open shapes.vga file.\n");
            console_wait_key();
            // Also releases an archive that an earlier argument opened.
            status = quit_viewer(1);
            return Outcome::exit;
        }
    }
    use_archive(file, path);
    return Outcome::go;
}

// Reads the arguments left to right. Returns Exit with status set when the run ends here.
Outcome read_command_line(int argc, char** argv, bool& svga, int& status) {
    // Arguments take effect as they are met: with "-f a.vga -f b.vga" both are opened, and the
    // second replaces the first.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "-svga") == 0) {
            // Too little memory isn't an error: svga stays false and the run goes on in 320x200
            // after a key.
            if (gfx_video_memory() >= 512) {
                svga = true;
            } else {
                console_write("Less than 512K VGA memory detected. Using 320x200\n ");
                console_write("Press a key to continue...\n");
                console_wait_key();
            }
        }
        if (std::strcmp(argument, "-?") == 0 || std::strcmp(argument, "/?") == 0) {
            print_banner();
            console_write("\n");
            print_usage();
            console_write("\n");
            // quit_viewer isn't called, as no graphics mode has been set yet; run_viewer releases
            // what was opened.
            status = 0;
            return Outcome::exit;
        }
        // A "-f" with nothing after it falls to the last test, which refuses a leading "-", so it
        // is ignored.
        if (std::strcmp(argument, "-f") == 0 && i + 1 < argc) {
            ++i;
            if (open_named_archive(argv[i], status) == Outcome::exit) {
                return Outcome::exit;
            }
        } else if (names_archive_file(argument) &&
                   open_named_archive(argument, status) == Outcome::exit) {
            return Outcome::exit;
        }
    }
    return Outcome::go;
}

} // namespace

void print_banner() {
    console_write("Varkand 7.x Shapes Viewer ver 1.00 \xE1\n");
    console_write("By " MORVEL_AUTHOR "\n\n");
    console_write("Email bug reports to me at " MORVEL_EMAIL ", Subject: morvel\n");
}

void print_usage() {
    console_write("Usage: morvel [-svga] [-f filename.vga]\n\n");
    console_write("-svga             display bitmaps in 640x480 256 colors.\n");
    console_write("-f filename.vga   load bitmaps from filename.vga\n");
}

int quit_viewer(int status) {
    viewer.shape_file.reset();
    viewer.candidate_file.reset();
    // motion_stop wouldn't do here: it draws the frame again, and the archive has just been
    // released. This call clears the motion and stops its timer without drawing.
    motion_reset();
    screen_watch_stop();
    viewer.draw_buffer.release();
    bios_set_mode(saved_mode);
    // Printed after the mode is restored, so the banner stands on the screen the user returns to.
    print_banner();
    return status;
}

int run_viewer(int argc, char** argv) {
    settings_read_environment();
    // This and the resets after it clear state that outlives a call, so a second run in the same
    // process starts as the first did.
    reset_viewer_state();
    motion_reset();
    reset_title();
    forget_palette_files();
    screen_drops_clear();
    screen_watch_stop();
    video_mode_reset();
    // Has to come before the graphics modes are set and before quit_viewer can run, or the wrong
    // mode would be restored.
    saved_mode = bios_get_mode();
    // The options every Linux program answers, without a display, before anything else.
    if (const ProgramOption option = find_program_option(argc, argv);
        option != ProgramOption::none) {
        option == ProgramOption::help ? print_program_help() : print_program_version();
        return 0;
    }
    // Nothing has been opened and no mode set by now, so a plain return is enough.
    if (gfx_detect() == 0) {
        console_write("Couldn't detect a VGA card. This program requires a VGA card.\n");
        return 1;
    }
    bool svga = false;
    int status = 0;
    if (read_command_line(argc, argv, svga, status) == Outcome::exit) {
        // A "-?" may follow an earlier "-f": its archive and its watch are not needed any more.
        viewer.shape_file.reset();
        screen_watch_stop();
        return status;
    }
    // Still null when no argument named an archive; a named one that failed has already been
    // replaced by shapes.vga or has ended the run.
    if (viewer.shape_file == nullptr) {
        viewer.shape_file.reset(archive_open(DEFAULT_ARCHIVE));
        if (viewer.shape_file == nullptr) {
            console_write("Couldn't open shapes.vga file.\n");
            console_wait_key();
            return quit_viewer(1);
        }
        watch_viewer_files(DEFAULT_ARCHIVE);
    }
    // The mode changes after an archive is open, so the messages about arguments and archives
    // appear on the screen the program was started from.
    if (svga) {
        gfx_set_640x480();
    } else {
        gfx_set_320x200();
    }
    // Palette 0 of the main file agrees with the palette_index and palette_source that the reset
    // left. The result isn't used: without the file the viewer still runs, with the message
    // written at the cursor.
    load_main_palette(0);
    // Sets viewer.last_shape for the archive, which draw_shape checks the shape against, so it has
    // to come before the browsing loop.
    choose_shape();
    browse_loop();
    return quit_viewer(0);
}
