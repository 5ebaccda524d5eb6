// The library preloaded into the real DOSBox, headless: it answers the
// handshake, publishes nothing before the marker file exists, then DOSBox's
// text screen (640x400, 8 bits through the palette), hands our keys to
// DOSBox and ends it on quit. Without the picture's variable it stays out
// of DOSBox's way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/display/guest_picture.h"
#include "platform/display/guest_ring.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Colour = std::tuple<int, int, int>;

bool dosbox_installed() {
    return std::system("command -v dosbox > /dev/null 2>&1") == 0;
}

// Writes the cells "HI" in yellow on blue (attribute 1Eh) at the top left
// of B800:0000, puts the cursor on row 5 (out of their way), then waits
// half a second (INT 15h AH=86h, CX:DX = 0007A120h = 500000 us) so DOSBox
// draws the cells for many frames before the batch writes the marker.
const std::string show_com = std::string("\xB8\x00\xB8" // mov ax,0B800h
                                         "\x8E\xC0"     // mov es,ax
                                         "\x31\xFF"     // xor di,di
                                         "\xBE\x27\x01" // mov si,0127h (the cells below)
                                         "\xB9\x04\x00" // mov cx,4
                                         "\xF3\xA4"     // rep movsb
                                         "\xB4\x02"     // mov ah,02h (set the cursor)
                                         "\x30\xFF"     // xor bh,bh  (page 0)
                                         "\xBA\x00\x05" // mov dx,0500h (row 5, column 0)
                                         "\xCD\x10"     // int 10h
                                         "\xB4\x86"     // mov ah,86h (wait CX:DX us)
                                         "\xB9\x07\x00" // mov cx,0007h
                                         "\xBA\x20\xA1" // mov dx,0A120h
                                         "\xCD\x15"     // int 15h
                                         "\xB8\x00\x4C" // mov ax,4C00h
                                         "\xCD\x21"     // int 21h
                                         "H\x1EI\x1E",  // 0127h: 39 bytes of code before
                                         43);

// The batch: the cells, then the marker, then a choice whose answer is
// written to KEY.TXT, then a choice nobody answers (only quit ends it).
// DOSBox opens a line's redirection before it looks at an IF, so the answer
// is written on one branch of a goto.
const char* autoexec = "@echo off\n"
                       "mount w \"{work}\"\n"
                       "w:\n"
                       "cls\n"
                       "show\n"
                       "echo x> W:\\SHOWN\n"
                       "choice /c:yn pick\n"
                       "if errorlevel 2 goto no\n"
                       "echo y> W:\\KEY.TXT\n"
                       "goto asked\n"
                       ":no\n"
                       "echo n> W:\\KEY.TXT\n"
                       ":asked\n"
                       "choice /c:yn stay\n";

// A whole frame as read between two equal even sequence counts.
struct Frame {
    uint32_t width = 0, height = 0, pitch = 0, bits_per_pixel = 0, bytes_per_pixel = 0;
    uint32_t has_palette = 0;
    uint8_t palette[256][4] = {};
    std::vector<uint8_t> pixels;

    // The colours of the 8x16 cell at text row and column, through the palette.
    std::set<Colour> cell_colours(int row, int column) const {
        std::set<Colour> colours;
        for (int y = row * 16; y < row * 16 + 16; ++y)
            for (int x = column * 8; x < column * 8 + 8; ++x) {
                const uint8_t* c = palette[pixels[y * pitch + x]];
                colours.insert({c[0], c[1], c[2]});
            }
        return colours;
    }
};

bool wait_until(const std::function<bool()>& condition, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GuestLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed (tools/deps installs it)";
        std::string folder = (fs::temp_directory_path() / "roamer-guest-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        top = folder;
        fs::create_directories(top / "home");
        fs::create_directories(work());
        std::ofstream(work() / "SHOW.COM", std::ios::binary) << show_com;
        make_picture();
    }

    void TearDown() override {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        if (picture) ::munmap(picture, sizeof(struct guest_picture));
        if (!top.empty()) fs::remove_all(top);
    }

    fs::path work() const { return top / "w"; }
    fs::path marker() const { return work() / "SHOWN"; }

    // Made as the machine makes it: zero-filled, the version, the magic last.
    void make_picture() {
        int fd = ::open((top / "guest").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, sizeof(struct guest_picture)), 0);
        void* mapped = ::mmap(nullptr, sizeof(struct guest_picture), PROT_READ | PROT_WRITE,
                              MAP_SHARED, fd, 0);
        ::close(fd);
        ASSERT_NE(mapped, MAP_FAILED);
        picture = static_cast<struct guest_picture*>(mapped);
        picture->version = GUEST_VERSION;
        __atomic_store_n(&picture->magic, GUEST_MAGIC, __ATOMIC_RELEASE);
    }

    void start_dosbox(const std::string& commands, bool with_picture) {
        std::string conf_text = "[sdl]\nusescancodes=false\n[mixer]\nnosound=true\n"
                                "[speaker]\npcspeaker=false\n[autoexec]\n" +
                                commands;
        std::size_t at = conf_text.find("{work}");
        if (at != std::string::npos) conf_text.replace(at, 6, work().string());
        fs::path conf = top / "dosbox.conf";
        std::ofstream(conf) << conf_text;

        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry) {
            std::string text(*entry);
            std::string name = text.substr(0, text.find('='));
            if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "HOME" &&
                name != "LD_PRELOAD" && !name.starts_with("SDL_") && !name.starts_with("ROAMER_"))
                env.push_back(text);
        }
        env.push_back("HOME=" + (top / "home").string());
        env.push_back("SDL_VIDEODRIVER=dummy");
        env.push_back("SDL_AUDIODRIVER=dummy");
        env.push_back(std::string("LD_PRELOAD=") + ROAMER_GUEST_LIBRARY);
        if (with_picture) {
            env.push_back(std::string(GUEST_ENV_PICTURE) + "=" + (top / "guest").string());
            env.push_back(std::string(GUEST_ENV_MARKER) + "=" + marker().string());
        }
        std::vector<std::string> words{"dosbox", "-conf", conf.string()};
        std::vector<char*> argv, envp;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int failed = ::posix_spawnp(&child, "dosbox", &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(failed, 0) << "dosbox did not start";
    }

    uint32_t load(const uint32_t& field) const { return __atomic_load_n(&field, __ATOMIC_ACQUIRE); }

    // DOSBox's exit status once it has ended by itself; -1 while it runs.
    int ended() {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) != child) return -1;
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    void put_event(uint8_t type, uint16_t key) {
        uint32_t head = picture->ring_head;
        picture->ring[head % GUEST_RING_SIZE] = {type, 0, key, 0, 0, 0};
        __atomic_store_n(&picture->ring_head, head + 1, __ATOMIC_RELEASE);
    }

    Frame read_frame() const {
        Frame frame;
        for (;;) {
            uint32_t before = load(picture->sequence);
            if (before & 1) continue;
            frame.width = picture->width;
            frame.height = picture->height;
            frame.pitch = picture->pitch;
            frame.bits_per_pixel = picture->bits_per_pixel;
            frame.bytes_per_pixel = picture->bytes_per_pixel;
            frame.has_palette = picture->has_palette;
            std::memcpy(frame.palette, picture->palette, sizeof frame.palette);
            std::size_t bytes = std::min<std::size_t>(std::size_t(frame.pitch) * frame.height,
                                                      sizeof picture->pixels);
            frame.pixels.assign(picture->pixels, picture->pixels + bytes);
            __atomic_thread_fence(__ATOMIC_ACQUIRE);
            if (__atomic_load_n(&picture->sequence, __ATOMIC_RELAXED) == before) return frame;
        }
    }

    fs::path top;
    struct guest_picture* picture = nullptr;
    pid_t child = -1;
};

TEST_F(GuestLibrary, ShowsDosboxAfterTheMarkerTakesKeysAndQuits) {
    start_dosbox(autoexec, true);
    ASSERT_TRUE(
        wait_until([&] { return load(picture->answer) == GUEST_MAGIC; }, std::chrono::seconds(10)))
        << "no handshake";

    // Until the marker is there nothing is published, though DOSBox draws
    // the cells for half a second before it: published is read first, so a
    // frame published only after the marker never counts against it.
    bool early = false;
    ASSERT_TRUE(wait_until(
        [&] {
            uint32_t published = load(picture->published);
            bool shown = fs::exists(marker());
            early = early || (!shown && published > 0);
            return shown;
        },
        std::chrono::seconds(20)))
        << "the batch never wrote the marker";
    EXPECT_FALSE(early) << "published before the marker";
    ASSERT_TRUE(wait_until([&] { return load(picture->published) > 0; }, std::chrono::seconds(5)))
        << "nothing published after the marker";

    Frame frame = read_frame();
    EXPECT_EQ(frame.width, 640u);  // 80 columns of 8 pixels
    EXPECT_EQ(frame.height, 400u); // 25 rows of 16
    EXPECT_EQ(frame.pitch, 640u);
    EXPECT_EQ(frame.bits_per_pixel, 8u);
    EXPECT_EQ(frame.bytes_per_pixel, 1u);
    ASSERT_EQ(frame.has_palette, 1u);
    // The VGA's 6-bit DAC levels 2Ah and 3Fh reach SDL as 170 and 255
    // (DOSBox widens v to v << 2 | v >> 4); 15h becomes 85.
    const Colour yellow{255, 255, 85}, blue{0, 0, 170}, black{0, 0, 0};
    EXPECT_EQ(frame.cell_colours(0, 0), (std::set<Colour>{yellow, blue})) << "the H";
    EXPECT_EQ(frame.cell_colours(0, 1), (std::set<Colour>{yellow, blue})) << "the I";
    EXPECT_EQ(frame.cell_colours(3, 40), std::set<Colour>{black}) << "an empty cell";

    // SDLK_n (110), pressed and released: choice answers 2.
    put_event(GUEST_KEY_DOWN, 110);
    put_event(GUEST_KEY_UP, 110);
    fs::path answer = work() / "KEY.TXT";
    ASSERT_TRUE(wait_until([&] { return read_file(answer).size() >= 1; }, std::chrono::seconds(10)))
        << "the key never reached DOSBox";
    EXPECT_EQ(read_file(answer).substr(0, 1), "n");
    EXPECT_EQ(load(picture->ring_tail), 2u);

    // The second choice waits for ever: only the quit ends DOSBox.
    EXPECT_EQ(ended(), -1);
    __atomic_store_n(&picture->quit, 1u, __ATOMIC_RELEASE);
    int status = -1;
    ASSERT_TRUE(wait_until([&] { return (status = ended()) >= 0; }, std::chrono::seconds(10)))
        << "DOSBox did not quit";
    EXPECT_EQ(status, 0);
}

TEST_F(GuestLibrary, WithoutThePictureItLeavesDosboxAlone) {
    start_dosbox("mount w \"{work}\"\necho x> W:\\DONE\nexit\n", false);
    int status = -1;
    ASSERT_TRUE(wait_until([&] { return (status = ended()) >= 0; }, std::chrono::seconds(20)))
        << "DOSBox did not end";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(work() / "DONE"));
    EXPECT_EQ(picture->answer, 0u);
    EXPECT_EQ(picture->published, 0u);
}

} // namespace
