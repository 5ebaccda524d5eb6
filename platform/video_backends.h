// The two displays behind video.h; video.cpp picks one by the machine file.
#pragma once

namespace video {

int headless_open();
void headless_close();
void headless_pump(bool wait);
void headless_flush();

int window_open();
void window_close();
void window_pump(bool wait);
void window_flush();

} // namespace video
