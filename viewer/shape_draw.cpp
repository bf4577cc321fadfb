/*
 * Draws the current frame and wipes the one on the screen. draw_shape fills a request from the
 * viewer's record, passes it to draw_shape_frame and stores the results back. erase_shape takes
 * its size from the box stored there, so the old frame has to be erased before the next draw
 * replaces that box, and at the origin it was drawn at.
 */
#include "viewer/shape_draw.h"

#include "drawing/shape_frame.h"
#include "framebuffer/framebuffer.h"
#include "screen/platform.h"
#include "viewer/state.h"
#include "viewer/text_overlay.h"

namespace {

// The corner plots before every draw and erase: colour 0 at (0, 0) and at the last pixel of
// the 640 x 480 screen, which in 320 x 200 lies outside the screen and is dropped.
constexpr int FAR_CORNER_X = FB_MAX_WIDTH - 1;
constexpr int FAR_CORNER_Y = FB_MAX_HEIGHT - 1;

void report_no_buffer() {
    move_cursor(0, 0);
    console_write("Couldn't allocate memory for compressed bitmap.\n");
    console_wait_key();
    move_cursor(0, 0);
    blank_line();
}

} // namespace

int draw_shape(int x0, int y0) {
    if (viewer.shape > viewer.last_shape) {
        return -1;
    }
    DrawRequest request;
    request.shape = viewer.shape;
    request.frame = viewer.frame;
    request.transposed = viewer.rotated;
    request.backdrop = viewer.backdrop_on;
    request.x0 = x0;
    request.y0 = y0;
    request.corner_x = FAR_CORNER_X;
    request.corner_y = FAR_CORNER_Y;
    const DrawResult result =
        draw_shape_frame(viewer.shape_file.get(), request, screen_canvas(), viewer.draw_buffer);
    // When no entry record was read, the offset and length of the earlier one stay.
    if (result.record_read) {
        viewer.entry_offset = result.record.offset;
        viewer.entry_length = result.record.length;
    }
    // The report doesn't end the draw: the results below are still stored and 0 is returned.
    if (result.status == DrawStatus::no_buffer) {
        report_no_buffer();
    }
    viewer.frame = result.frame;
    viewer.last_frame = result.last_frame;
    viewer.box_width = result.box_width;
    viewer.box_height = result.box_height;
    return 0;
}

void erase_shape(int x0, int y0) {
    gfx_plot(PIXEL_SET, 0, FAR_CORNER_X, FAR_CORNER_Y);
    gfx_plot(PIXEL_SET, 0, 0, 0);
    // Both corners are filled, so with x0 = 10 and box_width = 20 the wipe covers columns 10 to
    // 30, 21 in all.
    gfx_fill_box(PIXEL_SET, 0, x0, y0, x0 + viewer.box_width, y0 + viewer.box_height);
}
