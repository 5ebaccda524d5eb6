// roamer-screen under a virtual X server, started by hand on a session
// directory: it shows the shared memory's text cells and graphics pages,
// puts typed keys into the shared buffer, marks the window closed, goes
// full screen with and without a window manager, and ends as it is told.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "platform/display/bgi_format.h"
#include "platform/display/screen_protocol.h"
#include "platform/display/typeahead.h"
#include "tests/support/scenario_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Packs each palette entry, three bytes in the order red, green, blue, into one 0xRRGGBB number.
// Colour 2, for example, comes out in the form 0x00AA00 that a test below writes into a palette by
// hand.
std::vector<std::uint32_t> standard_colours() {
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t* rgb = bgi::standard_palette + 3 * i;
        colours.push_back(std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2]);
    }
    return colours;
}

// The pixels hold colour numbers, not RGB values; the palette turns them into colours. A test can
// therefore change what one number looks like by setting its palette entry and leaving the pixels
// alone.
scenario::Snap filled(int width, int height, int colour) {
    scenario::Snap snap{width, height, {}, standard_colours()};
    // The width is widened before the multiplication, so the product is worked out in size_t and
    // not in int.
    snap.pixels.assign(static_cast<std::size_t>(width) * height, static_cast<std::uint8_t>(colour));
    return snap;
}

// x1 and y1 are excluded: 80, 70, 88, 84 paints 8 by 14 pixels, one text cell. Nothing is clipped,
// so the caller must keep the rectangle inside the picture.
void fill_rect(scenario::Snap& snap, int x0, int y0, int x1, int y1, int colour) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            snap.pixels[static_cast<std::size_t>(y) * snap.width + x] =
                static_cast<std::uint8_t>(colour);
}

// The -1 values stand for a geometry that could not be read, so such a Place differs from every
// real size a test expects. The fields are initialised in the order x, y, width, height, though
// they print with the size first.
struct Place {
    int x = -1, y = -1, width = -1, height = -1;
    bool operator==(const Place&) const = default;
};

// GoogleTest finds this operator through the type's namespace and uses it to print both places
// when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Place& place) {
    return out << place.width << "x" << place.height << "+" << place.x << "+" << place.y;
}

// Each test gets its own X server, session and screen process. A test first sets up what the
// screen must find at its start (keyboard layout, window manager), then calls start(), then acts
// as a DOS program through the program socket and as a user through xdotool.
class ScreenWindowTest : public ::testing::Test {
  protected:
    // A skip or a fatal failure in here keeps the test body from running, but TearDown still runs,
    // so it must cope with members that were never set.
    void SetUp() override {
        if (std::string tool = desktop::missing_tool(); !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
        display = std::make_unique<desktop::VirtualDisplay>();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
    }
    void TearDown() override {
        // The session goes first, while the X server and the window manager are still there; the
        // display is destroyed later, with the fixture itself.
        session.reset();
        // The check matters beyond tidiness: after a failed fork, or with no window manager
        // started, the value is -1, and kill(-1) would signal every process this user may signal.
        if (window_manager > 0) {
            ::kill(window_manager, SIGTERM);
            ::waitpid(window_manager, nullptr, 0);
        }
    }

    // The screen with options, a program connected, its window found.
    void start(const std::vector<std::string>& options) {
        // A failed ASSERT here returns from this helper, not from the test, so callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE to stop as well.
        pid = session->start(*display, options);
        program = session->connect();
        ASSERT_EQ(screen_test::next_message(program, 30s), screen::msg_ready)
            << session->memory().window.failure << "\n"
            << session->log();
        {
            // The block ends the lock before the window search, so the screen process is not held
            // up by it.
            screen::Locked lock(session->memory());
            EXPECT_EQ(session->memory().window.status, screen::WindowStatus::ready);
        }
        window = desktop::find_window(*display, pid);
        ASSERT_NE(window, 0u);
    }

    // The attribute has the background in its high four bits and the foreground in its low four:
    // 0x17 is colour 7 on colour 1. The callers follow this with session->drawn(program) to tell
    // the screen.
    void fill_text(std::uint8_t attribute) {
        for (auto& row : session->memory().text.cells)
            for (screen::Cell& cell : row) cell = {' ', attribute};
    }

    Place place() const {
        std::string text = desktop::geometry(*display, window);
        std::smatch found;
        Place place;
        // In the pattern, [^]* also crosses line ends, which a dot would not; position and
        // geometry stand on different lines. With no match the place keeps its -1 values.
        if (std::regex_search(text, found,
                              std::regex(R"(Position: (-?\d+),(-?\d+)[^]*Geometry: (\d+)x(\d+))")))
            place = {std::stoi(found[1]), std::stoi(found[2]), std::stoi(found[3]),
                     std::stoi(found[4])};
        return place;
    }

    // Polls until the size fits or 10 seconds are over, and returns the last reading either way,
    // so a failed comparison shows the real geometry. The position plays no part in ending the
    // wait.
    Place place_within(int width, int height) const {
        Place now = place();
        for (auto deadline = std::chrono::steady_clock::now() + 10s;
             (now.width != width || now.height != height) &&
             std::chrono::steady_clock::now() < deadline;
             now = place())
            std::this_thread::sleep_for(50ms);
        return now;
    }

    // Returns as soon as at least count keys are there, or whatever is there after 10 seconds. The
    // result can be shorter or longer than count, so callers compare the whole vector or its size.
    std::vector<std::uint16_t> keys_within(std::size_t count) {
        for (auto deadline = std::chrono::steady_clock::now() + 10s;;) {
            {
                // The keys are copied into the result before the lock is released, so the screen
                // cannot change them halfway.
                screen::Locked lock(session->memory());
                const screen::Keys& keys = session->memory().keys;
                if (keys.count >= count || std::chrono::steady_clock::now() > deadline)
                    return {keys.keys, keys.keys + keys.count};
            }
            // The sleep lies outside the lock's block; holding the lock here would keep the screen
            // from adding the very keys awaited.
            std::this_thread::sleep_for(50ms);
        }
    }

    // Window managers announce themselves in the root window property _NET_SUPPORTING_WM_CHECK,
    // and xprop prints a window id once it is set. Waiting for that makes sure the screen's window
    // is opened under the manager's control.
    void start_window_manager() {
        window_manager = ::fork();
        if (window_manager == 0) {
            ::setenv("DISPLAY", display->name().c_str(), 1);
            ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            // Reached only when execlp fails. _exit leaves without running the exit handlers and
            // flushing the buffers that the child copied from the test process.
            _exit(127);
        }
        for (auto deadline = std::chrono::steady_clock::now() + 20s;
             std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(100ms))
            if (desktop::output_of("DISPLAY=" + display->name() +
                                   " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")
                    .find("window id") != std::string::npos)
                return;
        FAIL() << "openbox did not start";
    }

    // The square picture full screen on the 1024x768 display, with the
    // same bars in either case: 1024 * 350 / 640 = 560 rows from row 104.
    void toggles_full_screen_and_back() {
        fill_text(0x11); // blue blanks; the cursor blinks blue on blue
        session->drawn(program);
        // Waits for the window to reach its size before noting its place, since the way back from
        // full screen is compared with this place, position included.
        Place windowed = place_within(640, 350);
        ASSERT_EQ(windowed.width, 640);
        desktop::type_keys(*display, window, "alt+Return");
        EXPECT_EQ(place_within(1024, 768), (Place{0, 0, 1024, 768}));
        // The picture covers rows 104 to 663: (768 - 560) / 2 = 104 and 104 + 560 = 664, the first
        // row of the lower bar. The bars are colour 0.
        scenario::Snap barred = filled(1024, 768, 0);
        fill_rect(barred, 0, 104, 1024, 664, 1);
        EXPECT_EQ(desktop::shown_within(*display, window, barred, 10s), 0);
        desktop::type_keys(*display, window, "alt+Return");
        EXPECT_EQ(place_within(640, 350), windowed);
        EXPECT_EQ(desktop::shown_within(*display, window, filled(640, 350, 1), 10s), 0);
        // A window that was destroyed and created anew would have another X id, even with the same
        // place and picture.
        EXPECT_EQ(desktop::find_window(*display, pid), window) << "the window was made again";
        // Alt+Enter is the window's own key.
        screen::Locked lock(session->memory());
        EXPECT_EQ(session->memory().keys.count, 0);
    }

    // Declared before the session, so it is destroyed after it.
    std::unique_ptr<desktop::VirtualDisplay> display;
    std::unique_ptr<screen_test::Session> session = std::make_unique<screen_test::Session>();
    pid_t window_manager = -1;
    pid_t pid = -1;
    // The test's end of a socket to the screen, on which it plays the DOS program: it receives
    // ready and wake messages and sends the end and layout requests.
    int program = -1;
    unsigned long window = 0;
};

TEST_F(ScreenWindowTest, ShowsTheTextCellsThenTheGraphicsPageOnView) {
    ASSERT_NO_FATAL_FAILURE(start({"--aspect", "square", "--scale", "1"}));
    // Blue blanks, one red full block (0xDB) at row 5, column 10, the
    // cursor on it: pixels 80-87 across, 70-83 down.
    fill_text(0x17);
    // Attribute 0x14 is red (4) on blue (1). The cell's corner is 10 * 8 = 80 across and 5 * 14 =
    // 70 down.
    session->memory().text.cells[5][10] = {0xDB, 0x14};
    // On a full block the cursor has the colour already there, so the picture is the same in both
    // phases of the blink and can be compared at any moment.
    session->memory().text.cursor_row = 5;
    session->memory().text.cursor_column = 10;
    session->drawn(program);
    scenario::Snap text = filled(640, 350, 1);
    fill_rect(text, 80, 70, 88, 84, 4);
    EXPECT_EQ(desktop::shown_within(*display, window, text, 10s), 0);

    // Page 1 on view, its colour 0 shown as the background colour (green).
    screen::Shared& memory = session->memory();
    // Page 0 is filled with colour 15 throughout, so showing the wrong page could not pass for the
    // expected picture.
    std::memset(memory.pages[0], 15, sizeof memory.pages[0]);
    for (auto& row : memory.pages[1]) {
        // A page has one byte per pixel: the left 320 pixels get colour 0, the right 320 colour
        // 14.
        std::memset(row, 0, screen::width / 2);
        std::memset(row + screen::width / 2, 14, screen::width / 2);
    }
    memory.visual_page = 1;
    memory.background = 2;
    memory.mode = screen::Mode::graphics;
    session->drawn(program);
    scenario::Snap page = filled(640, 350, 0);
    // The pixels stay 0 and the palette entry changes, just as the background setting recolours
    // colour 0 without touching the page.
    page.palette[0] = 0x00AA00;
    fill_rect(page, 320, 0, 640, 350, 14);
    EXPECT_EQ(desktop::shown_within(*display, window, page, 10s), 0);
}

// The low byte is the character: 0x1E61 is scan 30 with 'a' (0x61), and Ctrl+c gives 3. F1 and
// Alt+x have no character, so their low byte is 0.
TEST_F(ScreenWindowTest, TypedKeysGoIntoTheSharedBufferAndWakeThePrograms) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    desktop::type_keys(*display, window, "a shift+b F1 Return alt+x ctrl+c");
    // BIOS pairs (scan high): a 30, B 48, F1 59, Enter 28, Alt+x 45, Ctrl+c 46.
    EXPECT_EQ(keys_within(6),
              (std::vector<std::uint16_t>{0x1E61, 0x3042, 0x3B00, 0x1C0D, 0x2D00, 0x2E03}));
    EXPECT_EQ(screen_test::next_message(program, 5s), screen::msg_wake);

    // The machine's Caps Lock flips the case of typed letters.
    {
        screen::Locked lock(session->memory());
        // Without this the six keys from above would satisfy the next wait at once and spoil the
        // comparison.
        typeahead::clear(session->memory().keys);
        session->memory().keys.caps_lock = true;
    }
    desktop::type_keys(*display, window, "a shift+b");
    // The scan codes stay as before; only the letters change: a gives 'A' (0x41) and shift+b gives
    // 'b' (0x62).
    EXPECT_EQ(keys_within(2), (std::vector<std::uint16_t>{0x1E41, 0x3062}));
}

TEST_F(ScreenWindowTest, TheBufferHoldsFifteenKeys) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    // Twenty keys: the ten digits and q w e r t make fifteen, and the five from y to p must be
    // dropped.
    desktop::type_keys(*display, window, "1 2 3 4 5 6 7 8 9 0 q w e r t y u i o p");
    // keys_within returns once fifteen keys are there, so without this pause a sixteenth, arriving
    // late, would go unseen.
    std::this_thread::sleep_for(1s);
    std::vector<std::uint16_t> keys = keys_within(15);
    ASSERT_EQ(keys.size(), screen::typeahead_size);
    EXPECT_EQ(keys.back(), 0x1474) << "t (scan 20) is the 15th key";
}

TEST_F(ScreenWindowTest, ClosingTheWindowMarksItClosedAndWakesTwice) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    // This key gives the close something to discard. Its wake is read here as well, so that the
    // next one can be taken for the close's.
    desktop::type_keys(*display, window, "a");
    ASSERT_EQ(keys_within(1).size(), 1u);
    ASSERT_EQ(screen_test::next_message(program, 5s), screen::msg_wake);

    ASSERT_TRUE(desktop::ask_window_to_close(*display, window));
    ASSERT_EQ(screen_test::next_message(program, 10s), screen::msg_wake);
    auto closed_at = std::chrono::steady_clock::now();
    {
        screen::Locked lock(session->memory());
        const screen::Shared& memory = session->memory();
        EXPECT_TRUE(memory.window.closed);
        EXPECT_GT(memory.window.closed_at_ms, 0);
        EXPECT_EQ(memory.keys.count, 0) << "keys typed before the close still count";
        EXPECT_EQ(memory.keys.pending_scan, -1);
    }
    // The programs are woken again when their grace time is over.
    ASSERT_EQ(screen_test::next_message(program, 10s), screen::msg_wake);
    EXPECT_GE(std::chrono::steady_clock::now() - closed_at, 1500ms);

    // Hidden, it waits for the end, then goes at once.
    EXPECT_FALSE(desktop::wait_exit(pid, 200ms));
    screen_test::send_message(program, screen::msg_end);
    EXPECT_EQ(desktop::wait_exit(pid, 5s), std::optional<int>(0));
    EXPECT_EQ(screen_test::next_message(program, 5s), -1) << "the socket stays open";
}

TEST_F(ScreenWindowTest, TheDesktopsFirstLayoutIsWrittenAtTheStart) {
    desktop::output_of("setxkbmap -display " + display->name() + " -layout fr,us");
    ASSERT_NO_FATAL_FAILURE(start({}));
    screen::Locked lock(session->memory());
    EXPECT_STREQ(session->memory().window.desktop_layout, "fr");
}

// Asked again (as each DOS program starts), the screen reads the layout in
// force now: one set after it started, and the second group of a toggle.
TEST_F(ScreenWindowTest, AskedForTheLayoutItReadsTheGroupInForceNow) {
    desktop::output_of("setxkbmap -display " + display->name() + " us");
    ASSERT_NO_FATAL_FAILURE(start({}));
    // The group counts from 0 within the comma list: "us,de" reads as "de" in group 1 and as "us"
    // in group 0.
    struct Step {
        const char* layouts;
        unsigned group;
        const char* read;
    } steps[] = {{"de", 0, "de"}, {"us,de", 1, "de"}, {"us,de", 0, "us"}, {"fr,us", 1, "us"}};
    for (const Step& step : steps) {
        desktop::output_of("setxkbmap -display " + display->name() + " -layout " + step.layouts);
        ASSERT_TRUE(desktop::lock_keyboard_group(*display, step.group)) << step.layouts;
        std::uint32_t before;
        {
            screen::Locked lock(session->memory());
            // Some steps expect the same layout as the step before ("de" twice, then "us" twice),
            // so the text alone would not prove a new reading; the changed counter does.
            before = session->memory().window.layouts_read;
        }
        screen_test::send_message(program, screen::msg_read_layout);
        // The wake is the answer to the request, so the shared memory is looked at only after it.
        EXPECT_EQ(screen_test::next_message(program, 10s), screen::msg_wake) << step.layouts;
        screen::Locked lock(session->memory());
        EXPECT_NE(session->memory().window.layouts_read, before) << step.layouts;
        EXPECT_STREQ(session->memory().window.desktop_layout, step.read)
            << step.layouts << " group " << step.group;
    }
}

// A second start's raise, its activation token after it: the window comes
// back to the front with the focus, and the token's bytes are no messages
// (in graphics mode an E among them would end the screen at once).
TEST_F(ScreenWindowTest, ARaiseBringsTheWindowToTheFrontAndItsTokenIsNoMessage) {
    if (desktop::output_of("command -v openbox").empty())
        GTEST_SKIP() << "openbox is not installed";
    ASSERT_NO_FATAL_FAILURE(start_window_manager());
    ASSERT_NO_FATAL_FAILURE(start({}));
    session->memory().mode = screen::Mode::graphics;
    session->drawn(program);
    desktop::PlainWindow other(*display);
    ASSERT_NE(other.id(), 0u);
    desktop::xdotool(*display, "windowactivate --sync " + std::to_string(other.id()));
    // Activation goes through the window manager and takes time, so the active window is polled
    // for up to 10 seconds.
    auto active_within = [&](unsigned long wanted) {
        for (auto deadline = std::chrono::steady_clock::now() + 10s;
             std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms))
            if (desktop::active_window(*display) == wanted) return true;
        return false;
    };
    // The other window must really be in front first; otherwise the check after the raise could
    // pass with nothing having happened.
    ASSERT_TRUE(active_within(other.id()));

    int raiser = session->connect();
    ASSERT_EQ(screen_test::next_message(raiser, 10s), screen::msg_ready);
    std::string raise = std::string(1, screen::msg_raise) + "END-DRAWN-TOKEN\n";
    // The message byte, the token and its closing newline go out in one call. MSG_NOSIGNAL turns a
    // closed socket into an error return, where SIGPIPE would end the test program.
    ASSERT_EQ(::send(raiser, raise.data(), raise.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(raise.size()));
    EXPECT_TRUE(active_within(window))
        << "the active window is " << desktop::active_window(*display);
    // Still there: a layout read is answered.
    screen_test::send_message(program, screen::msg_read_layout);
    EXPECT_EQ(screen_test::next_message(program, 10s), screen::msg_wake);
}

TEST_F(ScreenWindowTest, EndsAtOnceWithTheSessionsFirstProcess) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    // No end message is sent in this test; the exit must follow from the watched process ending.
    session->end_watched();
    EXPECT_EQ(desktop::wait_exit(pid, 5s), std::optional<int>(0));
}

TEST_F(ScreenWindowTest, TheEndShowsTheLastTextScreenUntilAKey) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    screen_test::send_message(program, screen::msg_end);
    // 700 ms is well under the 1500 ms that the farewell lasts at least, as a later test checks,
    // so the window must still be up.
    EXPECT_FALSE(desktop::wait_exit(pid, 700ms)) << "the last text screen went at once";
    desktop::type_keys(*display, window, "space");
    EXPECT_EQ(desktop::wait_exit(pid, 5s), std::optional<int>(0));
    {
        screen::Locked lock(session->memory());
        EXPECT_EQ(session->memory().keys.count, 0) << "the closing key reached the buffer";
    }
}

TEST_F(ScreenWindowTest, TheEndShowsTheLastTextScreenUntilAClick) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    screen_test::send_message(program, screen::msg_end);
    EXPECT_FALSE(desktop::wait_exit(pid, 700ms));
    // The coordinates are relative to the window, so the click lands inside it wherever it was
    // placed.
    desktop::output_of("DISPLAY=" + display->name() + " xdotool mousemove --window " +
                       std::to_string(window) + " 20 20 click 1 2>/dev/null");
    EXPECT_EQ(desktop::wait_exit(pid, 5s), std::optional<int>(0));
}

TEST_F(ScreenWindowTest, TheEndOfTheSessionClosesTheWindowAfterTheFarewell) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    // Taken before the message is sent, so the measured time cannot come out shorter than the
    // screen's own wait. No key or click comes here, and the window must go by itself.
    auto ended = std::chrono::steady_clock::now();
    screen_test::send_message(program, screen::msg_end);
    EXPECT_EQ(desktop::wait_exit(pid, 10s), std::optional<int>(0));
    EXPECT_GE(std::chrono::steady_clock::now() - ended, 1500ms);
}

TEST_F(ScreenWindowTest, InGraphicsModeTheEndIsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    session->memory().mode = screen::Mode::graphics;
    session->drawn(program);
    screen_test::send_message(program, screen::msg_end);
    // The limit of 1 second is shorter than the farewell of the text screen, so passing shows that
    // the farewell was left out.
    EXPECT_EQ(desktop::wait_exit(pid, 1s), std::optional<int>(0));
}

TEST_F(ScreenWindowTest, AGraphicsOnlyWindowOpensAtItsPlaceAndWritesItAtTheEnd) {
    ASSERT_NO_FATAL_FAILURE(start({"--graphics-only", "--place", "100,120"}));
    EXPECT_EQ(place_within(640, 480), (Place{100, 120, 640, 480}));
    desktop::output_of("DISPLAY=" + display->name() + " xdotool windowmove " +
                       std::to_string(window) + " 50 60");
    EXPECT_EQ(place_within(640, 480), (Place{50, 60, 640, 480}));
    screen_test::send_message(program, screen::msg_end);
    EXPECT_EQ(desktop::wait_exit(pid, 2s), std::optional<int>(0));
    // The session's shared memory outlives the screen process, so what it wrote on its way out can
    // still be read here.
    screen::Locked lock(session->memory());
    const screen::WindowState& state = session->memory().window;
    EXPECT_TRUE(state.placed);
    EXPECT_EQ(state.x, 50);
    EXPECT_EQ(state.y, 60);
    EXPECT_FALSE(state.fullscreen);
}

TEST_F(ScreenWindowTest, AGraphicsOnlyWindowOpensFullScreenAndKeepsItsWindowedPlace) {
    ASSERT_NO_FATAL_FAILURE(start({"--graphics-only", "--place", "100,120", "--fullscreen"}));
    EXPECT_EQ(place_within(1024, 768), (Place{0, 0, 1024, 768}));
    screen_test::send_message(program, screen::msg_end);
    EXPECT_EQ(desktop::wait_exit(pid, 2s), std::optional<int>(0));
    screen::Locked lock(session->memory());
    const screen::WindowState& state = session->memory().window;
    EXPECT_TRUE(state.placed && state.fullscreen);
    // The place written is the windowed one from --place, not the 0, 0 of the full screen window,
    // so a later return to a window has somewhere to go.
    EXPECT_EQ(state.x, 100);
    EXPECT_EQ(state.y, 120);
}

TEST_F(ScreenWindowTest, NoRealVideoDriverFailsWithTheReason) {
    // start() is not used, since it insists on msg_ready. Here the screen must report failure,
    // close its socket and exit; its exit status is left open.
    pid = session->start(*display, {}, {"SDL_VIDEODRIVER=dummy"});
    program = session->connect();
    EXPECT_EQ(screen_test::next_message(program, 30s), screen::msg_failed) << session->log();
    EXPECT_EQ(screen_test::next_message(program, 5s), -1);
    EXPECT_TRUE(desktop::wait_exit(pid, 5s));
    screen::Locked lock(session->memory());
    EXPECT_EQ(session->memory().window.status, screen::WindowStatus::failed);
    EXPECT_NE(std::string(session->memory().window.failure).find("dummy"), std::string::npos)
        << session->memory().window.failure;
}

TEST_F(ScreenWindowTest, AltEnterFillsTheScreenWithoutAWindowManager) {
    ASSERT_NO_FATAL_FAILURE(start({"--aspect", "square"}));
    // Centred on 1024x768: (1024 - 640) / 2 = 192, (768 - 350) / 2 = 209.
    EXPECT_EQ(place(), (Place{192, 209, 640, 350}));
    toggles_full_screen_and_back();
}

TEST_F(ScreenWindowTest, AltEnterFillsTheScreenWithAWindowManager) {
    if (desktop::output_of("command -v openbox").empty())
        GTEST_SKIP() << "openbox is not installed";
    // The window manager must be running before the screen opens its window. It chooses the
    // window's position, so none is stated here; the helper compares with the place it reads
    // itself.
    ASSERT_NO_FATAL_FAILURE(start_window_manager());
    ASSERT_NO_FATAL_FAILURE(start({"--aspect", "square"}));
    toggles_full_screen_and_back();
}

} // namespace
