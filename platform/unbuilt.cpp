// Placeholders that abort until the real operation is built; every one is
#pragma GCC diagnostic ignored "-Wunused-parameter"
// overridden by a strong definition. This file goes once all are built.
#include <cstdio>
#include <cstdlib>

#include "platform/gfx.h"
#include "platform/dos_calls.h"
#include "platform/config.h"
#include "platform/session.h"
#include "platform/trace.h"
#include "platform/critical.h"
#include "platform/keymap.h"
#include "platform/keyscript.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "platform/headless.h"
#include "platform/clock.h"
#include "platform/terminal.h"
#include "platform/dospath.h"
#include "platform/names.h"
#include "platform/programs.h"
#include "platform/attributes.h"
#include "platform/farmem.h"
#include "platform/video_backends.h"

using namespace machine;
using namespace keymap;
using namespace keyscript;
using namespace dospath;
using namespace names;

namespace {
// Ends every placeholder function below. It is noreturn so that a placeholder with a return value,
// such as gfx::graphresult, needs no return statement and draws no warning for lacking one. If it
// ever came back, flowing off the end of such a function would be undefined behaviour, so any
// change here must still never return.
[[noreturn]] void unbuilt(const char* name) {
    // The name is a literal typed by hand at each call, so it has to be kept in step when a
    // function is renamed. A call of gfx::bar prints "unbuilt: gfx::bar". stderr is not buffered,
    // so the line is out before the abort.
    std::fprintf(stderr, "unbuilt: %s\n", name);
    // abort() runs neither atexit handlers nor static destructors, and nothing that dos::exit does
    // on the way out happens either. dos::exit could not be called here instead: it has a
    // placeholder too, and that would call back into this function without end.
    std::abort();
}
} // namespace

// The weak attribute lets the linker drop this definition without an error when another object
// file has a strong one of the same signature. The real one must be strong: between two weak ones
// the linker keeps the first it meets. A static library needs care as well, since a symbol already
// defined weakly does not by itself pull a member out of an archive.
__attribute__((weak)) void gfx::initgraph(int* driver, int* mode, const char* directory) { unbuilt("gfx::initgraph"); }
// The result type is not part of a plain function's linker symbol, so the linker would not notice
// a real definition with another one. Both sides are checked only against the declaration in the
// header.
__attribute__((weak)) int gfx::graphresult() { unbuilt("gfx::graphresult"); }
__attribute__((weak)) const char* gfx::grapherrormsg(int code) { unbuilt("gfx::grapherrormsg"); }
__attribute__((weak)) void gfx::closegraph() { unbuilt("gfx::closegraph"); }
__attribute__((weak)) void gfx::cleardevice() { unbuilt("gfx::cleardevice"); }
__attribute__((weak)) void gfx::setactivepage(int page) { unbuilt("gfx::setactivepage"); }
__attribute__((weak)) void gfx::setvisualpage(int page) { unbuilt("gfx::setvisualpage"); }
__attribute__((weak)) void gfx::setbkcolor(int colour) { unbuilt("gfx::setbkcolor"); }
__attribute__((weak)) void gfx::setcolor(int colour) { unbuilt("gfx::setcolor"); }
__attribute__((weak)) void gfx::setfillstyle(int pattern, int colour) { unbuilt("gfx::setfillstyle"); }
__attribute__((weak)) void gfx::bar(int left, int top, int right, int bottom) { unbuilt("gfx::bar"); }
__attribute__((weak)) void gfx::rectangle(int left, int top, int right, int bottom) { unbuilt("gfx::rectangle"); }
__attribute__((weak)) void gfx::line(int x1, int y1, int x2, int y2) { unbuilt("gfx::line"); }
__attribute__((weak)) void gfx::ellipse(int x, int y, int start_angle, int end_angle, int x_radius, int y_radius) { unbuilt("gfx::ellipse"); }
__attribute__((weak)) void gfx::outtextxy(int x, int y, const char* text) { unbuilt("gfx::outtextxy"); }
__attribute__((weak)) unsigned gfx::imagesize(int left, int top, int right, int bottom) { unbuilt("gfx::imagesize"); }
__attribute__((weak)) void gfx::getimage(int left, int top, int right, int bottom, void* buffer) { unbuilt("gfx::getimage"); }
__attribute__((weak)) void gfx::putimage(int left, int top, const void* buffer, int op) { unbuilt("gfx::putimage"); }
__attribute__((weak)) int gfx::getpixel(int x, int y) { unbuilt("gfx::getpixel"); }
__attribute__((weak)) int gfx::getpixel_on_page(int page, int x, int y) { unbuilt("gfx::getpixel_on_page"); }
// The real one in start.cpp loads the configuration, opens the trace, opens the session and, when
// headless, loads the key script. A program with only that part built therefore stops first at
// machine::load_config.
__attribute__((weak)) void dos::start_program(int argc, char** argv) { unbuilt("dos::start_program"); }
// Callers are compiled on the promise that control does not come back, so the real definition must
// keep it too; the one in start.cpp does so by ending in std::_Exit.
[[noreturn]] __attribute__((weak)) void dos::exit(int code) { unbuilt("dos::exit"); }
__attribute__((weak)) int dos::getdisk() { unbuilt("dos::getdisk"); }
__attribute__((weak)) int dos::setdisk(int drive) { unbuilt("dos::setdisk"); }
__attribute__((weak)) int dos::chdir(const char* path) { unbuilt("dos::chdir"); }
__attribute__((weak)) char* dos::getcwd(char* buffer, int size) { unbuilt("dos::getcwd"); }
__attribute__((weak)) int dos::getcurdir(int drive, char* directory) { unbuilt("dos::getcurdir"); }
__attribute__((weak)) int dos::mkdir(const char* path) { unbuilt("dos::mkdir"); }
__attribute__((weak)) int dos::rmdir(const char* path) { unbuilt("dos::rmdir"); }
__attribute__((weak)) int dos::findfirst(const char* pattern, ffblk* block, int attrib) { unbuilt("dos::findfirst"); }
__attribute__((weak)) int dos::findnext(ffblk* block) { unbuilt("dos::findnext"); }
// Namespace dos gives this a symbol apart from the C library's open, so neither can stand in for
// the other at link time. The same holds for close, read, write and the other familiar names here.
// A call that loses its dos:: may reach the host's function instead and never show up as unbuilt.
__attribute__((weak)) int dos::open(const char* path, int flags) { unbuilt("dos::open"); }
__attribute__((weak)) int dos::close(int handle) { unbuilt("dos::close"); }
__attribute__((weak)) int dos::read(int handle, void* buffer, unsigned count) { unbuilt("dos::read"); }
__attribute__((weak)) int dos::write(int handle, const void* buffer, unsigned count) { unbuilt("dos::write"); }
__attribute__((weak)) long dos::lseek(int handle, long offset, int whence) { unbuilt("dos::lseek"); }
__attribute__((weak)) int dos::eof(int handle) { unbuilt("dos::eof"); }
__attribute__((weak)) std::FILE* dos::fdopen(int handle, const char* mode) { unbuilt("dos::fdopen"); }
__attribute__((weak)) int dos::unlink(const char* path) { unbuilt("dos::unlink"); }
__attribute__((weak)) int dos::rename(const char* from, const char* to) { unbuilt("dos::rename"); }
__attribute__((weak)) int dos::chmod(const char* path, int mode) { unbuilt("dos::chmod"); }
__attribute__((weak)) int dos::_chmod(const char* path, int function, int attrib) { unbuilt("dos::_chmod"); }
__attribute__((weak)) char* dos::strlwr(char* text) { unbuilt("dos::strlwr"); }
__attribute__((weak)) char* dos::strupr(char* text) { unbuilt("dos::strupr"); }
__attribute__((weak)) int dos::strnicmp(const char* a, const char* b, std::size_t n) { unbuilt("dos::strnicmp"); }
__attribute__((weak)) char* dos::strset(char* text, int ch) { unbuilt("dos::strset"); }
__attribute__((weak)) int dos::spawnv(int mode, const char* path, char* const argv[]) { unbuilt("dos::spawnv"); }
__attribute__((weak)) int dos::system(const char* command) { unbuilt("dos::system"); }
// Parameter types are looked up as if from inside dos, because they follow the qualified function
// name. That is why CriticalErrorHandler needs no prefix although this file has no using directive
// for dos.
__attribute__((weak)) void dos::harderr(CriticalErrorHandler handler) { unbuilt("dos::harderr"); }
// Like dos::exit, this is declared not to return, and a real definition has to hold to that.
[[noreturn]] __attribute__((weak)) void dos::hardretn(int result) { unbuilt("dos::hardretn"); }
__attribute__((weak)) int dos::kbhit() { unbuilt("dos::kbhit"); }
__attribute__((weak)) int dos::getch() { unbuilt("dos::getch"); }
__attribute__((weak)) int dos::bdos(int function, unsigned dx, unsigned al) { unbuilt("dos::bdos"); }
__attribute__((weak)) void dos::poke(unsigned segment, unsigned offset, int value) { unbuilt("dos::poke"); }
__attribute__((weak)) void dos::delay(unsigned milliseconds) { unbuilt("dos::delay"); }
__attribute__((weak)) void dos::sleep(unsigned seconds) { unbuilt("dos::sleep"); }
__attribute__((weak)) std::int64_t dos::time(std::int64_t* result) { unbuilt("dos::time"); }
// The word struct is needed: dos::time is also a function, and its name hides a type of the same
// name in a plain lookup.
__attribute__((weak)) void dos::gettime(struct time* now) { unbuilt("dos::gettime"); }
__attribute__((weak)) void dos::getdate(struct date* today) { unbuilt("dos::getdate"); }
__attribute__((weak)) int dos::rand() { unbuilt("dos::rand"); }
__attribute__((weak)) void dos::srand(unsigned seed) { unbuilt("dos::srand"); }
__attribute__((weak)) unsigned long dos::farcoreleft() { unbuilt("dos::farcoreleft"); }
__attribute__((weak)) void* dos::farmalloc(unsigned long size) { unbuilt("dos::farmalloc"); }
__attribute__((weak)) void dos::farfree(void* block) { unbuilt("dos::farfree"); }
__attribute__((weak)) void dos::clrscr() { unbuilt("dos::clrscr"); }
__attribute__((weak)) void dos::clreol() { unbuilt("dos::clreol"); }
__attribute__((weak)) void dos::gotoxy(int column, int row) { unbuilt("dos::gotoxy"); }
__attribute__((weak)) int dos::wherex() { unbuilt("dos::wherex"); }
__attribute__((weak)) int dos::wherey() { unbuilt("dos::wherey"); }
__attribute__((weak)) void dos::textcolor(int colour) { unbuilt("dos::textcolor"); }
__attribute__((weak)) void dos::textbackground(int colour) { unbuilt("dos::textbackground"); }
__attribute__((weak)) void dos::textattr(int attribute) { unbuilt("dos::textattr"); }
__attribute__((weak)) void dos::gettextinfo(text_info* info) { unbuilt("dos::gettextinfo"); }
__attribute__((weak)) int dos::cputs(const char* text) { unbuilt("dos::cputs"); }
__attribute__((weak)) int dos::puts(const char* text) { unbuilt("dos::puts"); }
// A return type stands before the qualified name and is looked up at file scope, so the bare
// Config relies on the using directive for machine above. Key, Item, Located and Directory below
// rely on those for their own namespaces in the same way.
__attribute__((weak)) Config machine::parse_config(std::string_view text, const std::string& base_dir, const std::string& home) { unbuilt("machine::parse_config"); }
__attribute__((weak)) Config machine::default_config(const std::string& home) { unbuilt("machine::default_config"); }
__attribute__((weak)) void machine::load_config() { unbuilt("machine::load_config"); }
// The real one returns early for a session that needs no setting up. Otherwise it fills in the
// current drive and directory, saves the session, and starts the screen unless the machine is
// headless or uses the terminal as its console.
__attribute__((weak)) void machine::session_open() { unbuilt("machine::session_open"); }
// session_open calls this only after it has stored the drive and directory in state, so that the
// saved session already holds them.
__attribute__((weak)) void machine::session_save() { unbuilt("machine::session_save"); }
__attribute__((weak)) void machine::session_reload() { unbuilt("machine::session_reload"); }
// dos::exit calls this after video::close, and the order matters: closing the window writes its
// place into state, which has to happen before the session is left.
__attribute__((weak)) void machine::session_close() { unbuilt("machine::session_close"); }
__attribute__((weak)) const std::string& machine::session_dir() { unbuilt("machine::session_dir"); }
// start_program calls this whether or not a trace is wanted; the test for that is inside the real
// function. Left as a placeholder, it stops every program at its start, not just traced ones.
__attribute__((weak)) void machine::trace_open(const std::string& program_name) { unbuilt("machine::trace_open"); }
// dos::exit traces "exit" and the code before anything else, so with this unbuilt even a plain
// exit with code 0 ends in an abort.
__attribute__((weak)) void machine::trace_event(const std::string& text) { unbuilt("machine::trace_event"); }
__attribute__((weak)) std::string machine::trace_words(const std::vector<std::string>& words) { unbuilt("machine::trace_words"); }
__attribute__((weak)) bool critical::drive_ready(int drive) { unbuilt("critical::drive_ready"); }
__attribute__((weak)) void critical::ensure_ready(int drive) { unbuilt("critical::ensure_ready"); }
__attribute__((weak)) std::optional<Key> keymap::key_from_name(std::string_view name) { unbuilt("keymap::key_from_name"); }
__attribute__((weak)) std::optional<Key> keymap::key_from_char(char c) { unbuilt("keymap::key_from_char"); }
__attribute__((weak)) std::uint16_t keymap::bios_pair(Key key, bool caps_lock) { unbuilt("keymap::bios_pair"); }
__attribute__((weak)) std::vector<Item> keyscript::parse(std::string_view text) { unbuilt("keyscript::parse"); }
__attribute__((weak)) void keyboard::push(machine::BiosKey key) { unbuilt("keyboard::push"); }
__attribute__((weak)) bool keyboard::buffer_empty() { unbuilt("keyboard::buffer_empty"); }
__attribute__((weak)) void keyboard::note_activity() { unbuilt("keyboard::note_activity"); }
// The real open, close, pump and flush in video.cpp only choose between the headless and window
// functions further down, by config.headless.
__attribute__((weak)) int video::open() { unbuilt("video::open"); }
__attribute__((weak)) void video::close() { unbuilt("video::close"); }
__attribute__((weak)) void video::pump(bool wait) { unbuilt("video::pump"); }
__attribute__((weak)) void video::flush() { unbuilt("video::flush"); }
// This and the gfx functions down to view_generation are declared in video.h, not with the drawing
// calls: they are what the display reads from the graphics side.
__attribute__((weak)) const std::uint8_t* gfx::page_pixels(int page) { unbuilt("gfx::page_pixels"); }
__attribute__((weak)) int gfx::visual_page() { unbuilt("gfx::visual_page"); }
__attribute__((weak)) int gfx::background_colour() { unbuilt("gfx::background_colour"); }
__attribute__((weak)) const std::uint8_t* gfx::palette_rgb() { unbuilt("gfx::palette_rgb"); }
// dos::exit asks this on every exit, so a program that never draws still needs it built. An abort
// here comes after the terminal is restored but before session_close, so the session is not left
// in order.
__attribute__((weak)) bool gfx::graphics_on() { unbuilt("gfx::graphics_on"); }
__attribute__((weak)) unsigned long gfx::view_generation() { unbuilt("gfx::view_generation"); }
__attribute__((weak)) void headless::poll(bool waiting) { unbuilt("headless::poll"); }
__attribute__((weak)) void headless::snap(const std::string& host_path) { unbuilt("headless::snap"); }
__attribute__((weak)) std::int64_t machine::clock_now_ms() { unbuilt("machine::clock_now_ms"); }
__attribute__((weak)) void machine::clock_advance_to(std::int64_t ms) { unbuilt("machine::clock_advance_to"); }
__attribute__((weak)) bool terminal::output_is_tty() { unbuilt("terminal::output_is_tty"); }
__attribute__((weak)) bool terminal::input_is_tty() { unbuilt("terminal::input_is_tty"); }
__attribute__((weak)) void terminal::enter_raw() { unbuilt("terminal::enter_raw"); }
// dos::exit calls this without first checking whether raw mode was entered.
__attribute__((weak)) void terminal::restore() { unbuilt("terminal::restore"); }
__attribute__((weak)) std::optional<machine::BiosKey> terminal::read_key(bool wait) { unbuilt("terminal::read_key"); }
__attribute__((weak)) bool dospath::parse(const char* text, Path& out) { unbuilt("dospath::parse"); }
__attribute__((weak)) std::string dospath::dos_text(const Path& path) { unbuilt("dospath::dos_text"); }
__attribute__((weak)) std::string dospath::dir_text(const Path& path) { unbuilt("dospath::dir_text"); }
__attribute__((weak)) Located dospath::locate(const Path& path) { unbuilt("dospath::locate"); }
__attribute__((weak)) const Directory* names::read_directory(const std::string& host_dir, bool is_root) { unbuilt("names::read_directory"); }
__attribute__((weak)) const Entry* names::find(const Directory& directory, std::string_view dos_name) { unbuilt("names::find"); }
__attribute__((weak)) bool names::valid_83(std::string_view name) { unbuilt("names::valid_83"); }
__attribute__((weak)) std::vector<std::string> names::assign(const std::vector<std::string>& host_names) { unbuilt("names::assign"); }
// The format and its arguments are dropped unread, so the text the caller meant to print does not
// appear in the message.
__attribute__((weak)) int dos::cprintf(const char*, ...) { unbuilt("dos::cprintf"); }
__attribute__((weak)) int dos::printf(const char*, ...) { unbuilt("dos::printf"); }
// This is an object, not a function, so nothing aborts when the real one is absent. Readers such
// as video::open then simply see a Config with its initial values. The same goes for state below.
__attribute__((weak)) machine::Config machine::config;
__attribute__((weak)) machine::State machine::state;
__attribute__((weak)) int programs::run(const std::string& dos_path, const std::vector<std::string>& args, Redirect redirect) { unbuilt("programs::run"); }
__attribute__((weak)) std::string programs::getenv(const std::string& name) { unbuilt("programs::getenv"); }
__attribute__((weak)) bool attributes::xattrs_supported(const std::string& host_path) { unbuilt("attributes::xattrs_supported"); }
__attribute__((weak)) int attributes::of_entry(const std::string& host_path, const std::string& host_name, bool is_dir, bool owner_writable) { unbuilt("attributes::of_entry"); }
__attribute__((weak)) bool attributes::set(const std::string& host_path, int attrib) { unbuilt("attributes::set"); }
__attribute__((weak)) bool machine::far_take(unsigned long size) { unbuilt("machine::far_take"); }
__attribute__((weak)) void machine::far_give(unsigned long size) { unbuilt("machine::far_give"); }
// Only the branch that video::open chooses is run, so a headless program can link with the window
// placeholders and never reach them. The real headless functions do nothing, apart from this one
// returning 0 for success.
__attribute__((weak)) int video::headless_open() { unbuilt("video::headless_open"); }
__attribute__((weak)) void video::headless_close() { unbuilt("video::headless_close"); }
__attribute__((weak)) void video::headless_pump(bool wait) { unbuilt("video::headless_pump"); }
__attribute__((weak)) void video::headless_flush() { unbuilt("video::headless_flush"); }
// The real one returns grOk at once when a window already exists. When SDL cannot start or shows
// no visible window, it cleans up and returns grNotDetected.
__attribute__((weak)) int video::window_open() { unbuilt("video::window_open"); }
// The real one does nothing without a window. Otherwise it remembers the window's place before
// destroying it, unless the user had closed the window, when the place was remembered already.
__attribute__((weak)) void video::window_close() { unbuilt("video::window_close"); }
__attribute__((weak)) void video::window_pump(bool wait) { unbuilt("video::window_pump"); }
__attribute__((weak)) void video::window_flush() { unbuilt("video::window_flush"); }
// start_program calls this last, after the session is open, and only when config.headless is set,
// so other programs do not reach it from there.
__attribute__((weak)) void headless::load_script() { unbuilt("headless::load_script"); }
