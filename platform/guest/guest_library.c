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
#include <time.h>
#include <unistd.h>

#include "platform/display/guest_picture.h"
#include "platform/display/guest_ring.h"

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
static uint32_t run_seen; /* the run the state here belongs to */
static void follow_run(void);
static Uint16 mouse_x, mouse_y;     /* where DOSBox was told the mouse is */
static Uint16 pointer_x, pointer_y; /* that place in the picture's pixels */
static Uint8 mouse_buttons;         /* SDL_BUTTON() bits held */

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
    run_seen = __atomic_load_n(&picture->run, __ATOMIC_ACQUIRE);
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

static void tell_screen(char message) {
    if (screen_gone || (screen_fd < 0 && !connect_screen())) return;
    drop_screen_messages();
    if (screen_fd < 0) return;
    send(screen_fd, &message, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
}

static void wake_screen(void) {
    if (__atomic_exchange_n(&picture->unseen, 1, __ATOMIC_ACQ_REL) != 0) return;
    tell_screen(GUEST_MSG_DRAWN);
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
    follow_run();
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

/* A depth of 0 asks for the display's own. SDL 1.2's dummy display has 8
   bits, sdl12-compat's has SDL2's 32; DOSBox picks the depth it draws in
   from that first answer, so 8 on both keeps the 8-bit modes indexed through
   their palette on both. */
enum { DUMMY_DISPLAY_BPP = 8 };

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
    REAL(SDL_SetVideoMode);
    if (picture && bpp == 0) bpp = DUMMY_DISPLAY_BPP;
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

/* SDL 1.2 answers 1 when every colour was set. sdl12-compat (1.2.60) sets
   them and answers 0, SDL2's success, which DOSBox takes for a failure and
   stops; the surface's palette holding the colours asked for is SDL 1.2's 1. */
static int colours_in_place(const SDL_Surface* surface, const SDL_Color* colors, int first,
                            int count) {
    const SDL_Palette* logical = surface && surface->format ? surface->format->palette : NULL;
    if (!logical || !colors || first < 0 || count < 0 || first + count > logical->ncolors) return 0;
    for (int i = 0; i < count; ++i) {
        const SDL_Color* held = &logical->colors[first + i];
        if (held->r != colors[i].r || held->g != colors[i].g || held->b != colors[i].b) return 0;
    }
    return 1;
}

/* Both take the colours of the screen (SDL 1.2 sets the logical and the
   physical palette alike when the screen has no hardware palette). */
static int palette_changed(SDL_Surface* surface, const SDL_Color* colors, int first, int count,
                           int result) {
    if (!result && colours_in_place(surface, colors, first, count)) result = 1;
    if (surface == screen && colors) {
        keep_palette(colors, first, count);
        publish(surface, 0, NULL);
    }
    return result;
}

int SDL_SetPalette(SDL_Surface* surface, int flags, SDL_Color* colors, int first, int count) {
    REAL(SDL_SetPalette);
    int outermost = !calling_sdl++;
    int result = real_SDL_SetPalette(surface, flags, colors, first, count);
    calling_sdl--;
    if (!picture || !outermost) return result;
    return palette_changed(surface, colors, first, count, result);
}

int SDL_SetColors(SDL_Surface* surface, SDL_Color* colors, int first, int count) {
    REAL(SDL_SetColors);
    int outermost = !calling_sdl++;
    int result = real_SDL_SetColors(surface, colors, first, count);
    calling_sdl--;
    if (!picture || !outermost) return result;
    return palette_changed(surface, colors, first, count, result);
}

/* DOSBox's memory: the BIOS's data area tells the mode and the keyboard
   buffer. Our before program leaves GUEST_MEMORY_SIGNATURE at
   GUEST_MEMORY_SIGNATURE_AT of the guest's memory, which DOSBox keeps in
   one private mapping of its own; it is looked for once, after the marker,
   among the writable private mappings of no file. Not found, the keys go
   unmetered and the mouse's mode is guessed from the surface. */

static const uint8_t* dos_memory;
static int memory_looked_for;
static char maps_text[8192];

static unsigned bios_byte(unsigned at) {
    return dos_memory[0x400 + at];
}

static unsigned bios_word(unsigned at) {
    return dos_memory[0x400 + at] | (unsigned)dos_memory[0x401 + at] << 8;
}

/* A BIOS data area: the keyboard buffer's bounds as the BIOS sets them,
   and a screen of 40 to 132 columns. */
static int bios_data_at(const uint8_t* base) {
    unsigned start = base[0x480] | (unsigned)base[0x481] << 8;
    unsigned end = base[0x482] | (unsigned)base[0x483] << 8;
    unsigned columns = base[0x44A] | (unsigned)base[0x44B] << 8;
    return start >= 0x1E && start % 2 == 0 && end % 2 == 0 && end >= start + 4 && end <= 0x100 &&
           columns >= 40 && columns <= 132;
}

/* The guest's memory in [from, to): the signature where it belongs, in front
   of at least the first megabyte. */
static const uint8_t* memory_in(const uint8_t* from, const uint8_t* to) {
    const size_t length = sizeof GUEST_MEMORY_SIGNATURE - 1;
    const uint8_t* at = from + GUEST_MEMORY_SIGNATURE_AT;
    while (at + length <= to) {
        const uint8_t* hit = memmem(at, (size_t)(to - at), GUEST_MEMORY_SIGNATURE, length);
        if (!hit) return NULL;
        const uint8_t* base = hit - GUEST_MEMORY_SIGNATURE_AT;
        if ((size_t)(to - base) >= 0x100000 && bios_data_at(base)) return base;
        at = hit + 1;
    }
    return NULL;
}

/* One line of /proc/self/maps: "start-end perms offset device inode name". */
static int memory_in_mapping(const char* line) {
    unsigned long start, end, offset, inode;
    char perms[8], device[16];
    int name_at = 0;
    if (sscanf(line, "%lx-%lx %7s %lx %15s %lu %n", &start, &end, perms, &offset, device, &inode,
               &name_at) < 6 ||
        name_at == 0)
        return 0;
    const char* name = line + name_at;
    if (strncmp(perms, "rw", 2) != 0 || perms[3] != 'p' || inode != 0 ||
        (*name && strcmp(name, "[heap]") != 0))
        return 0;
    dos_memory = memory_in((const uint8_t*)start, (const uint8_t*)end);
    return dos_memory != NULL;
}

static void find_memory(void) {
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    size_t kept = 0;
    ssize_t got;
    while (!dos_memory && (got = read(fd, maps_text + kept, sizeof maps_text - 1 - kept)) > 0) {
        kept += (size_t)got;
        char* line = maps_text;
        char* end;
        while (!dos_memory && (end = memchr(line, '\n', (size_t)(maps_text + kept - line)))) {
            *end = 0;
            memory_in_mapping(line);
            line = end + 1;
        }
        kept = (size_t)(maps_text + kept - line);
        memmove(maps_text, line, kept);
        if (kept == sizeof maps_text - 1) kept = 0; /* no line is that long */
    }
    close(fd);
}

/* The guest's memory once the before program has run; NULL unknown. */
static const uint8_t* memory(void) {
    if (!memory_looked_for && marker_seen) {
        memory_looked_for = 1;
        find_memory();
    }
    return dos_memory;
}

/* Keys waiting in the BIOS's buffer, room the number it can still take;
   -1 when unknown. */
static int bios_keys(int* room) {
    if (!memory()) return -1;
    unsigned head = bios_word(0x1A), tail = bios_word(0x1C);
    unsigned start = bios_word(0x80), end = bios_word(0x82);
    if (start < 0x1E || end > 0x100 || end < start + 4 || head < start || head >= end ||
        tail < start || tail >= end)
        return -1;
    unsigned size = end - start;
    int keys = (int)(((tail + size - head) % size) / 2);
    *room = (int)(size / 2) - 1 - keys;
    return keys;
}

/* Metering the keys. DOSBox's own keyboard buffer is a few dozen bytes and
   the BIOS's fifteen keys: a key event goes once a round of polls (DOSBox
   polls about once a millisecond), a press only while the BIOS's buffer has
   room for it and for one still on its way, and a modifier's release only
   once the keys typed with it have been read, so the shift flags show it
   while the program reads them. A program that reads no keys from the BIOS
   (its own keyboard handler) is not waited for longer than KEY_PATIENCE_MS,
   and then not again until it reads one. */

#define KEY_PATIENCE_MS 1000

static int round_keys;       /* key events handed since the last empty poll */
static int holding;          /* the next event waits on the BIOS ... */
static long holding_since;   /* ... since then (ms) */
static int patience_out;     /* ... for too long: it goes */
static int bios_unread;      /* the BIOS's buffer is not read: no waiting on it */
static unsigned unread_head; /* the buffer's head when that was found */
static int modifiers_down;   /* modifier keys pressed and not let go of */
static int typed_with;       /* a key was pressed while a modifier was down */

static int is_modifier(uint16_t key) {
    return key >= SDLK_RSHIFT && key <= SDLK_LALT;
}

static long now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

static int bios_holds(const struct guest_event* event) {
    int room = 0;
    int keys = bios_keys(&room);
    if (keys < 0 || patience_out) return 0;
    if (bios_unread && bios_word(0x1A) != unread_head) bios_unread = 0;
    if (bios_unread) return 0;
    if (event->type == GUEST_KEY_DOWN && !is_modifier(event->key)) return room < 2;
    if (event->type == GUEST_KEY_UP && is_modifier(event->key)) return typed_with && keys > 0;
    return 0;
}

static int is_key(const struct guest_event* event) {
    return event->type == GUEST_KEY_DOWN || event->type == GUEST_KEY_UP;
}

/* Once the program has ended its next reader is ours: DOSBox is given no
   more keys, which go back to the machine with the ring. */
static int program_ended(void) {
    const size_t length = sizeof GUEST_MEMORY_ENDED - 1;
    return memory() &&
           memcmp(dos_memory + GUEST_MEMORY_SIGNATURE_AT, GUEST_MEMORY_ENDED, length) == 0;
}

static int held(const struct guest_event* event) {
    return is_key(event) && (round_keys > 0 || program_ended() || bios_holds(event));
}

static void count_key(const struct guest_event* event) {
    round_keys++;
    holding = patience_out = 0;
    int modifier = is_modifier(event->key);
    if (event->type == GUEST_KEY_DOWN && modifier) modifiers_down++;
    if (event->type == GUEST_KEY_DOWN && !modifier && modifiers_down > 0) typed_with = 1;
    if (event->type == GUEST_KEY_UP && modifier && modifiers_down > 0 && --modifiers_down == 0)
        typed_with = 0;
}

/* No event now: the round ends. */
static void end_round(void) {
    round_keys = 0;
    const struct guest_event* next = guest_ring_next(picture);
    if (!next || !is_key(next) || !bios_holds(next)) {
        holding = 0;
        return;
    }
    long now = now_ms();
    if (!holding) {
        holding = 1;
        holding_since = now;
    } else if (now - holding_since >= KEY_PATIENCE_MS) {
        patience_out = 1;
        bios_unread = 1;
        unread_head = bios_word(0x1A);
    }
}

/* The mouse. DOSBox puts an absolute motion at x / (w - 1) of a range: in
   the text modes that of its own 9-dot cells (720 or 360 wide, 200 high),
   else the mouse driver's (640 wide in mode 13h too, and as high as the
   mode). So graphics come out right as they are, and text needs the event
   placed where DOSBox finds the middle of the cell under the pointer in
   DOS's virtual screen: 8 per row, 8 per column at 80 columns, 16 at 40. */

struct text_mode {
    unsigned columns, rows;
    unsigned dosbox_width; /* of DOSBox's range */
};

static int text_mode_now(struct text_mode* text) {
    if (!memory()) {
        /* Guessed: 640x400 is 80x25 text (40 columns are drawn as wide). */
        if (screen->w != 640 || screen->h != 400) return 0;
        text->columns = 80;
        text->rows = 25;
        text->dosbox_width = 720;
        return 1;
    }
    unsigned mode = bios_byte(0x49);
    if (mode > 3 && mode != 7) return 0;
    text->columns = bios_word(0x4A) == 40 ? 40 : 80;
    text->rows = bios_byte(0x84) + 1;
    if (text->rows < 2 || text->rows > 60) text->rows = 25;
    text->dosbox_width = mode < 2 ? 360 : 720;
    return 1;
}

static void dosbox_point(uint16_t x, uint16_t y, Uint16* to_x, Uint16* to_y) {
    *to_x = x;
    *to_y = y;
    struct text_mode text;
    if (!screen || screen->w < 2 || screen->h < 2 || !text_mode_now(&text)) return;
    unsigned w = (unsigned)screen->w, h = (unsigned)screen->h;
    unsigned column = x < w ? x * text.columns / w : text.columns - 1;
    unsigned row = y < h ? y * text.rows / h : text.rows - 1;
    unsigned cell = 640 / text.columns;
    double at_x = column * cell + cell / 2.0, at_y = row * 8 + 4.0;
    *to_x = (Uint16)(at_x * (w - 1) / text.dosbox_width + 0.5);
    *to_y = (Uint16)(at_y * (h - 1) / 200 + 0.5);
}

/* The events */

/* The keys DOSBox was handed as down and not yet as up: DOSBox repeats a
   held key, so each is let go of once the program has ended. */
static unsigned char keys_down[SDLK_LAST];

static void key_event(SDL_Event* event, const struct guest_event* from, int down) {
    if (from->key < SDLK_LAST) keys_down[from->key] = (unsigned char)down;
    event->type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event->key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event->key.keysym.sym = (SDLKey)from->key;
    event->key.keysym.mod = (SDLMod)from->modifiers;
}

static void motion_event(SDL_Event* event, const struct guest_event* from) {
    Uint16 x, y;
    dosbox_point(from->x, from->y, &x, &y);
    event->type = SDL_MOUSEMOTION;
    event->motion.state = mouse_buttons;
    event->motion.x = x;
    event->motion.y = y;
    event->motion.xrel = (Sint16)(x - mouse_x);
    event->motion.yrel = (Sint16)(y - mouse_y);
    mouse_x = x;
    mouse_y = y;
    pointer_x = from->x;
    pointer_y = from->y;
}

static void button_event(SDL_Event* event, const struct guest_event* from, int down) {
    Uint8 bit = from->button >= 1 && from->button <= 8 ? (Uint8)SDL_BUTTON(from->button) : 0;
    mouse_buttons = down ? mouse_buttons | bit : mouse_buttons & ~bit;
    event->type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event->button.button = from->button;
    event->button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event->button.x = mouse_x;
    event->button.y = mouse_y;
}

/* Room was made: the writer waiting for it goes on. */
static void drop_event(void) {
    if (!guest_ring_drop(picture)) return;
    guest_ring_wake(picture);
    tell_screen(GUEST_MSG_ROOM);
}

/* The next event of the ring as SDL 1.2's; 0 when the ring is empty or its
   next event is held back. Events of an unknown type are passed over. A
   click away from the last motion is preceded by a motion to it: DOSBox
   takes the place from motions only. */
static int ring_event(SDL_Event* event) {
    for (;;) {
        const struct guest_event* next = guest_ring_next(picture);
        if (!next || held(next)) return 0;
        struct guest_event from = *next;
        memset(event, 0, sizeof *event);
        int button = from.type == GUEST_MOUSE_DOWN || from.type == GUEST_MOUSE_UP;
        if (button && (from.x != pointer_x || from.y != pointer_y)) {
            motion_event(event, &from);
            return 1;
        }
        drop_event();
        if (is_key(&from)) count_key(&from);
        switch (from.type) {
        case GUEST_KEY_DOWN: key_event(event, &from, 1); return 1;
        case GUEST_KEY_UP: key_event(event, &from, 0); return 1;
        case GUEST_MOUSE_MOTION: motion_event(event, &from); return 1;
        case GUEST_MOUSE_DOWN: button_event(event, &from, 1); return 1;
        case GUEST_MOUSE_UP: button_event(event, &from, 0); return 1;
        }
    }
}

/* The program has ended (or a kept DOSBox's next run begins) with keys or
   buttons still down in DOSBox: a release for one of them. A held key
   would go on repeating into the BIOS's buffer, for the next program to
   read. Their own releases, if any, wait in the ring behind held keys and
   go back to the machine with it. */
static int release_held(SDL_Event* event) {
    if (!program_ended()) return 0;
    for (int key = 0; key < SDLK_LAST; ++key)
        if (keys_down[key]) {
            struct guest_event up = guest_key_event(GUEST_KEY_UP, (uint16_t)key, 0);
            memset(event, 0, sizeof *event);
            key_event(event, &up, 0);
            return 1;
        }
    for (Uint8 button = 1; button <= 8; ++button)
        if (mouse_buttons & SDL_BUTTON(button)) {
            struct guest_event up = {GUEST_MOUSE_UP, button, 0, 0, pointer_x, pointer_y};
            memset(event, 0, sizeof *event);
            button_event(event, &up, 0);
            return 1;
        }
    return 0;
}

static int ring_waits(void) {
    const struct guest_event* next = guest_ring_next(picture);
    return next && !held(next);
}

static int quit_waits(void) {
    return !quit_handed && guest_quit_asked(picture);
}

/* A kept DOSBox's next program: the machine numbered a new run while
   DOSBox was stopped. What belonged to the last one starts again; the
   guest's memory, once found, stays where it is. */
static void follow_run(void) {
    uint32_t run = __atomic_load_n(&picture->run, __ATOMIC_ACQUIRE);
    if (run == run_seen) return;
    run_seen = run;
    /* The screen may have started again meanwhile: each run connects anew. */
    if (screen_fd >= 0) close(screen_fd);
    screen_fd = -1;
    screen_gone = socket_path[0] == 0;
    marker_seen = 0;
    quit_handed = 0;
    round_keys = holding = patience_out = bios_unread = 0;
    modifiers_down = typed_with = 0;
}

int SDL_PollEvent(SDL_Event* event) {
    REAL(SDL_PollEvent);
    if (!picture || calling_sdl) return real_SDL_PollEvent(event);
    follow_run();
    /* Without an event to fill the caller only asks whether one waits. */
    if (!event) return ring_waits() || quit_waits() || real_SDL_PollEvent(NULL);
    if (release_held(event) || ring_event(event)) return 1;
    if (quit_waits()) {
        quit_handed = 1;
        memset(event, 0, sizeof *event);
        event->type = SDL_QUIT;
        return 1;
    }
    int real = real_SDL_PollEvent(event);
    if (!real) end_round();
    return real;
}

/* The logo at DOSBox's start */

/* DOSBox 0.74 shows its logo for 600 ms before it starts the machine: a loop
   that polls events and reads SDL_GetTicks until that much has passed. Here
   nothing of it would show (nothing is published before the marker), so the
   clock is put ahead by that much once the logo is drawn and the loop ends
   at its next reading. The clock keeps its rate: every later reading is
   ahead by the same amount, and DOSBox takes its first reading for the
   machine's own time (its cycles and timers) only after the logo. */
enum { LOGO_MS = 600 };
enum { LOGO_AHEAD = 1, LOGO_DONE = 2 };
static int logo_state; /* 0 until the logo is drawn */
static Uint32 clock_ahead;

/* The logo is a 640x400 32-bit surface of its own, drawn opaque with alpha
   blending on, before the machine's first picture. */
static int is_logo(const SDL_Surface* surface, Uint32 flags, Uint8 alpha) {
    return surface && surface != screen && surface->w == 640 && surface->h == 400 &&
           surface->format->BitsPerPixel == 32 && (flags & SDL_SRCALPHA) &&
           alpha == SDL_ALPHA_OPAQUE;
}

int SDL_SetAlpha(SDL_Surface* surface, Uint32 flags, Uint8 alpha) {
    REAL(SDL_SetAlpha);
    if (picture && !calling_sdl && !marker_seen &&
        __atomic_load_n(&logo_state, __ATOMIC_ACQUIRE) == 0 && is_logo(surface, flags, alpha))
        __atomic_store_n(&logo_state, LOGO_AHEAD, __ATOMIC_RELEASE);
    return real_SDL_SetAlpha(surface, flags, alpha);
}

/* SDL may read the clock from a thread of its own: the state is shared. */
Uint32 SDL_GetTicks(void) {
    REAL(SDL_GetTicks);
    int ahead = LOGO_AHEAD;
    if (__atomic_load_n(&logo_state, __ATOMIC_ACQUIRE) == LOGO_AHEAD &&
        __atomic_compare_exchange_n(&logo_state, &ahead, LOGO_DONE, 0, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE))
        __atomic_store_n(&clock_ahead, LOGO_MS, __ATOMIC_RELEASE);
    return real_SDL_GetTicks() + __atomic_load_n(&clock_ahead, __ATOMIC_ACQUIRE);
}
