/* A weston module for the tests: weston's headless backend has no seat, so
 * no client gets a keyboard (and SDL 2.26 will not start without a seat).
 * This one adds a seat with a keyboard (no pointer: its cursor would be
 * drawn over the pictures compared), and reads commands,
 * one a line, from the FIFO named by ROAMER_WESTON_COMMANDS:
 *
 *   key CODE 1|0   a key (Linux input code) pressed or released
 *   snap PATH      the first output's pixels as a binary PPM, written to
 *                  PATH.part and then renamed to PATH
 *
 * The keymap is the compositor's ([keyboard] of weston.ini). */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <libweston/libweston.h>
#include <wayland-server.h>

/* libweston 10 exports these without a public header. */
void weston_seat_init(struct weston_seat* seat, struct weston_compositor* ec,
                      const char* seat_name);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);
void notify_key(struct weston_seat* seat, const struct timespec* time, uint32_t key,
                enum wl_keyboard_key_state state, enum weston_key_state_update update_state);

struct test_seat {
    struct weston_compositor* compositor;
    struct weston_seat seat;
    int commands;
    char line[4096];
    size_t used;
};

static void write_snap(struct test_seat* test, const char* path) {
    struct weston_output* output;
    wl_list_for_each(output, &test->compositor->output_list, link) {
        int width = output->current_mode->width, height = output->current_mode->height;
        uint32_t* pixels = malloc((size_t)width * height * 4);
        if (!pixels) return;
        if (test->compositor->renderer->read_pixels(output, PIXMAN_a8r8g8b8, pixels, 0, 0, width,
                                                    height) == 0) {
            char part[4200];
            snprintf(part, sizeof part, "%s.part", path);
            FILE* file = fopen(part, "wb");
            if (file) {
                fprintf(file, "P6\n%d %d\n255\n", width, height);
                for (int i = 0; i < width * height; ++i) {
                    unsigned char rgb[3] = {(unsigned char)(pixels[i] >> 16),
                                            (unsigned char)(pixels[i] >> 8),
                                            (unsigned char)pixels[i]};
                    fwrite(rgb, 1, 3, file);
                }
                if (fclose(file) == 0) rename(part, path);
            }
        }
        free(pixels);
        return;
    }
}

static void run_command(struct test_seat* test, const char* line) {
    unsigned code = 0, down = 0;
    char path[4096];
    if (sscanf(line, "key %u %u", &code, &down) == 2) {
        struct timespec now;
        weston_compositor_get_time(&now);
        notify_key(&test->seat, &now, code,
                   down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED,
                   STATE_UPDATE_AUTOMATIC);
    } else if (sscanf(line, "snap %4095s", path) == 1) {
        write_snap(test, path);
    }
}

static int read_commands(int fd, uint32_t mask, void* data) {
    struct test_seat* test = data;
    (void)mask;
    for (;;) {
        ssize_t got = read(fd, test->line + test->used, sizeof test->line - 1 - test->used);
        if (got <= 0) break;
        test->used += (size_t)got;
        char* end;
        while ((end = memchr(test->line, '\n', test->used))) {
            *end = '\0';
            run_command(test, test->line);
            size_t rest = test->used - (size_t)(end + 1 - test->line);
            memmove(test->line, end + 1, rest);
            test->used = rest;
        }
        if (test->used == sizeof test->line - 1) test->used = 0; /* no line that long */
    }
    return 0;
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
    (void)argc;
    (void)argv;
    const char* fifo = getenv("ROAMER_WESTON_COMMANDS");
    struct test_seat* test = calloc(1, sizeof *test);
    if (!test) return -1;
    test->compositor = compositor;
    weston_seat_init(&test->seat, compositor, "seat0");
    if (weston_seat_init_keyboard(&test->seat, NULL) < 0) return -1;
    if (!fifo) return 0;
    /* Read and write: the FIFO never reads as ended while no test writes. */
    test->commands = open(fifo, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (test->commands < 0) return -1;
    wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), test->commands,
                         WL_EVENT_READABLE, read_commands, test);
    return 0;
}
