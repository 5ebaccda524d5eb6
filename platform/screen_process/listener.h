// The socket's side of the screen: a thread that accepts the programs of
// the session, reads their messages and watches the session's first
// process, waking the main thread with SDL events.
#pragma once

#include <cstdint>

namespace screen_process {

// Starts accepting: every connection gets msg_ready first.
void start_listener(int listen_fd, int watch_fd, std::uint32_t message_event);
// msg_wake to every program connected.
void wake_all();
// No window: the first connection gets msg_failed, then the process ends.
void refuse_first(int listen_fd, int watch_fd);

} // namespace screen_process
