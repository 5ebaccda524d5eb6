// The socket's side of the screen: a thread that accepts the programs of
// the session, reads their messages and watches the session's first
// process, waking the main thread with SDL events.
#pragma once

#include <cstdint>
#include <string>

namespace screen_process {

// Starts accepting: every connection gets msg_ready first.
void start_listener(int listen_fd, int watch_fd, std::uint32_t message_event);
// msg_wake to every program connected.
void wake_all();
// The activation token of the last raise asked for ("" for none), once.
std::string take_raise_token();
// No window: the first connection gets msg_failed, then the process ends.
void refuse_first(int listen_fd, int watch_fd);

} // namespace screen_process
