// The session's shared memory: the machine's one screen and one keyboard.
// Every program of a session and the screen process map the same file in
// the session directory, so what one program draws or leaves in the
// type-ahead buffer is what the next one finds, as on a DOS machine.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace screen {

inline constexpr int columns = 80, rows = 25;             // text mode
inline constexpr int cell_width = 8, cell_height = 14;    // the 8x14 font
inline constexpr int width = 640, height = 350;           // both modes
inline constexpr std::size_t typeahead_size = 15;         // keys, as the BIOS buffer
inline constexpr std::uint32_t shared_magic = 0x524F4D53; // "SMOR"
inline constexpr std::uint32_t shared_version = 3;

enum class Mode : std::uint8_t { text = 0, graphics = 1 };

struct Cell {
    std::uint8_t character; // code page 437; 0 shows blank
    std::uint8_t attribute; // low nibble foreground, bits 4-6 background, bit 7 blink
};

struct TextScreen {
    Cell cells[rows][columns];
    std::uint8_t cursor_row;    // 0-based
    std::uint8_t cursor_column; // 0-based
};

// The BIOS keyboard buffer and flags; guarded by Shared::lock.
struct Keys {
    std::uint16_t keys[typeahead_size]; // BIOS pairs (ascii low, scan high), oldest first
    std::uint8_t count;
    std::int16_t pending_scan; // scan byte of an extended key whose 0 was read; -1 none
    bool caps_lock;            // the machine's Caps Lock flag
};

enum class WindowStatus : std::uint8_t { none = 0, opening, ready, failed };

// What the screen process tells the programs; guarded by Shared::lock.
struct WindowState {
    WindowStatus status;
    bool closed;                   // the user closed the window, or the screen died
    std::int64_t closed_at_ms;     // CLOCK_MONOTONIC milliseconds of the close
    std::uint32_t quit_keys_given; // Esc, y, Esc, ... handed out since
    bool placed;                   // x, y and fullscreen hold a place to reopen at
    std::int32_t x, y;             // the windowed place, as SDL reports it
    bool fullscreen;
    char failure[160]; // why no window opened, NUL-terminated
    // The desktop's keyboard layout as XKB names it ("de"), read by the
    // screen at its start and at each msg_read_layout; empty when it has
    // none to tell.
    char desktop_layout[16];
    std::uint32_t layouts_read; // counted up after each such read
};

struct Shared {
    std::uint32_t magic;   // shared_magic once set up
    std::uint32_t version; // shared_version
    pthread_mutex_t lock;  // robust and process-shared: keys and window
    Keys keys;
    WindowState window;
    // Bumped by every change to what is on view; the screen compares it.
    std::atomic<std::uint32_t> generation;
    // Set by a program on a change the screen has not taken yet: the first
    // change after a present sends one wake-up, the rest ride along.
    std::atomic<std::uint32_t> unseen;
    // Nonzero while a DOS program runs in DOSBox: the number of that run. The
    // screen maps the guest picture file (guest_picture.h) when it changes
    // and shows it in place of the page or the cells once a frame is
    // published; keys then go to DOSBox, not into the type-ahead buffer.
    std::atomic<std::uint32_t> guest_run;
    Mode mode;                    // what the screen shows
    std::uint8_t visual_page;     // graphics page on view (0 or 1)
    std::uint8_t background;      // colour 0 shows as this colour
    std::uint8_t palette[16 * 3]; // r, g, b of colours 0-15
    TextScreen text;
    std::uint8_t pages[2][height][width]; // colour numbers
};

// The memory of this process's session, or a record of this process's own
// before a session is attached (unit tests, a failed attach).
Shared& shared();

// Maps the session's shared memory file (dir + "/screen"); create makes and
// initialises it (text mode, blank cells, empty buffer), its blocks given
// first. False on failure (errno says why), leaving the process's own record
// in use.
bool attach(const std::string& session_dir, bool create);
void detach();
// Resets a record to the start state: text mode cleared to 0x07 blanks,
// cursor home, empty buffer, no window, standard palette.
void initialise(Shared& memory);

// Holds Shared::lock for a scope; takes over a lock whose holder died.
class Locked {
  public:
    explicit Locked(Shared& memory);
    ~Locked();
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

  private:
    Shared& memory_;
};

// Milliseconds of CLOCK_MONOTONIC: the clock of WindowState::closed_at_ms,
// shared by the programs and the screen.
std::int64_t monotonic_ms();

// A change to what is on view: bumps the generation and marks it unseen.
// True when this is the first unseen change (the caller wakes the screen).
bool note_change(Shared& memory);

} // namespace screen
