// What the X desktop tells: whether a window manager runs (EWMH's check
// window on the root names a window that names itself), where it puts a
// placed window, the keyboard layout and a key's place. Xlib stays in this
// file (its macros clash).
#include <SDL2/SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/keys/dos_layouts.h"
#include "platform/screen_process/desktop_layout.h"
#include "platform/screen_process/window_manager.h"

namespace screen_process {

namespace {

// A manager that says it answers a frame request does so at once.
constexpr int frame_answer_ms = 500;

// A check window that is gone must not end the process in Xlib's handler.
int ignore_error(Display*, XErrorEvent*) {
    return 0;
}

Window check_window_of(Display* display, Window window, Atom check) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        found = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return found;
}

bool x11_has_window_manager(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return false;
    XSync(display, False);
    auto previous = XSetErrorHandler(ignore_error);
    Window child = check_window_of(display, DefaultRootWindow(display), check);
    bool running = child != 0 && check_window_of(display, child, check) == child;
    XSync(display, False);
    XSetErrorHandler(previous);
    return running;
}

// The layout of the group in force now: a group switched with a toggle
// counts, as setxkbmap's names do.
std::string x11_desktop_layout(Display* display) {
    Atom names = XInternAtom(display, "_XKB_RULES_NAMES", True);
    if (names == 0) return "";
    XkbStateRec keyboard{};
    unsigned group = XkbGetState(display, XkbUseCoreKbd, &keyboard) == Success ? keyboard.group : 0;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string layout;
    if (XGetWindowProperty(display, DefaultRootWindow(display), names, 0, 1024, False, XA_STRING,
                           &type, &format, &count, &after, &data) == Success &&
        data && type == XA_STRING && format == 8)
        layout = layout_of_group({reinterpret_cast<const char*>(data), count}, group);
    if (data) XFree(data);
    return layout;
}

// The keys at the places that tell a layout, in dos_layouts' order.
constexpr SDL_Scancode telling_places[dos_layouts::telling_keys] = {
    SDL_SCANCODE_Y,        SDL_SCANCODE_Z, SDL_SCANCODE_Q,           SDL_SCANCODE_A,
    SDL_SCANCODE_M,        SDL_SCANCODE_W, SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET,
    SDL_SCANCODE_SEMICOLON};

// Where the desktop names none: what SDL's keymap (the compositor's, its
// group in force) gives at those places; a character key's SDL keycode is
// its Unicode value.
std::string keymap_layout() {
    std::u32string characters;
    for (SDL_Scancode place : telling_places)
        characters.push_back(static_cast<char32_t>(SDL_GetKeyFromScancode(place)));
    return dos_layouts::desktop_of_characters(characters);
}

std::optional<Display*> x11_display(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    return info.info.x11.display;
}

// _NET_FRAME_EXTENTS: left, right, top, bottom, as the manager set them.
std::optional<Frame> x11_frame_extents(Display* display, Window window) {
    Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
    if (extents == 0) return {};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<Frame> frame;
    if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 4) {
        const long* sides = reinterpret_cast<const long*>(data);
        frame = Frame{static_cast<int>(sides[2]), static_cast<int>(sides[0]),
                      static_cast<int>(sides[3]), static_cast<int>(sides[1])};
    }
    if (data) XFree(data);
    return frame;
}

// Whether the manager lists the atom in _NET_SUPPORTED.
bool supports(Display* display, Atom wanted) {
    Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    if (supported == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        data && type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    if (data) XFree(data);
    return found;
}

// The manager's answer comes as a property change on the window: until it
// is there, or the time is up.
std::optional<Frame> frame_set_within(Display* display, Window window, int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (std::optional<Frame> frame = x11_frame_extents(display, window)) return frame;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&connection, 1, static_cast<int>(left.count())) <= 0)
            return {};
    }
}

} // namespace

std::optional<Frame> frame_extents(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    return x11_frame_extents(info.info.x11.display, info.info.x11.window);
}

std::optional<Frame> frame_to_come(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    Display* display = info.info.x11.display;
    Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", True);
    if (request == 0 || !x11_has_window_manager(display) || !supports(display, request)) return {};
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = info.info.x11.window;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    return frame_set_within(display, info.info.x11.window, frame_answer_ms);
}

bool has_window_manager(SDL_Window* window) {
    // Wayland's compositor and SDL's own kmsdrm full screen need no help.
    std::optional<Display*> display = x11_display(window);
    return !display || x11_has_window_manager(*display);
}

std::string desktop_layout(SDL_Window* window) {
    std::optional<Display*> display = x11_display(window);
    return display ? x11_desktop_layout(*display) : keymap_layout();
}

int input_code_of(const SDL_SysWMmsg* message) {
    if (!message || message->subsystem != SDL_SYSWM_X11) return -1;
    const XEvent& event = message->msg.x11.event;
    if (event.type != KeyPress && event.type != KeyRelease) return -1;
    // X's keycodes are the kernel's input codes plus 8.
    return static_cast<int>(event.xkey.keycode) - 8;
}

// A window manager puts a new window's frame at the place asked for (the
// north-west gravity SDL leaves), so a window opened at the client-area
// place the last one had would come back lower by its title bar. Static
// gravity asks for the client area to stand there.
void place_client_area(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    long supplied = 0;
    XGetWMNormalHints(display, info.info.x11.window, hints, &supplied);
    hints->flags |= PWinGravity;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(display, info.info.x11.window, hints);
    XFree(hints);
}

} // namespace screen_process
