/*
 * Resets the shared record by assigning a fresh one, so the defaults live only in ViewerState.
 */
#include "viewer/state.h"

ViewerState viewer;

void reset_viewer_state() {
    viewer = ViewerState{};
}
