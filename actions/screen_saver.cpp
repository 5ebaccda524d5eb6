#include "actions/screen_saver.h"

#include <cstdint>

#include "browser/screen.h"
#include "control/keys.h"
#include "platform/dos.h"
#include "platform/gfx.h"

namespace {

// One figure's place, colour and size; r and the arc radius counter are
// single precision, and every sum or product with them is formed in double.
struct Figure {
    int x, y;
    int colour;
    float r;
};

constexpr int line_pause = 14;
// The redraw follows the 1001st figure: count runs 0 to 1000.
constexpr int last_count = 1000;

// Toward zero, so -0.5 becomes 0.
int trunc_int(double value) {
    return static_cast<int>(value);
}

Figure next_figure() {
    Figure f;
    f.x = dos::rand() % 640;
    f.y = dos::rand() % 350;
    f.colour = dos::rand() % 7 + 1;
    if (f.colour == 6) f.colour = 1;
    f.r = static_cast<float>(dos::rand() % 30 + 10);
    return f;
}

// A line from the centre, then the key check and the pause; non-zero: a key.
int spoke_line(const Figure& f, int x2, int y2) {
    gfx::line(f.x, f.y, x2, y2);
    if (int key = dos::kbhit()) return key;
    dos::delay(line_pause);
    return 0;
}

int diamond_pass(const Figure& f) {
    int key = 0;
    for (int x2 = f.x, y2 = trunc_int(f.y - static_cast<double>(f.r)); y2 < f.y; x2 += 2, y2 += 2)
        if ((key = spoke_line(f, x2, y2))) return key;
    for (int x2 = trunc_int(f.x + static_cast<double>(f.r)), y2 = f.y;
         y2 < f.y + static_cast<double>(f.r); x2 -= 2, y2 += 2)
        if ((key = spoke_line(f, x2, y2))) return key;
    for (int x2 = f.x, y2 = trunc_int(f.y + static_cast<double>(f.r)); y2 > f.y; x2 -= 2, y2 -= 2)
        if ((key = spoke_line(f, x2, y2))) return key;
    for (int x2 = trunc_int(f.x - static_cast<double>(f.r)), y2 = f.y;
         y2 > f.y - static_cast<double>(f.r); x2 += 2, y2 -= 2)
        if ((key = spoke_line(f, x2, y2))) return key;
    return 0;
}

// One spoke of one-degree arc pieces at radii t, t * 0.8 for t below r.
int arc_spoke(const Figure& f, int angle, double step, int pause) {
    for (float t = 0.0f; t < f.r; t = static_cast<float>(t + step)) {
        gfx::ellipse(f.x, f.y, angle, angle + 1, trunc_int(t), trunc_int(t * 0.8));
        if (int key = dos::kbhit()) return key;
        dos::delay(pause);
    }
    return 0;
}

// Spokes pointing right, down, left and up.
constexpr int cross_angles[] = {359, 269, 179, 89};

int cross_pass(const Figure& f) {
    for (int angle : cross_angles)
        if (int key = arc_spoke(f, angle, 1.0, line_pause / 4)) return key;
    return 0;
}

int star_pass(const Figure& f) {
    for (int angle = 359; angle > 1; angle -= 8)
        if (int key = arc_spoke(f, angle, 2.0, 1)) return key;
    return 0;
}

// Three passes: the base colour, its bright form, white; the size shrinks
// between passes by the kind's own factors.
int draw_figure(int kind, Figure f) {
    if (kind == 1) f.r = static_cast<float>(f.r / 2.0);
    for (int pass = 0; pass < 3; ++pass) {
        gfx::setcolor(f.colour);
        int key = kind == 0 ? diamond_pass(f) : kind == 1 ? cross_pass(f) : star_pass(f);
        if (key) return key;
        f.colour = pass == 0 ? f.colour + 8 : 15;
        if (kind == 0) f.r = static_cast<float>(f.r / 3.0);
        if (kind == 1) f.r = static_cast<float>(f.r / 2.0);
        if (kind == 2) f.r = static_cast<float>(f.r / (pass == 0 ? 1.7 : 4.0));
    }
    return 0;
}

} // namespace

int run_screen_saver() {
    dos::srand(static_cast<unsigned>(dos::time(nullptr) & 0xFFFF));
    int count = 0;
    int kind = dos::rand() % 3;
    flush_keys(); // keys typed before the start do not end it
    for (;;) {
        if (int key = draw_figure(kind, next_figure())) return key;
        if (count == last_count) {
            redraw_browser();
            count = 0;
            dos::sleep(1);
            kind = (kind + 1) % 3;
        } else {
            ++count;
        }
        if (int key = dos::kbhit()) return key;
    }
}
