// The run's wait. DOSBox is asked to quit (the quit flag and SIGTERM, which
// SDL also turns into a quit, so that DOSBox closes its files) and killed
// with its group 2 s later. Headless, the key script is typed as a patient
// user types, in real time from the moment the program's picture is on view.
#include "platform/dosbox/dosbox_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

#include "platform/base/fault.h"
#include "platform/console/terminal.h"
#include "platform/headless/headless.h"
#include "platform/keys/guest_keys.h"
#include "platform/link/keyboard.h"
#include "platform/link/screen_link.h"
#include "platform/session/machine.h"

namespace dosbox {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds quit_grace{2000};
constexpr milliseconds script_limit{10000};
constexpr milliseconds release_after{30};
constexpr milliseconds snap_settle{100};   // a snap shows what the item before it made
constexpr milliseconds snap_patience{300}; // an unchanging picture publishes no frame
constexpr milliseconds idle_poll{10};

struct Timed {
    Clock::time_point at;
    guest_event event;
};

// The script's state during the run.
struct Player {
    bool on_view = false;
    Clock::time_point last_done;      // the item before, or the moment the picture came
    std::vector<Timed> pending;       // releases still to send
    std::deque<guest_event> outgoing; // due, in order, waiting for room in the ring
    bool ended = false;
    Clock::time_point ended_at;
    bool held = false;        // an eject or insert waits for the run's end
    bool typed_ahead = false; // the keys typed while DOSBox started are passed on
    // A snap in progress: the frame count once it was due, and when.
    std::optional<std::uint32_t> snap_frames;
    Clock::time_point snap_since;
};

// A key's press now and its release later, or right after it (keys in a
// row: each let go of before the next, so the same key twice is two keys).
// Its modifier is pressed before it and let go of after it.
void type_key(Player& player, keymap::Key key, std::optional<Clock::time_point> release) {
    std::optional<guest_keys::Press> press = guest_keys::press_for(key);
    if (!press) return;
    std::uint16_t bits = guest_keys::modifier_bit(press->modifier);
    if (press->modifier)
        player.outgoing.push_back(guest_key_event(GUEST_KEY_DOWN, press->modifier, bits));
    player.outgoing.push_back(guest_key_event(GUEST_KEY_DOWN, press->key, bits));
    std::vector<guest_event> ups{guest_key_event(GUEST_KEY_UP, press->key, bits)};
    if (press->modifier) ups.push_back(guest_key_event(GUEST_KEY_UP, press->modifier, 0));
    for (const guest_event& up : ups) {
        if (release)
            player.pending.push_back({*release, up});
        else
            player.outgoing.push_back(up);
    }
}

// What is due goes into the ring as far as it has room.
void flush(Watch& watch, Player& player) {
    while (!player.outgoing.empty() && send_event(watch.guest, player.outgoing.front()))
        player.outgoing.pop_front();
}

// The keys before are all in the ring.
bool keys_gone(const Player& player) {
    return player.pending.empty() && player.outgoing.empty();
}

// A BIOS pair as the key of the table that gives it.
keymap::Key key_of(machine::BiosKey pair) {
    return {static_cast<std::uint8_t>(pair & 0xFF), static_cast<std::uint8_t>(pair >> 8), false};
}

void send_due_releases(Watch& watch, Player& player, Clock::time_point now) {
    std::erase_if(player.pending, [&](const Timed& timed) {
        if (timed.at > now) return false;
        player.outgoing.push_back(timed.event);
        return true;
    });
    flush(watch, player);
}

// True when the snap was written; false while it waits for its frame.
bool take_snap(Watch& watch, Player& player, const keyscript::Item& item, Clock::time_point now) {
    if (!player.snap_frames) {
        player.snap_frames = guest_frames(watch.guest);
        player.snap_since = now;
    }
    bool newer = guest_frames(watch.guest) > *player.snap_frames;
    if (!newer && now - player.snap_since < snap_patience) return false;
    headless::Picture picture;
    if (!read_picture(watch.guest, picture)) return false;
    player.snap_frames.reset();
    try {
        headless::write_picture(machine::config.snapdir + "/" + item.argument, picture);
    } catch (const fault::Fault& fault) {
        fault::stop({machine::config.keys, item.line, fault.message});
    }
    return true;
}

// Does the item if it is due; true when it is done.
bool play_item(Watch& watch, Player& player, const keyscript::Item& item, Clock::time_point now) {
    milliseconds wait{item.wait_ms > 0 ? item.wait_ms : 0};
    if (now < player.last_done + wait) return false;
    switch (item.kind) {
    case keyscript::Kind::key:
        if (!keys_gone(player)) return false;
        type_key(player, item.keys.front(), now + release_after);
        flush(watch, player);
        return true;
    case keyscript::Kind::typeahead:
        if (!keys_gone(player)) return false;
        for (const keymap::Key& key : item.keys) type_key(player, key, std::nullopt);
        flush(watch, player);
        return true;
    case keyscript::Kind::snap:
        if (now < player.last_done + std::max(wait, snap_settle)) return false;
        return take_snap(watch, player, item, now);
    case keyscript::Kind::capslock:
        if (!keys_gone(player)) return false;
        keyboard::set_caps_lock(!keyboard::caps_lock());
        player.outgoing.push_back(guest_key_event(GUEST_KEY_DOWN, guest_keys::caps_lock, 0));
        player.pending.push_back(
            {now + release_after, guest_key_event(GUEST_KEY_UP, guest_keys::caps_lock, 0)});
        flush(watch, player);
        return true;
    case keyscript::Kind::eject:
    case keyscript::Kind::insert: player.held = true; return false;
    }
    return false;
}

void play(Watch& watch, Player& player, Clock::time_point now) {
    if (!player.on_view) {
        if (guest_frames(watch.guest) == 0) return;
        player.on_view = true;
        player.last_done = now;
    }
    send_due_releases(watch, player, now);
    while (!player.ended && !player.held) {
        const keyscript::Item* item = headless::next_item();
        if (!item) {
            player.ended = true;
            player.ended_at = now;
            break;
        }
        if (!play_item(watch, player, *item, now)) break;
        headless::item_done();
        player.last_done = now;
    }
}

// The terminal's keys, each a press and a release, once the program's
// picture is there: DOSBox drops the keys it is given while it starts.
void pass_terminal_keys(Watch& watch, Player& player, Clock::time_point now) {
    if (guest_frames(watch.guest) == 0) return;
    while (std::optional<machine::BiosKey> pair = terminal::read_key(false))
        type_key(player, key_of(*pair), std::nullopt);
    send_due_releases(watch, player, now);
}

// Headless without a picture to type into, the script cannot reach the
// program: the limit counts from the start.
bool over_limit(const Watch& watch, const Player& player, Clock::time_point started,
                Clock::time_point now) {
    if (watch.keys != KeySource::script) return false;
    if (!watch.guest.picture) return now - started >= script_limit;
    if (!player.ended) return false;
    return now - std::max(started, player.ended_at) >= script_limit;
}

// Keys typed into the window while DOSBox started went into our buffer (the
// picture was not yet on view): they follow the ones the before program
// took, once the picture is there. They are characters, and a character's
// US key gives it only on DOSBox's US layout; on another they stay for the
// program that reads the buffer next.
void pass_typed_ahead(Watch& watch, Player& player, Clock::time_point now) {
    if (player.typed_ahead || guest_frames(watch.guest) == 0) return;
    player.typed_ahead = true;
    while (std::optional<machine::BiosKey> pair = keyboard::take())
        type_key(player, key_of(*pair), std::nullopt);
    send_due_releases(watch, player, now);
}

// A full ring is waited on until the library makes room, the rest polled.
void wait_a_little(Watch& watch, const Player& player, bool busy) {
    if (!player.outgoing.empty() && watch.guest.picture) {
        wait_for_room(watch.guest, idle_poll);
        if (watch.wake_fd >= 0) screen_link::drain();
        return;
    }
    std::vector<pollfd> set;
    if (watch.child.pidfd >= 0) set.push_back({watch.child.pidfd, POLLIN, 0});
    if (watch.done_fd >= 0) set.push_back({watch.done_fd, POLLIN, 0});
    if (watch.wake_fd >= 0) set.push_back({watch.wake_fd, POLLIN, 0});
    if (watch.keys == KeySource::terminal) set.push_back({0, POLLIN, 0});
    int timeout = busy || watch.wake_fd < 0 ? static_cast<int>(idle_poll.count()) : -1;
    ::poll(set.data(), set.size(), timeout);
    if (watch.wake_fd >= 0) screen_link::drain();
    char events[4096];
    if (watch.done_fd >= 0)
        while (::read(watch.done_fd, events, sizeof events) > 0) {
        }
}

// WAIT.COM has made DONE: everything of the program has run.
bool run_done(Watch& watch) {
    if (watch.done_path.empty() || ::access(watch.done_path.c_str(), F_OK) != 0) return false;
    return watch.done_seen = true;
}

} // namespace

void watch_for_done(Watch& watch, const std::filesystem::path& folder) {
    watch.done_path = (folder / "DONE").string();
    watch.done_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch.done_fd >= 0 &&
        ::inotify_add_watch(watch.done_fd, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        ::close(watch.done_fd);
        watch.done_fd = -1;
    }
}

void stop_watching_for_done(Watch& watch) {
    if (watch.done_fd >= 0) ::close(watch.done_fd);
    watch.done_fd = -1;
}

Ending watch_run(Watch& watch, int& status) {
    Player player;
    Clock::time_point started = Clock::now();
    std::optional<Clock::time_point> quit_asked;
    Ending ending = Ending::ended;
    for (;;) {
        if (!quit_asked && run_done(watch)) {
            status = 0;
            return ending;
        }
        if (std::optional<int> done = child_status(watch.child)) {
            status = *done;
            end_child(watch.child); // what it left behind goes with it
            return ending;
        }
        Clock::time_point now = Clock::now();
        if (quit_asked && now - *quit_asked >= quit_grace) {
            end_child(watch.child);
            status = 128 + 9;
            return ending;
        }
        if (!quit_asked) {
            if (watch.keys == KeySource::script) play(watch, player, now);
            if (watch.keys == KeySource::terminal) pass_terminal_keys(watch, player, now);
            if (watch.keys == KeySource::window && watch.guest.picture && watch.us_layout)
                pass_typed_ahead(watch, player, now);
            bool closed = keyboard::window_closed(),
                 limited = over_limit(watch, player, started, now);
            if (closed || limited) {
                ending = closed ? Ending::closed : Ending::limited;
                ask_quit(watch.guest);
                ask_end(watch.child);
                quit_asked = now;
            }
        }
        bool busy = quit_asked || watch.keys != KeySource::window ||
                    (watch.guest.picture && watch.us_layout && !player.typed_ahead) ||
                    !keys_gone(player);
        if (!quit_asked) send_due_releases(watch, player, now);
        wait_a_little(watch, player, busy);
    }
}

} // namespace dosbox
