// Entering and leaving graphics, and the result codes initgraph leaves.
#include <string>

#include "platform/dos/farmem.h"
#include "platform/gfx/internal.h"
#include "platform/link/video.h"
#include "platform/session/trace.h"

namespace gfx {

using internal::drawing;

namespace {

// Set by each initgraph and put back to grOk once graphresult has read it.
int last_result = grOk;

struct ErrorText {
    int code;
    const char* text;
};

constexpr ErrorText error_texts[] = {
    {grOk, "No error"},
    {grNotDetected, "Graphics hardware not detected"},
    {grFileNotFound, "Device driver file not found (EGAVGA.BGI)"},
    {grInvalidDriver, "Invalid device driver file (EGAVGA.BGI)"},
    {grNoLoadMem, "Not enough memory to load driver"},
    {grInvalidMode, "Invalid graphics mode for selected driver"},
    {grInvalidVersion, "Invalid File Version Number"},
};

// Graphics go down without a trace line, as part of a new initgraph.
void leave_graphics() {
    // Lets closegraph run twice, or before any initgraph, without giving back far memory that
    // isn't held.
    if (!drawing.on) return;
    video::close();
    farmem::far_give(drawing.driver.size);
    drawing.on = false;
}

} // namespace

namespace internal {

int open_driver(const std::string& host_path) {
    DriverData driver;
    if (const int result = read_driver_file(host_path, driver); result != grOk) return result;
    // Taken before the framebuffer is reset, so running out of memory leaves pages and palette as
    // they were.
    if (!farmem::far_take(driver.size)) return grNoLoadMem;
    start_framebuffer(driver);
    if (const int result = video::open(); result != grOk) {
        // drawing.on is still false here, so leave_graphics would skip this memory; it has to be
        // given back now.
        farmem::far_give(driver.size);
        return result;
    }
    drawing.on = true;
    return grOk;
}

} // namespace internal

void initgraph(int* driver, int* mode, const char* directory) {
    // Comes before the arguments are checked: a failed initgraph still ends the graphics that were
    // on, and the old driver's memory is free before the new one asks for its own.
    leave_graphics();
    if (driver == nullptr || mode == nullptr || *driver != VGA || *mode != VGAMED)
        last_result = grInvalidMode;
    else
        last_result = internal::open_driver(internal::find_driver_file(directory));
    machine::trace_event("initgraph " + std::to_string(last_result));
}

// Reading clears the code: after a wrong mode the first call returns -10 and the next 0, so a
// caller needing it twice must keep it.
int graphresult() {
    const int result = last_result;
    last_result = grOk;
    return result;
}

const char* grapherrormsg(int code) {
    for (const ErrorText& entry : error_texts)
        if (entry.code == code) return entry.text;
    return "Unknown graphics error";
}

void closegraph() {
    machine::trace_event("closegraph");
    leave_graphics();
}

} // namespace gfx
