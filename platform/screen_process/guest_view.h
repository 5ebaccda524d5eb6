// A DOS program's picture on the session's window: the guest picture file
// of the run in Shared::guest_run, shown in place of the page or the cells
// once a frame is published (its keys and mouse: guest_input.h).
#pragma once

#include <optional>

#include "platform/screen_process/screen_state.h"

namespace screen_process {

// Maps the run's file when guest_run names a new run, unmaps the last one
// (letting go of its keys); a file that does not map leaves our picture.
void follow_guest_run(State& screen);
// A frame of the run's picture is published: it is what the window shows.
bool guest_on_view(const State& screen);
// The picture on view has a frame the window does not show yet.
bool guest_pending(const State& screen);
// Converts what changed in the picture (all of it at the run's first frame
// or a new format or palette) into GuestView::converted: nothing when the
// copy was torn by a frame being written, else whether the frame is a new one.
std::optional<bool> copy_guest(State& screen);
// The picture's texture at the converted picture's size, made again when
// that changes: true when it was made afresh (its pixels are not set yet).
bool fit_guest_texture(State& screen);
// The shape the picture is shown at: the session's 4:3, or its own.
Size guest_shape(const State& screen);

} // namespace screen_process
