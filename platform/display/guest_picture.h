/* The guest picture: what a DOS program shows in DOSBox, shared between the
   small library preloaded into DOSBox (C, SDL 1.2) and the session's screen
   (or, headless, the program that started DOSBox), and the events that go
   back to DOSBox. One file in the session directory (guest_picture_name),
   made afresh with each DOSBox and kept with it for the session's next DOS
   programs: each run is numbered (run). This header is C and C++ alike.

   Who writes what:
   - the machine: makes the file, magic and version last; sets quit
     (headless) and plays keys into the ring (headless);
   - the library: answer at load, then the picture: the format fields, the
     palette and the pixels, inside an odd sequence count (a seqlock), and
     published once the before program's marker exists;
   - the screen: reads the picture, takes and clears the changed bounds,
     puts key and mouse events into the ring, sets quit when the window is
     closed.
   The counts are read and written with the __atomic builtins (both sides
   are GCC or clang). */
#ifndef ROAMER_GUEST_PICTURE_H
#define ROAMER_GUEST_PICTURE_H

#include <stdint.h>

#define GUEST_MAGIC 0x54535547u /* "GUST" */
#define GUEST_VERSION 4u
#define GUEST_MAX_WIDTH 1024
#define GUEST_MAX_HEIGHT 768
#define GUEST_MAX_BYTES_PER_PIXEL 4
#define GUEST_RING_SIZE 256u /* a power of two */

/* The environment the machine gives DOSBox for the library. */
#define GUEST_ENV_PICTURE "ROAMER_GUEST_PICTURE" /* the shared file's path */
#define GUEST_ENV_MARKER "ROAMER_GUEST_MARKER"   /* the before program's marker file */
#define GUEST_ENV_SOCKET "ROAMER_GUEST_SOCKET"   /* the screen's socket; absent headless */

/* The library's messages on the screen's socket (screen_protocol.h names
   them for the machine's side). */
#define GUEST_MSG_DRAWN 'D' /* a frame was published that the screen has not seen */
#define GUEST_MSG_ROOM 'S'  /* the ring has room again for a writer that found it full */

/* Our before program leaves these 16 bytes in DOSBox's memory at this
   linear address (0040:00F0, the BIOS's area for programs to talk through),
   so the library finds the guest's memory in its own process. */
#define GUEST_MEMORY_SIGNATURE "roamer guest RAM"
#define GUEST_MEMORY_SIGNATURE_AT 0x4F0u
/* Our after program puts this in the signature's place: the program has
   ended, and the keys not yet handed to DOSBox stay in the ring. */
#define GUEST_MEMORY_ENDED "roamer guest END"

/* Event types of the ring. */
#define GUEST_KEY_DOWN 1u
#define GUEST_KEY_UP 2u
#define GUEST_MOUSE_MOTION 3u
#define GUEST_MOUSE_DOWN 4u
#define GUEST_MOUSE_UP 5u

struct guest_event {
    uint8_t type;       /* GUEST_KEY_DOWN ... */
    uint8_t button;     /* mouse: SDL 1.2's button number (1 left, 2 middle, 3 right) */
    uint16_t key;       /* keys: SDL 1.2's SDLKey of the US key at that place */
    uint16_t modifiers; /* SDL 1.2's SDLMod held with it */
    uint16_t x, y;      /* mouse: the place in the picture's pixels */
};

/* A key's event for the ring. */
static inline struct guest_event guest_key_event(uint8_t type, uint16_t key, uint16_t modifiers) {
    struct guest_event event = {type, 0, key, modifiers, 0, 0};
    return event;
}

/* A rectangle of the picture: left and top inside, right and bottom just
   outside; empty when it has no pixel. */
struct guest_bounds {
    uint16_t left, top, right, bottom;
};

static inline int guest_bounds_empty(struct guest_bounds b) {
    return b.right <= b.left || b.bottom <= b.top;
}

/* The rectangle at x, y of w by h pixels clipped to a picture of width by
   height (at most GUEST_MAX_WIDTH x GUEST_MAX_HEIGHT). */
static inline struct guest_bounds guest_bounds_clip(long x, long y, long w, long h, long width,
                                                    long height) {
    struct guest_bounds none = {0, 0, 0, 0};
    long right = x + w, bottom = y + h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (right > width) right = width;
    if (bottom > height) bottom = height;
    if (w <= 0 || h <= 0 || right <= x || bottom <= y) return none;
    struct guest_bounds clipped = {(uint16_t)x, (uint16_t)y, (uint16_t)right, (uint16_t)bottom};
    return clipped;
}

/* The least rectangle holding both. */
static inline struct guest_bounds guest_bounds_union(struct guest_bounds a, struct guest_bounds b) {
    if (guest_bounds_empty(a)) return b;
    if (guest_bounds_empty(b)) return a;
    struct guest_bounds both = {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                                a.right > b.right ? a.right : b.right,
                                a.bottom > b.bottom ? a.bottom : b.bottom};
    return both;
}

/* Bounds as one word for the atomics, and back; 0 is empty. */
static inline uint64_t guest_bounds_word(struct guest_bounds b) {
    if (guest_bounds_empty(b)) return 0;
    return (uint64_t)b.left | (uint64_t)b.top << 16 | (uint64_t)b.right << 32 |
           (uint64_t)b.bottom << 48;
}

static inline struct guest_bounds guest_bounds_of(uint64_t word) {
    struct guest_bounds b = {(uint16_t)word, (uint16_t)(word >> 16), (uint16_t)(word >> 32),
                             (uint16_t)(word >> 48)};
    return b;
}

/* The library's part: changed widened by b. The screen may take the bounds
   meanwhile, so the word is replaced only if it still holds what was read. */
static inline void guest_widen_changed(uint64_t* changed, struct guest_bounds b) {
    if (guest_bounds_empty(b)) return;
    uint64_t seen = __atomic_load_n(changed, __ATOMIC_RELAXED);
    while (!__atomic_compare_exchange_n(
        changed, &seen, guest_bounds_word(guest_bounds_union(guest_bounds_of(seen), b)), 1,
        __ATOMIC_ACQ_REL, __ATOMIC_RELAXED)) {
    }
}

/* The screen's part: the bounds so far, leaving none. */
static inline struct guest_bounds guest_take_changed(uint64_t* changed) {
    return guest_bounds_of(__atomic_exchange_n(changed, 0, __ATOMIC_ACQ_REL));
}

struct guest_picture {
    uint32_t magic;   /* GUEST_MAGIC once the file is set up */
    uint32_t version; /* GUEST_VERSION */
    uint32_t answer;  /* the library's handshake: GUEST_MAGIC once it is loaded */
    uint32_t quit;    /* nonzero: the library hands DOSBox an SDL_QUIT */
    /* The machine's number of the run, set with the rest of the run's state
       while DOSBox is stopped between programs: a new number tells the
       library to begin again (nothing published until the marker). */
    uint32_t run;

    /* The picture. sequence is odd while the library writes a frame; a
       reader copies between two equal even readings. published counts the
       frames published (0 until the before program has run). unseen is set
       by the library with each frame and cleared by the screen when it
       shows one: the first frame after a show wakes the screen (msg_drawn
       on GUEST_ENV_SOCKET). */
    uint32_t sequence;
    uint32_t published;
    uint32_t unseen;
    /* The bounds of what changed since the screen last took them (a
       guest_bounds word): the library widens them inside the sequence
       count with each frame, the screen takes them and leaves none. */
    uint64_t changed;
    uint32_t width, height; /* pixels, at most GUEST_MAX_WIDTH x GUEST_MAX_HEIGHT */
    uint32_t pitch;         /* bytes per row in pixels[] */
    uint32_t bits_per_pixel, bytes_per_pixel;
    uint32_t red_mask, green_mask, blue_mask; /* for 15 to 32 bits per pixel */
    uint32_t has_palette;                     /* 8 bits per pixel: palette holds the colours */
    uint8_t palette[256][4];                  /* r, g, b, unused */

    /* Events to DOSBox (the functions below): a writer writes
       ring[head % size] then advances ring_head; the library reads up to
       ring_head and advances ring_tail. The screen and the machine may both
       write (keys typed while DOSBox started), one at a time under
       ring_writing. A writer that finds the ring full sets ring_waiting and
       waits for room; the library, having made room, wakes it. */
    uint32_t ring_head;
    uint32_t ring_tail;
    uint32_t ring_writing;
    uint32_t ring_waiting;
    struct guest_event ring[GUEST_RING_SIZE];

    uint8_t pixels[GUEST_MAX_WIDTH * GUEST_MAX_HEIGHT * GUEST_MAX_BYTES_PER_PIXEL];
};

#endif
