/* Preloaded into DOSBox (LD_PRELOAD): DOSBox's SDL 1.2 picture goes into the
   guest picture (platform/display/guest_picture.h) and the events of its ring
   come back to DOSBox ahead of SDL's own. Without GUEST_ENV_PICTURE in the
   environment every call goes straight to SDL.

   DOSBox calls SDL from one thread, so the state here needs no lock; only
   the shared file is read and written with atomics. Nothing is allocated
   after the start. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE /* RTLD_NEXT */
#endif
#include <SDL.h>

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/display/guest_picture.h"

/* screen::msg_drawn of platform/display/screen_protocol.h (C++ only). */
#define SCREEN_MSG_DRAWN 'D'

/* The real SDL function of that name, looked up once. */
#define REAL(name)                                                                                 \
    static __typeof__(&name) real_##name;                                                          \
    if (!real_##name) real_##name = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

static struct guest_picture* picture; /* NULL: the library stays out of the way */
static char marker[4096];             /* empty: publish from the start */
static int marker_seen;
static char socket_path[sizeof(((struct sockaddr_un*)0)->sun_path)];
static int screen_fd = -1;
static int screen_gone; /* no screen, or it closed its end */

static SDL_Surface* screen;  /* the surface of the last SDL_SetVideoMode */
static int whole_frame_next; /* copy the whole surface at the next publish */
static SDL_Color palette[256];
static int calling_sdl; /* SDL calls its own public functions: those pass straight through */

static int quit_handed;
static Uint16 mouse_x, mouse_y;
static Uint8 mouse_buttons; /* SDL_BUTTON() bits held */

__attribute__((constructor)) static void guest_start(void) {
    const char* path = getenv(GUEST_ENV_PICTURE);
    if (!path) return;
    int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    void* mapped = MAP_FAILED;
    if (fstat(fd, &st) == 0 && st.st_size == (off_t)sizeof(struct guest_picture))
        mapped =
            mmap(NULL, sizeof(struct guest_picture), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) return;
    struct guest_picture* shared = mapped;
    if (__atomic_load_n(&shared->magic, __ATOMIC_ACQUIRE) != GUEST_MAGIC ||
        shared->version != GUEST_VERSION) {
        munmap(mapped, sizeof(struct guest_picture));
        return;
    }
    const char* marker_path = getenv(GUEST_ENV_MARKER);
    if (marker_path) snprintf(marker, sizeof marker, "%s", marker_path);
    const char* socket_env = getenv(GUEST_ENV_SOCKET);
    if (socket_env && strlen(socket_env) < sizeof socket_path)
        snprintf(socket_path, sizeof socket_path, "%s", socket_env);
    else
        screen_gone = 1;
    picture = shared;
    __atomic_store_n(&picture->answer, GUEST_MAGIC, __ATOMIC_RELEASE);
}

/* Waking the screen */

static int connect_screen(void) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    memcpy(address.sun_path, socket_path, sizeof socket_path);
    if (connect(fd, (struct sockaddr*)&address, sizeof address) != 0) {
        /* A full backlog is worth another try at the next frame. */
        if (errno != EAGAIN) screen_gone = 1;
        close(fd);
        return 0;
    }
    screen_fd = fd;
    return 1;
}

/* The screen's messages to us ('R', 'K') mean nothing here: dropped, so its
   side never fills. */
static void drop_screen_messages(void) {
    char bytes[64];
    for (;;) {
        ssize_t got = recv(screen_fd, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got > 0) continue;
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            close(screen_fd);
            screen_fd = -1;
            screen_gone = 1;
        }
        if (got == 0 || errno != EINTR) return;
    }
}

static void wake_screen(void) {
    if (__atomic_exchange_n(&picture->unseen, 1, __ATOMIC_ACQ_REL) != 0) return;
    if (screen_gone || (screen_fd < 0 && !connect_screen())) return;
    drop_screen_messages();
    if (screen_fd < 0) return;
    char drawn = SCREEN_MSG_DRAWN;
    send(screen_fd, &drawn, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
}

/* Publishing */

static int publishable(const SDL_Surface* surface) {
    return surface && surface->pixels && surface->w > 0 && surface->h > 0 &&
           surface->w <= GUEST_MAX_WIDTH && surface->h <= GUEST_MAX_HEIGHT &&
           surface->format->BytesPerPixel >= 1 &&
           surface->format->BytesPerPixel <= GUEST_MAX_BYTES_PER_PIXEL;
}

/* Nothing is shown before the before program has put its screen up; the
   marker is looked for once a frame until it is there. */
static int marker_exists(void) {
    if (!marker_seen && (marker[0] == 0 || access(marker, F_OK) == 0)) {
        marker_seen = 1;
        whole_frame_next = 1;
    }
    return marker_seen;
}

static void write_format(const SDL_Surface* surface) {
    const SDL_PixelFormat* format = surface->format;
    picture->width = (uint32_t)surface->w;
    picture->height = (uint32_t)surface->h;
    picture->bytes_per_pixel = format->BytesPerPixel;
    picture->bits_per_pixel = format->BitsPerPixel;
    picture->pitch = (uint32_t)surface->w * format->BytesPerPixel;
    picture->red_mask = format->Rmask;
    picture->green_mask = format->Gmask;
    picture->blue_mask = format->Bmask;
    picture->has_palette = format->BitsPerPixel == 8 && format->palette != NULL;
}

static void write_palette(void) {
    for (int i = 0; i < 256; ++i) {
        picture->palette[i][0] = palette[i].r;
        picture->palette[i][1] = palette[i].g;
        picture->palette[i][2] = palette[i].b;
        picture->palette[i][3] = 0;
    }
}

/* Copies a rectangle of the surface, clipped to it, into pixels[], and
   widens the changed bounds by it. */
static void copy_rectangle(const SDL_Surface* surface, int x, int y, int w, int h) {
    struct guest_bounds b = guest_bounds_clip(x, y, w, h, surface->w, surface->h);
    if (guest_bounds_empty(b)) return;
    size_t bytes = surface->format->BytesPerPixel;
    size_t row_bytes = (size_t)(b.right - b.left) * bytes;
    const uint8_t* from =
        (const uint8_t*)surface->pixels + (size_t)b.top * surface->pitch + b.left * bytes;
    uint8_t* to = picture->pixels + (size_t)b.top * picture->pitch + b.left * bytes;
    for (int row = b.top; row < b.bottom; ++row, from += surface->pitch, to += picture->pitch)
        memcpy(to, from, row_bytes);
    guest_widen_changed(&picture->changed, b);
}

/* One frame into the picture: the changed rectangles (none for a palette
   change), or everything after the marker's arrival and after a new mode. */
static void publish(const SDL_Surface* surface, int count, const SDL_Rect* rects) {
    if (surface != screen || !marker_exists() || !publishable(surface)) return;
    uint32_t sequence = __atomic_load_n(&picture->sequence, __ATOMIC_RELAXED);
    __atomic_store_n(&picture->sequence, sequence + 1, __ATOMIC_RELAXED);
    __atomic_thread_fence(__ATOMIC_RELEASE); /* the odd count before any byte of the frame */
    if (whole_frame_next) {
        write_format(surface);
        copy_rectangle(surface, 0, 0, surface->w, surface->h);
        whole_frame_next = 0;
    } else {
        for (int i = 0; i < count; ++i)
            copy_rectangle(surface, rects[i].x, rects[i].y, rects[i].w, rects[i].h);
    }
    write_palette();
    __atomic_store_n(&picture->sequence, sequence + 2, __ATOMIC_RELEASE);
    __atomic_add_fetch(&picture->published, 1, __ATOMIC_RELEASE);
    wake_screen();
}

static void keep_palette(const SDL_Color* colors, int first, int count) {
    for (int i = 0; i < count; ++i)
        if (first + i >= 0 && first + i < 256) palette[first + i] = colors[i];
}

/* The picture calls */

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
    REAL(SDL_SetVideoMode);
    calling_sdl++;
    SDL_Surface* surface = real_SDL_SetVideoMode(width, height, bpp, flags);
    calling_sdl--;
    if (!picture) return surface;
    screen = surface;
    whole_frame_next = 1;
    memset(palette, 0, sizeof palette);
    if (surface && surface->format->palette)
        keep_palette(surface->format->palette->colors, 0, surface->format->palette->ncolors);
    return surface;
}

void SDL_UpdateRects(SDL_Surface* surface, int count, SDL_Rect* rects) {
    REAL(SDL_UpdateRects);
    int outermost = !calling_sdl++;
    real_SDL_UpdateRects(surface, count, rects);
    calling_sdl--;
    if (picture && outermost) publish(surface, count, rects);
}

void SDL_UpdateRect(SDL_Surface* surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    REAL(SDL_UpdateRect);
    int outermost = !calling_sdl++;
    real_SDL_UpdateRect(surface, x, y, w, h);
    calling_sdl--;
    if (!picture || !outermost || !surface) return;
    SDL_Rect rect = {(Sint16)x, (Sint16)y, (Uint16)w, (Uint16)h};
    if (x == 0 && y == 0 && w == 0 && h == 0)
        rect.w = (Uint16)surface->w, rect.h = (Uint16)surface->h;
    publish(surface, 1, &rect);
}

int SDL_Flip(SDL_Surface* surface) {
    REAL(SDL_Flip);
    int outermost = !calling_sdl++;
    int result = real_SDL_Flip(surface);
    calling_sdl--;
    if (picture && outermost && surface) {
        SDL_Rect whole = {0, 0, (Uint16)surface->w, (Uint16)surface->h};
        publish(surface, 1, &whole);
    }
    return result;
}

/* Both take the colours of the screen (SDL 1.2 sets the logical and the
   physical palette alike when the screen has no hardware palette). */
int SDL_SetPalette(SDL_Surface* surface, int flags, SDL_Color* colors, int first, int count) {
    REAL(SDL_SetPalette);
    int outermost = !calling_sdl++;
    int result = real_SDL_SetPalette(surface, flags, colors, first, count);
    calling_sdl--;
    if (picture && outermost && surface == screen && colors) {
        keep_palette(colors, first, count);
        publish(surface, 0, NULL);
    }
    return result;
}

int SDL_SetColors(SDL_Surface* surface, SDL_Color* colors, int first, int count) {
    REAL(SDL_SetColors);
    int outermost = !calling_sdl++;
    int result = real_SDL_SetColors(surface, colors, first, count);
    calling_sdl--;
    if (picture && outermost && surface == screen && colors) {
        keep_palette(colors, first, count);
        publish(surface, 0, NULL);
    }
    return result;
}

/* The events */

static void key_event(SDL_Event* event, const struct guest_event* from, int down) {
    event->type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event->key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event->key.keysym.sym = (SDLKey)from->key;
    event->key.keysym.mod = (SDLMod)from->modifiers;
}

static void motion_event(SDL_Event* event, const struct guest_event* from) {
    event->type = SDL_MOUSEMOTION;
    event->motion.state = mouse_buttons;
    event->motion.x = from->x;
    event->motion.y = from->y;
    event->motion.xrel = (Sint16)(from->x - mouse_x);
    event->motion.yrel = (Sint16)(from->y - mouse_y);
    mouse_x = from->x;
    mouse_y = from->y;
}

static void button_event(SDL_Event* event, const struct guest_event* from, int down) {
    Uint8 bit = from->button >= 1 && from->button <= 8 ? (Uint8)SDL_BUTTON(from->button) : 0;
    mouse_buttons = down ? mouse_buttons | bit : mouse_buttons & ~bit;
    event->type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event->button.button = from->button;
    event->button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event->button.x = from->x;
    event->button.y = from->y;
    mouse_x = from->x;
    mouse_y = from->y;
}

/* The next event of the ring as SDL 1.2's; 0 when the ring is empty. Events
   of an unknown type are passed over. */
static int ring_event(SDL_Event* event) {
    for (;;) {
        uint32_t tail = __atomic_load_n(&picture->ring_tail, __ATOMIC_RELAXED);
        if (tail == __atomic_load_n(&picture->ring_head, __ATOMIC_ACQUIRE)) return 0;
        struct guest_event from = picture->ring[tail % GUEST_RING_SIZE];
        __atomic_store_n(&picture->ring_tail, tail + 1, __ATOMIC_RELEASE);
        memset(event, 0, sizeof *event);
        switch (from.type) {
        case GUEST_KEY_DOWN: key_event(event, &from, 1); return 1;
        case GUEST_KEY_UP: key_event(event, &from, 0); return 1;
        case GUEST_MOUSE_MOTION: motion_event(event, &from); return 1;
        case GUEST_MOUSE_DOWN: button_event(event, &from, 1); return 1;
        case GUEST_MOUSE_UP: button_event(event, &from, 0); return 1;
        }
    }
}

static int ring_waits(void) {
    return __atomic_load_n(&picture->ring_tail, __ATOMIC_RELAXED) !=
           __atomic_load_n(&picture->ring_head, __ATOMIC_ACQUIRE);
}

static int quit_waits(void) {
    return !quit_handed && __atomic_load_n(&picture->quit, __ATOMIC_ACQUIRE) != 0;
}

int SDL_PollEvent(SDL_Event* event) {
    REAL(SDL_PollEvent);
    if (!picture || calling_sdl) return real_SDL_PollEvent(event);
    /* Without an event to fill the caller only asks whether one waits. */
    if (!event) return ring_waits() || quit_waits() || real_SDL_PollEvent(NULL);
    if (ring_event(event)) return 1;
    if (quit_waits()) {
        quit_handed = 1;
        memset(event, 0, sizeof *event);
        event->type = SDL_QUIT;
        return 1;
    }
    return real_SDL_PollEvent(event);
}
