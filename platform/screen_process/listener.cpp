/*
 * Serves the session's socket from one detached thread. Each round polls the watched descriptor,
 * the listening socket and the clients, turns the bytes read into SDL events for the main thread,
 * and drops clients that have gone. The client list and the last raise token are shared under
 * clients_lock, since wake_all and take_raise_token are called from outside that thread.
 * refuse_first does its own polling and is used instead of the thread when there is no window.
 */
#include "platform/screen_process/listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <SDL2/SDL_events.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/display/screen_protocol.h"
#include "platform/screen_process/screen_state.h"

namespace screen_process {

namespace {

struct Client {
    int fd;
    bool raising = false; // after msg_raise: the token's bytes until a newline
    std::string token;
};

std::mutex clients_lock;
std::vector<Client> clients; // guarded by clients_lock
std::string raise_token;     // guarded by clients_lock: the last raise's

void send_byte(int fd, char byte) {
    // A full socket already holds a wake-up; a closed one is read as gone.
    [[maybe_unused]] ssize_t sent = ::send(fd, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
}

void post(std::uint32_t event_type, Message message) {
    SDL_Event event{};
    event.type = event_type;
    event.user.code = static_cast<Sint32>(message);
    SDL_PushEvent(&event);
}

int accept_one(int listen_fd) {
    // accept4 does not pass on the listening socket's own flags, so non-blocking is asked for
    // again: a read must not stall the thread that serves every client.
    return ::accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

void accept_client(int listen_fd) {
    int fd = accept_one(listen_fd);
    if (fd < 0) return;
    // Sent before the client joins the list, so a wake_all running meanwhile cannot put msg_wake
    // ahead of msg_ready.
    send_byte(fd, screen::msg_ready);
    std::lock_guard<std::mutex> hold(clients_lock);
    clients.push_back(Client{fd, false, {}});
}

void drop_client(int fd) {
    // The lock covers the close too: otherwise wake_all could send to a descriptor already closed
    // or given to something else.
    std::lock_guard<std::mutex> hold(clients_lock);
    std::erase_if(clients, [fd](const Client& client) { return client.fd == fd; });
    ::close(fd);
}

// A raise's token byte; true when the token is whole.
bool take_token_byte(Client& client, char byte) {
    if (byte == '\n') {
        client.raising = false;
        std::lock_guard<std::mutex> hold(clients_lock);
        // An overlong token is dropped whole, not cut; the raise itself still counts.
        raise_token = client.token.size() <= screen::longest_token ? client.token : "";
        return true;
    }
    client.token.push_back(byte);
    return false;
}

// The client's messages; false when it has gone.
bool read_client(Client& client, std::uint32_t event_type) {
    char bytes[64];
    ssize_t got = ::read(client.fd, bytes, sizeof bytes);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return false;
    // Repeats within one read collapse: three msg_drawn bytes post a single event.
    bool drawn = false, end = false, room = false, raise = false, layout = false;
    for (ssize_t i = 0; i < got; ++i) {
        // Token bytes are not looked up as messages. The flag lives in the client, so a token
        // split over two reads carries on where it stopped.
        if (client.raising) {
            raise |= take_token_byte(client, bytes[i]);
            continue;
        }
        drawn |= bytes[i] == screen::msg_drawn;
        end |= bytes[i] == screen::msg_end;
        room |= bytes[i] == screen::msg_room;
        layout |= bytes[i] == screen::msg_read_layout;
        if (bytes[i] == screen::msg_raise) {
            client.raising = true;
            client.token.clear();
        }
    }
    // Events go out in this fixed order, not in the order the bytes came, so drawn is posted ahead
    // of end.
    if (drawn) post(event_type, Message::drawn);
    if (room) post(event_type, Message::room);
    if (end) post(event_type, Message::end);
    if (raise) post(event_type, Message::raise);
    if (layout) post(event_type, Message::read_layout);
    return true;
}

// listen_loop relies on the order: watched descriptor at 0, listening socket at 1, clients from 2.
std::vector<pollfd> poll_set(int listen_fd, int watch_fd) {
    std::vector<pollfd> set{{watch_fd, POLLIN, 0}, {listen_fd, POLLIN, 0}};
    std::lock_guard<std::mutex> hold(clients_lock);
    for (const Client& client : clients) set.push_back({client.fd, POLLIN, 0});
    return set;
}

// Only this thread adds or drops clients: the record stays while it is read.
Client& client_of(int fd) {
    std::lock_guard<std::mutex> hold(clients_lock);
    return *std::find_if(clients.begin(), clients.end(),
                         [fd](const Client& client) { return client.fd == fd; });
}

[[noreturn]] void listen_loop(int listen_fd, int watch_fd, std::uint32_t event_type) {
    for (;;) {
        std::vector<pollfd> set = poll_set(listen_fd, watch_fd);
        if (::poll(set.data(), set.size(), -1) < 0) continue;
        // The session's first process is gone: so is its screen, at once.
        if (set[0].revents) ::_exit(0);
        // Accepting comes before any drop of this round, so a new client cannot reuse a number
        // still in set; it is polled from the next round.
        if (set[1].revents & POLLIN) accept_client(listen_fd);
        for (std::size_t i = 2; i < set.size(); ++i)
            if (set[i].revents && !read_client(client_of(set[i].fd), event_type))
                drop_client(set[i].fd);
    }
}

} // namespace

void start_listener(int listen_fd, int watch_fd, std::uint32_t message_event) {
    std::thread(listen_loop, listen_fd, watch_fd, message_event).detach();
}

void wake_all() {
    std::lock_guard<std::mutex> hold(clients_lock);
    for (const Client& client : clients) send_byte(client.fd, screen::msg_wake);
}

std::string take_raise_token() {
    std::lock_guard<std::mutex> hold(clients_lock);
    // Emptied as it is taken, so an old token does not serve a later raise.
    return std::exchange(raise_token, "");
}

void refuse_first(int listen_fd, int watch_fd) {
    for (;;) {
        pollfd set[] = {{watch_fd, POLLIN, 0}, {listen_fd, POLLIN, 0}};
        if (::poll(set, 2, -1) < 0) continue;
        if (set[0].revents) return;
        int fd = accept_one(listen_fd);
        if (fd < 0) continue;
        send_byte(fd, screen::msg_failed);
        ::close(fd);
        return;
    }
}

} // namespace screen_process
