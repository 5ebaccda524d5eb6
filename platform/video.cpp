// The display the machine file chose: the window, or the headless framebuffer.
#include "platform/video.h"

#include "platform/machine.h"
#include "platform/video_backends.h"

namespace video {

int open() {
    return machine::config.headless ? headless_open() : window_open();
}

void close() {
    machine::config.headless ? headless_close() : window_close();
}

void pump(bool wait) {
    machine::config.headless ? headless_pump(wait) : window_pump(wait);
}

void flush() {
    machine::config.headless ? headless_flush() : window_flush();
}

} // namespace video
