// roamer-screen under a virtual X server with a DOS program's picture: the
// test is the machine (it makes the guest file and sets the run) and the
// library preloaded into DOSBox (it publishes frames and reads the ring).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "platform/display/guest_picture.h"
#include "platform/display/guest_ring.h"
#include "platform/display/screen_protocol.h"
#include "tests/support/scenario_screen.h"

namespace {

using namespace std::chrono_literals;

// Two colours no picture of ours has.
constexpr std::uint8_t first_colour = 5, second_colour = 6;
constexpr std::uint32_t first_rgb = 0x20C060, second_rgb = 0xE04010;

struct Event {
    unsigned type, button, key, modifiers, x, y;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "{" << e.type << " b" << e.button << " k" << e.key << " m" << e.modifiers << " "
               << e.x << "," << e.y << "}";
}

// 640x350 of black with the 320x200 picture of one colour stretched over
// 560x350 from column 40: its own shape, 1.75 times.
scenario::Snap letterboxed(std::uint32_t rgb) {
    scenario::Snap snap{640, 350, {}, {0x000000, rgb}};
    snap.pixels.assign(640 * 350, 0);
    for (int y = 0; y < 350; ++y) std::memset(&snap.pixels[y * 640 + 40], 1, 560);
    return snap;
}

scenario::Snap cells(std::uint32_t rgb) {
    scenario::Snap snap{640, 350, {}, {rgb}};
    snap.pixels.assign(640 * 350, 0);
    return snap;
}

class GuestWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string tool = desktop::missing_tool(); !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
        display = std::make_unique<desktop::VirtualDisplay>();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        pid = session->start(*display, {"--aspect", "square", "--scale", "1"});
        program = session->connect();
        ASSERT_EQ(screen_test::next_message(program, 30s), screen::msg_ready)
            << session->memory().window.failure << "\n"
            << session->log();
        window = desktop::find_window(*display, pid);
        ASSERT_NE(window, 0u);
        // Blue blanks, the cursor blue on blue: our picture, all colour 1.
        for (auto& row : session->memory().text.cells)
            for (screen::Cell& cell : row) cell = {' ', 0x11};
        session->drawn(program);
        ASSERT_EQ(desktop::shown_within(*display, window, cells(0x0000AA), 10s), 0);
    }
    void TearDown() override {
        if (picture) ::munmap(picture, sizeof(guest_picture));
        session.reset();
    }

    // The machine's part: the file made afresh, magic and version last,
    // then the run set and the screen told. The frame is already published
    // as if the library had drawn it before the screen looked.
    void start_run(std::uint32_t run) {
        std::string path = (session->dir() / screen::guest_picture_name).string();
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, sizeof(guest_picture)), 0);
        void* address =
            ::mmap(nullptr, sizeof(guest_picture), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        ASSERT_NE(address, MAP_FAILED);
        picture = static_cast<guest_picture*>(address);
        picture->width = 320, picture->height = 200, picture->pitch = 320;
        picture->bits_per_pixel = 8, picture->bytes_per_pixel = 1, picture->has_palette = 1;
        std::memcpy(picture->palette[first_colour], "\x20\xC0\x60", 3);
        std::memcpy(picture->palette[second_colour], "\xE0\x40\x10", 3);
        std::memset(picture->pixels, first_colour, 320 * 200);
        picture->sequence = 2, picture->published = 1, picture->unseen = 1;
        picture->version = GUEST_VERSION;
        __atomic_store_n(&picture->magic, GUEST_MAGIC, __ATOMIC_RELEASE);
        set_run(run);
    }

    void set_run(std::uint32_t run) {
        session->memory().guest_run.store(run);
        session->drawn(program);
    }

    // The library's part: a frame inside an odd count with the bounds of
    // what it changed, then the wake-up of the first frame since the screen
    // last showed one.
    void publish(std::uint8_t colour) {
        __atomic_fetch_add(&picture->sequence, 1, __ATOMIC_ACQ_REL);
        std::memset(picture->pixels, colour, 320 * 200);
        guest_widen_changed(&picture->changed, guest_bounds_clip(0, 0, 320, 200, 320, 200));
        __atomic_fetch_add(&picture->sequence, 1, __ATOMIC_RELEASE);
        __atomic_fetch_add(&picture->published, 1, __ATOMIC_RELEASE);
        if (__atomic_exchange_n(&picture->unseen, 1, __ATOMIC_SEQ_CST) == 0)
            screen_test::send_message(library, screen::msg_drawn);
    }

    // A frame that changes a rectangle alone, as DOSBox's updates do.
    void publish_rectangle(std::uint8_t colour, int x, int y, int w, int h) {
        __atomic_fetch_add(&picture->sequence, 1, __ATOMIC_ACQ_REL);
        for (int row = y; row < y + h; ++row)
            std::memset(&picture->pixels[row * 320 + x], colour, w);
        guest_widen_changed(&picture->changed, guest_bounds_clip(x, y, w, h, 320, 200));
        __atomic_fetch_add(&picture->sequence, 1, __ATOMIC_RELEASE);
        __atomic_fetch_add(&picture->published, 1, __ATOMIC_RELEASE);
        if (__atomic_exchange_n(&picture->unseen, 1, __ATOMIC_SEQ_CST) == 0)
            screen_test::send_message(library, screen::msg_drawn);
    }

    // The ring's events as the library reads them, until done says so.
    std::vector<Event> take_until(const std::function<bool(const std::vector<Event>&)>& done) {
        std::vector<Event> taken;
        for (auto deadline = std::chrono::steady_clock::now() + 10s;
             !done(taken) && std::chrono::steady_clock::now() < deadline;) {
            std::uint32_t head = __atomic_load_n(&picture->ring_head, __ATOMIC_ACQUIRE);
            if (picture->ring_tail == head) std::this_thread::sleep_for(20ms);
            for (; picture->ring_tail != head; ++picture->ring_tail) {
                const guest_event& e = picture->ring[picture->ring_tail % GUEST_RING_SIZE];
                taken.push_back({e.type, e.button, e.key, e.modifiers, e.x, e.y});
            }
        }
        return taken;
    }
    std::vector<Event> take(std::size_t count) {
        return take_until([count](const std::vector<Event>& got) { return got.size() >= count; });
    }

    bool within(const std::function<bool()>& condition) {
        for (auto deadline = std::chrono::steady_clock::now() + 10s; !condition();
             std::this_thread::sleep_for(20ms))
            if (std::chrono::steady_clock::now() > deadline) return false;
        return true;
    }

    std::size_t typed_keys() {
        screen::Locked lock(session->memory());
        return session->memory().keys.count;
    }

    std::unique_ptr<desktop::VirtualDisplay> display;
    std::unique_ptr<screen_test::Session> session = std::make_unique<screen_test::Session>();
    pid_t pid = -1;
    int program = -1; // the machine's connection
    int library = -1; // the preloaded library's
    unsigned long window = 0;
    guest_picture* picture = nullptr;
};

TEST_F(GuestWindowTest, TheGuestPictureShowsLetterboxedUntilTheRunEnds) {
    library = session->connect();
    ASSERT_NO_FATAL_FAILURE(start_run(7));
    EXPECT_EQ(desktop::shown_within(*display, window, letterboxed(first_rgb), 10s), 0);
    EXPECT_TRUE(within([&] { return __atomic_load_n(&picture->unseen, __ATOMIC_ACQUIRE) == 0; }))
        << "the frame shown is not marked seen";

    // The library's next frame, woken by its own message.
    publish(second_colour);
    EXPECT_EQ(desktop::shown_within(*display, window, letterboxed(second_rgb), 10s), 0);

    set_run(0);
    EXPECT_EQ(desktop::shown_within(*display, window, cells(0x0000AA), 10s), 0);
}

// Only what changed is converted and drawn again; whatever makes the window
// draw itself anew (an exposure, full screen and back) shows all of it.
TEST_F(GuestWindowTest, APictureChangedInASmallPartShowsWholeAfterAnExposureAndAltEnter) {
    library = session->connect();
    ASSERT_NO_FATAL_FAILURE(start_run(3));
    ASSERT_EQ(desktop::shown_within(*display, window, letterboxed(first_rgb), 10s), 0);
    publish_rectangle(second_colour, 100, 60, 20, 10);
    scenario::Snap changed{
        320, 200, std::vector<std::uint8_t>(320 * 200, 0), {first_rgb, second_rgb}};
    for (int y = 60; y < 70; ++y) std::memset(&changed.pixels[y * 320 + 100], 1, 20);
    std::string shown = std::to_string(window);
    EXPECT_EQ(desktop::letterboxed_within(*display, shown, changed, 10s), 0);

    desktop::xdotool(*display, "windowunmap --sync " + shown + " windowmap --sync " + shown);
    EXPECT_EQ(desktop::letterboxed_within(*display, shown, changed, 10s), 0) << "after an exposure";
    desktop::type_keys(*display, window, "alt+Return");
    EXPECT_EQ(desktop::letterboxed_within(*display, "root", changed, 10s), 0) << "full screen";
    desktop::type_keys(*display, window, "alt+Return");
    EXPECT_EQ(desktop::letterboxed_within(*display, shown, changed, 10s), 0)
        << "back in the window";
}

TEST_F(GuestWindowTest, AFrameBeingWrittenIsTakenOnceItIsDone) {
    library = session->connect();
    ASSERT_NO_FATAL_FAILURE(start_run(1));
    ASSERT_EQ(desktop::shown_within(*display, window, letterboxed(first_rgb), 10s), 0);
    ASSERT_TRUE(within([&] { return __atomic_load_n(&picture->unseen, __ATOMIC_ACQUIRE) == 0; }));

    // The screen is woken while the count is odd: it looks, and leaves the
    // half-written frame alone.
    __atomic_fetch_add(&picture->sequence, 1, __ATOMIC_ACQ_REL);
    std::memset(picture->pixels, second_colour, 320 * 200);
    guest_widen_changed(&picture->changed, guest_bounds_clip(0, 0, 320, 200, 320, 200));
    __atomic_store_n(&picture->unseen, 1, __ATOMIC_SEQ_CST);
    screen_test::send_message(library, screen::msg_drawn);
    ASSERT_TRUE(within([&] { return __atomic_load_n(&picture->unseen, __ATOMIC_ACQUIRE) == 0; }));
    EXPECT_EQ(desktop::mismatches(*display, window, letterboxed(first_rgb)), 0);

    // Done, with no wake-up: the screen tries again by itself.
    __atomic_fetch_add(&picture->sequence, 1, __ATOMIC_RELEASE);
    __atomic_fetch_add(&picture->published, 1, __ATOMIC_RELEASE);
    EXPECT_EQ(desktop::shown_within(*display, window, letterboxed(second_rgb), 10s), 0);
}

TEST_F(GuestWindowTest, KeysGoToTheRingAsTheirUsPlaces) {
    ASSERT_NO_FATAL_FAILURE(start_run(1));
    ASSERT_EQ(desktop::shown_within(*display, window, letterboxed(first_rgb), 10s), 0);
    desktop::type_keys(*display, window, "a shift+b");
    // SDL 1.2: a 97, b 98, left Shift 304 with KMOD_LSHIFT 1 while held;
    // xdotool lets go of shift+b in the order it pressed them.
    EXPECT_EQ(take(6), (std::vector<Event>{{GUEST_KEY_DOWN, 0, 97, 0, 0, 0},
                                           {GUEST_KEY_UP, 0, 97, 0, 0, 0},
                                           {GUEST_KEY_DOWN, 0, 304, 1, 0, 0},
                                           {GUEST_KEY_DOWN, 0, 98, 1, 0, 0},
                                           {GUEST_KEY_UP, 0, 304, 0, 0, 0},
                                           {GUEST_KEY_UP, 0, 98, 0, 0, 0}}));
    EXPECT_EQ(typed_keys(), 0u) << "a key went into the type-ahead buffer";

    // The layout does not matter: on a German layout the key right of T
    // types z, yet it is the US y (121) that DOSBox gets.
    desktop::output_of("setxkbmap -display " + display->name() + " de");
    desktop::type_keys(*display, window, "z");
    EXPECT_EQ(take(2), (std::vector<Event>{{GUEST_KEY_DOWN, 0, 121, 0, 0, 0},
                                           {GUEST_KEY_UP, 0, 121, 0, 0, 0}}));

    // A key held as the run ends is let go of; then keys are ours again.
    std::string focus = "windowfocus --sync " + std::to_string(window);
    desktop::xdotool(*display, focus + " keydown x");
    EXPECT_EQ(take(1), (std::vector<Event>{{GUEST_KEY_DOWN, 0, 120, 0, 0, 0}}));
    set_run(0);
    EXPECT_EQ(take(1), (std::vector<Event>{{GUEST_KEY_UP, 0, 120, 0, 0, 0}}));
    ASSERT_EQ(desktop::shown_within(*display, window, cells(0x0000AA), 10s), 0);
    desktop::xdotool(*display, focus + " keyup x");
    desktop::type_keys(*display, window, "Return");
    EXPECT_TRUE(within([&] { return typed_keys() == 1; }));
}

TEST_F(GuestWindowTest, TheMouseMovesAndClicksInThePicturesPixels) {
    ASSERT_NO_FATAL_FAILURE(start_run(1));
    ASSERT_EQ(desktop::shown_within(*display, window, letterboxed(first_rgb), 10s), 0);
    std::string over = "mousemove --window " + std::to_string(window);
    // Over the left bar nothing is passed; then the picture's middle: (320 -
    // 40) / 1.75 = 160, 175 / 1.75 = 100; the right button is 3.
    desktop::xdotool(*display, over + " 10 175 click 1 " + over + " 320 175 click 3");
    std::vector<Event> events = take_until([](const std::vector<Event>& got) {
        return !got.empty() && got.back().type == GUEST_MOUSE_UP;
    });
    std::vector<Event> clicks;
    for (const Event& e : events) {
        if (e.type == GUEST_MOUSE_MOTION)
            EXPECT_EQ(e, (Event{GUEST_MOUSE_MOTION, 0, 0, 0, 160, 100}));
        else
            clicks.push_back(e);
    }
    EXPECT_EQ(clicks, (std::vector<Event>{{GUEST_MOUSE_DOWN, 3, 0, 0, 160, 100},
                                          {GUEST_MOUSE_UP, 3, 0, 0, 160, 100}}));
}

// A full ring: the window's keys wait in the screen, which goes on showing
// the library's frames meanwhile, and follow in their order once the
// library has made room and said so.
TEST_F(GuestWindowTest, KeysWaitForRoomInAFullRingAndTheWindowGoesOn) {
    library = session->connect();
    ASSERT_NO_FATAL_FAILURE(start_run(1));
    ASSERT_EQ(desktop::shown_within(*display, window, letterboxed(first_rgb), 10s), 0);
    guest_event filler = guest_key_event(GUEST_KEY_DOWN, 1, 0);
    while (guest_ring_push(picture, &filler)) {
    }
    desktop::type_keys(*display, window, "a b");
    publish(second_colour);
    EXPECT_EQ(desktop::shown_within(*display, window, letterboxed(second_rgb), 10s), 0)
        << "the window stopped while its keys waited";
    EXPECT_EQ(picture->ring_head - picture->ring_tail, GUEST_RING_SIZE);
    EXPECT_EQ(picture->ring_waiting, 1u) << "the screen did not ask to be woken";

    // The library's part: the fillers taken, the writer woken.
    picture->ring_tail = picture->ring_head;
    ASSERT_EQ(__atomic_exchange_n(&picture->ring_waiting, 0u, __ATOMIC_SEQ_CST), 1u);
    screen_test::send_message(library, screen::msg_room);
    EXPECT_EQ(take(4), (std::vector<Event>{{GUEST_KEY_DOWN, 0, 97, 0, 0, 0},
                                           {GUEST_KEY_UP, 0, 97, 0, 0, 0},
                                           {GUEST_KEY_DOWN, 0, 98, 0, 0, 0},
                                           {GUEST_KEY_UP, 0, 98, 0, 0, 0}}));
}

TEST_F(GuestWindowTest, ClosingTheWindowTellsTheGuestToQuit) {
    ASSERT_NO_FATAL_FAILURE(start_run(1));
    ASSERT_EQ(desktop::shown_within(*display, window, letterboxed(first_rgb), 10s), 0);
    ASSERT_TRUE(desktop::ask_window_to_close(*display, window));
    EXPECT_TRUE(within([&] { return __atomic_load_n(&picture->quit, __ATOMIC_ACQUIRE) != 0; }));
    screen::Locked lock(session->memory());
    EXPECT_TRUE(session->memory().window.closed);
}

} // namespace
