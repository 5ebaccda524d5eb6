// ROAMERC.EXE: install, first start or ordinary start, then the browser.
#include "browser/catalogue.h"
#include "control/graphics.h"
#include "control/keys.h"
#include "control/main_loop.h"
#include "control/settings.h"
#include "control/startup.h"
#include "diskerror/disk_error.h"
#include "diskerror/drive_probe.h"
#include "platform/dos.h"

int main(int argc, char** argv) {
    dos::start_program(argc, argv);
    run_start_mode(start_mode(argc, argv));
    start_graphics(settings.home_dir);
    build_catalogue();
    set_up_program_state();
    install_disk_error_handler();
    // The recovery point: a disk error abandons the operation in progress
    // and comes back here with 1.
    int recovery = 0;
    for (;;) {
        try {
            recover_from_disk_error(recovery);
            flush_keys();
            run_main_loop();
        } catch (const RecoveryJump&) {
            recovery = 1;
        }
    }
}
