// The graphics screen: a BGI-style interface over two 640x350 pages of
// 16-colour pixels. Everything is clipped to the screen; only initgraph fails.
#pragma once

#include <cstdint>

namespace gfx {

inline constexpr int VGA = 9;
inline constexpr int VGAMED = 1;
inline constexpr int SOLID_FILL = 1;
inline constexpr int COPY_PUT = 0;

inline constexpr int screen_width = 640;
inline constexpr int screen_height = 350;

// Error codes initgraph leaves for graphresult.
inline constexpr int grOk = 0;
inline constexpr int grNotDetected = -2;
inline constexpr int grFileNotFound = -3;
inline constexpr int grInvalidDriver = -4;
inline constexpr int grNoLoadMem = -5;
inline constexpr int grInvalidMode = -10;
inline constexpr int grInvalidVersion = -18;

// directory is a DOS path; "" is the current directory.
void initgraph(int* driver, int* mode, const char* directory);
int graphresult();
const char* grapherrormsg(int code);
void closegraph();
void cleardevice();

void setactivepage(int page);
void setvisualpage(int page);
void setbkcolor(int colour);
void setcolor(int colour);
void setfillstyle(int pattern, int colour);

void bar(int left, int top, int right, int bottom);
void rectangle(int left, int top, int right, int bottom);
void line(int x1, int y1, int x2, int y2);
void ellipse(int x, int y, int start_angle, int end_angle, int x_radius, int y_radius);
void outtextxy(int x, int y, const char* text);

unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* buffer);
void putimage(int left, int top, const void* buffer, int op);

// Reading pixels back is the machine's own addition, for tests and tools.
int getpixel(int x, int y);
int getpixel_on_page(int page, int x, int y);

} // namespace gfx
