// The headless display: the framebuffer is the whole screen, so there is
// nothing to open, show or take events from.
#include "platform/video_backends.h"

namespace video {

int headless_open() {
    return 0;
}
void headless_close() {}
void headless_pump(bool) {}
void headless_flush() {}

} // namespace video
