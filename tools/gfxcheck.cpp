// GFXCHECK [driver directory]: one screen with every drawing operation, the
// 16 colours and the whole code page 437 font, to check a display by eye or
// against a snap. Esc ends it. EGAVGA.BGI is looked for in the directory
// given, else in the current one.
#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/gfx.h"

namespace {

constexpr int esc = 27;

void draw_title() {
    gfx::setcolor(15);
    gfx::outtextxy(8, 4, "GFXCHECK: drawing, 16 colours, code page 437 font.  Esc ends.");
}

// Swatch i covers x = 8 + 39 i .. +34, outlined in white, its number below.
void draw_colours() {
    for (int colour = 0; colour < 16; ++colour) {
        int x = 8 + 39 * colour;
        gfx::setfillstyle(gfx::SOLID_FILL, colour);
        gfx::bar(x, 18, x + 34, 44);
        gfx::setcolor(15);
        gfx::rectangle(x - 1, 17, x + 35, 45);
        char label[4];
        std::snprintf(label, sizeof label, "%d", colour);
        gfx::outtextxy(x + 10, 50, label);
    }
}

// Lines of every slope and direction from one centre, both end points drawn.
void draw_lines() {
    const int ends[][2] = {{150, 130}, {150, 100}, {150, 70},  {120, 70}, {90, 70},  {60, 70},
                           {30, 70},   {30, 100},  {30, 130},  {30, 160}, {30, 190}, {60, 190},
                           {90, 190},  {120, 190}, {150, 190}, {150, 160}};
    for (int i = 0; i < 16; ++i) {
        gfx::setcolor(i == 0 ? 15 : i);
        gfx::line(90, 130, ends[i][0], ends[i][1]);
    }
}

void draw_shapes() {
    gfx::setcolor(14);
    gfx::rectangle(180, 70, 280, 190);
    gfx::rectangle(190, 80, 270, 180);
    gfx::setfillstyle(gfx::SOLID_FILL, 4);
    gfx::bar(200, 90, 260, 170);
    gfx::setcolor(15);
    gfx::outtextxy(206, 126, "text"); // over the bar: only glyph pixels are set
    gfx::setcolor(11);
    gfx::ellipse(370, 130, 0, 360, 70, 55);
    gfx::ellipse(370, 130, 0, 90, 40, 30);
    gfx::ellipse(370, 130, 180, 300, 25, 40);
    gfx::ellipse(370, 130, 0, 360, 0, 0);
}

// Drawing that leaves the screen is clipped, never wrapped.
void draw_clipped() {
    gfx::setfillstyle(gfx::SOLID_FILL, 2);
    gfx::bar(600, 70, 700, 100);
    gfx::setcolor(13);
    gfx::line(560, 195, 700, 215);
    gfx::ellipse(639, 150, 0, 360, 30, 30);
}

// The box of shapes saved and put back elsewhere, unchanged.
void copy_image() {
    unsigned size = gfx::imagesize(180, 70, 280, 190);
    void* buffer = std::malloc(size);
    if (!buffer) return;
    gfx::getimage(180, 70, 280, 190, buffer);
    gfx::putimage(460, 70, buffer, gfx::COPY_PUT);
    std::free(buffer);
}

// Codes 1-255 in rows of 32, cell x = 64 + 16 column, y = 222 + 15 row.
// Code 0 has no picture: it ends a string.
void draw_font() {
    gfx::setcolor(7);
    for (int row = 0; row < 8; ++row) {
        char label[4];
        std::snprintf(label, sizeof label, "%02X", row * 32);
        gfx::outtextxy(24, 222 + 15 * row, label);
        for (int column = 0; column < 32; ++column) {
            int code = row * 32 + column;
            if (code == 0) continue;
            const char glyph[2] = {static_cast<char>(code), 0};
            gfx::outtextxy(64 + 16 * column, 222 + 15 * row, glyph);
        }
    }
}

// Drawn on the hidden page, then shown, as the program flips its pages.
void draw_screen() {
    gfx::setactivepage(1);
    gfx::cleardevice();
    gfx::setbkcolor(1);
    draw_title();
    draw_colours();
    draw_lines();
    draw_shapes();
    draw_clipped();
    copy_image();
    draw_font();
    gfx::setvisualpage(1);
}

void wait_for_esc() {
    for (;;) {
        int key = dos::getch();
        if (key == esc || key < 0) return;
        if (key == 0) dos::getch();
    }
}

} // namespace

int main(int argc, char** argv) {
    dos::start_program(argc, argv);
    int driver = gfx::VGA, mode = gfx::VGAMED;
    gfx::initgraph(&driver, &mode, argc > 1 ? argv[1] : "");
    int result = gfx::graphresult();
    if (result != gfx::grOk) {
        dos::printf("%s\n", gfx::grapherrormsg(result));
        dos::exit(1);
    }
    draw_screen();
    wait_for_esc();
    gfx::closegraph();
    dos::exit(0);
}
