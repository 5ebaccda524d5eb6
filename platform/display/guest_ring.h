/* What the two sides of the guest picture (guest_picture.h) do with it,
   for the library (C), the screen and the headless machine alike: the event
   ring into DOSBox (push, take, wait for room), the quit flag, and a frame
   read whole under the sequence count. This header is C and C++ alike. */
#ifndef ROAMER_GUEST_RING_H
#define ROAMER_GUEST_RING_H

#include <errno.h>
#include <limits.h>
#include <linux/futex.h>
#include <sched.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "platform/display/guest_picture.h"

/* The ring */

/* Adds an event; 0 when the ring is full, and then the library wakes the
   writer once it has made room (guest_ring_wait, or the screen's socket).
   place, unless NULL, gets the event's count: the library has taken the
   event once ring_tail is past it. The writers hold ring_writing only for
   the copy: one still holding it after many turns was killed holding it,
   and it is taken over. */
static inline int guest_ring_push_at(struct guest_picture* picture, const struct guest_event* event,
                                     uint32_t* place) {
    uint32_t unlocked = 0;
    for (int turns = 0;
         turns < 100000 && !__atomic_compare_exchange_n(&picture->ring_writing, &unlocked, 1u, 0,
                                                        __ATOMIC_ACQUIRE, __ATOMIC_RELAXED);
         ++turns) {
        unlocked = 0;
        sched_yield();
    }
    uint32_t head = __atomic_load_n(&picture->ring_head, __ATOMIC_RELAXED);
    /* The counts run on and wrap: their difference is the events waiting.
       The waiting flag goes up before the second look, and the reader looks
       at it after moving the tail, so one of them sees the other. */
    int full = head - __atomic_load_n(&picture->ring_tail, __ATOMIC_SEQ_CST) >= GUEST_RING_SIZE;
    if (full) {
        __atomic_store_n(&picture->ring_waiting, 1u, __ATOMIC_SEQ_CST);
        full = head - __atomic_load_n(&picture->ring_tail, __ATOMIC_SEQ_CST) >= GUEST_RING_SIZE;
    }
    if (!full) {
        picture->ring[head % GUEST_RING_SIZE] = *event;
        __atomic_store_n(&picture->ring_head, head + 1, __ATOMIC_RELEASE);
        if (place) *place = head;
    }
    __atomic_store_n(&picture->ring_writing, 0u, __ATOMIC_RELEASE);
    return !full;
}

static inline int guest_ring_push(struct guest_picture* picture, const struct guest_event* event) {
    return guest_ring_push_at(picture, event, NULL);
}

/* The library has taken the event pushed at place. */
static inline int guest_ring_taken(const struct guest_picture* picture, uint32_t place) {
    return (int32_t)(__atomic_load_n(&picture->ring_tail, __ATOMIC_ACQUIRE) - place) > 0;
}

/* The oldest event, left in the ring; NULL when it is empty. */
static inline const struct guest_event* guest_ring_next(const struct guest_picture* picture) {
    uint32_t tail = __atomic_load_n(&picture->ring_tail, __ATOMIC_RELAXED);
    if (tail == __atomic_load_n(&picture->ring_head, __ATOMIC_ACQUIRE)) return NULL;
    return &picture->ring[tail % GUEST_RING_SIZE];
}

/* Lets go of the oldest event; nonzero when a writer waits for the room it
   made (the flag is taken down: wake it with guest_ring_wake). */
static inline int guest_ring_drop(struct guest_picture* picture) {
    uint32_t tail = __atomic_load_n(&picture->ring_tail, __ATOMIC_RELAXED);
    __atomic_store_n(&picture->ring_tail, tail + 1, __ATOMIC_SEQ_CST);
    return __atomic_exchange_n(&picture->ring_waiting, 0u, __ATOMIC_SEQ_CST) != 0;
}

/* Waits, at most timeout_ms, while the library has not moved the tail from
   tail: a futex on the shared file, so it works between processes. 0 when
   the time ran out. */
static inline int guest_ring_wait(struct guest_picture* picture, uint32_t tail, long timeout_ms) {
    struct timespec timeout = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    for (;;) {
        if (syscall(SYS_futex, &picture->ring_tail, FUTEX_WAIT, tail, &timeout, NULL, 0) == 0)
            return 1;
        if (errno == ETIMEDOUT) return 0;
        if (errno != EINTR) return 1; /* EAGAIN: the tail had moved already */
    }
}

/* Wakes the writers waiting in guest_ring_wait. */
static inline void guest_ring_wake(struct guest_picture* picture) {
    syscall(SYS_futex, &picture->ring_tail, FUTEX_WAKE, INT_MAX, NULL, NULL, 0);
}

/* The quit flag */

/* Asks the library to hand DOSBox a quit: the machine when a headless run is
   over its time, the screen when the window is closed. */
static inline void guest_ask_quit(struct guest_picture* picture) {
    __atomic_store_n(&picture->quit, 1u, __ATOMIC_RELEASE);
}

static inline int guest_quit_asked(const struct guest_picture* picture) {
    return __atomic_load_n(&picture->quit, __ATOMIC_ACQUIRE) != 0;
}

/* A frame read whole */

/* Before a reader copies any of the picture: the count to give
   guest_frame_whole. */
static inline uint32_t guest_frame_begin(const struct guest_picture* picture) {
    return __atomic_load_n(&picture->sequence, __ATOMIC_ACQUIRE);
}

/* After the copy: whether what was read since guest_frame_begin gave begun
   is one whole frame (no frame was being written then, none began since). */
static inline int guest_frame_whole(const struct guest_picture* picture, uint32_t begun) {
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
    return begun % 2 == 0 && __atomic_load_n(&picture->sequence, __ATOMIC_RELAXED) == begun;
}

#endif
