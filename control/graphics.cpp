/*
 * Checks free far memory before touching the graphics driver, then switches to the graphics mode
 * and clears the screen. Either failure prints its advice on a cleared text screen and exits with
 * code 1, so a caller can start drawing without testing a result.
 */
#include "control/graphics.h"

#include "platform/dos.h"
#include "platform/gfx.h"

namespace {

// Room for the driver, the two pages and what the popups and viewer take
// later; reported rounded down to whole kilobytes.
constexpr unsigned long memory_needed = 269000;

constexpr const char* driver_missing_advice[] = {
    "Make sure EGAVGA.BGI is in the ROAMER directory!\n\n",
    "If this is the case, then the path to ROAMER is not correct.\n",
    "Please change to the ROAMER-directory and type ROAMERC [enter].\n\n",
    "This should do the trick!\n\n",
};

[[noreturn]] void report_low_memory() {
    dos::clrscr();
    dos::printf("\nNot enough memory! (262 Kb needed).\n\n");
    dos::printf("Remove SHELL'S or TSR'S (if any) and restart ROAMER...\n\n");
    dos::exit(1);
}

[[noreturn]] void report_graphics_error(int result) {
    dos::clrscr();
    dos::printf("\n%s\n\n", gfx::grapherrormsg(result));
    if (result == gfx::grNoLoadMem) dos::printf("Unload TSR's (if any) and restart ROAMER.\n\n");
    if (result == gfx::grFileNotFound)
        for (const char* line : driver_missing_advice) dos::printf("%s", line);
    dos::exit(1);
}

} // namespace

void start_graphics(const char* driver_path) {
    if (dos::farcoreleft() < memory_needed) report_low_memory();
    // Naming driver and mode skips autodetection. VGAMED is 640 by 350 with two pages, which
    // drawing on a hidden page needs.
    int driver = gfx::VGA, mode = gfx::VGAMED;
    gfx::initgraph(&driver, &mode, driver_path);
    // graphresult resets the stored code as it returns it, so one call must serve both tests.
    int result = gfx::graphresult();
    if (result != gfx::grOk) report_graphics_error(result);
    gfx::cleardevice();
    dos::delay(200);
}
