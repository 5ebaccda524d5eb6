// The guest picture of one DOSBox run, as the process that started DOSBox
// sees it: made in the session folder, the events it sends, the picture it
// reads back for a snap.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/display/guest_picture.h"
#include "platform/headless/headless.h"

namespace dosbox {

struct Guest {
    guest_picture* picture = nullptr; // mapped; nullptr when there is none
    std::string path;
};

// Makes the file afresh (zeroed, its blocks given, magic and version last)
// and maps it; false with errno set when it cannot.
bool make_guest(Guest& guest, const std::string& session_dir);
// Unmaps and removes it.
void drop_guest(Guest& guest);
// A kept DOSBox's picture, mapped again; false when it is not there whole.
bool attach_guest(Guest& guest, const std::string& session_dir);
// Unmaps it and leaves the file for the kept DOSBox.
void release_guest(Guest& guest);
// While DOSBox is stopped: the state of a run begins again (no quit, nothing
// published, no event in the ring) under the run's new number, which tells
// the library to begin again too.
void begin_guest_run(Guest& guest, std::uint32_t run);

// The library preloaded into DOSBox has answered.
bool guest_answered(const Guest& guest);
// Frames published so far.
std::uint32_t guest_frames(const Guest& guest);
// Into the ring; false when it is full.
bool send_event(Guest& guest, const guest_event& event);
// Waits until the library has made room in a full ring, at most limit.
void wait_for_room(Guest& guest, std::chrono::milliseconds limit);
// DOSBox is handed a quit.
void ask_quit(Guest& guest);
// A whole frame of the picture (a byte a pixel with its palette at 8 bits,
// else RGB); false while a frame is being written.
bool read_picture(const Guest& guest, headless::Picture& out);

// The library beside the screen's program.
std::string guest_library();

} // namespace dosbox
