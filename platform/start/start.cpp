// The start and the end of every program of the machine.
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/fault.h"
#include "platform/base/text_case.h"
#include "platform/console/console.h"
#include "platform/console/terminal.h"
#include "platform/dos_calls.h"
#include "platform/gfx.h"
#include "platform/gfx/view.h"
#include "platform/headless/headless.h"
#include "platform/link/video.h"
#include "platform/session/config.h"
#include "platform/session/trace.h"
#include "platform/start/session_open.h"

// Every program of the machine carries this ELF note, so that a program
// starting it knows it uses the machine's screen itself (machine_note.h).
// Name "ROAMER", type 1, four bytes of version.
asm(".pushsection .note.roamer.machine,\"a\",@note\n"
    ".balign 4\n"
    ".long 7\n"
    ".long 4\n"
    ".long 1\n"
    ".asciz \"ROAMER\"\n"
    ".balign 4\n"
    ".long 1\n"
    ".popsection\n");

namespace {

// The DOS file name of the running binary: its host name in upper case.
std::string program_name(const char* fallback) {
    char path[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string name = length > 0 ? std::string(path, static_cast<std::size_t>(length))
                                  : std::string(fallback ? fallback : "");
    return text::upper(name.substr(name.find_last_of('/') + 1));
}

} // namespace

void dos::start_program(int argc, char** argv) {
    fault::stop_at_fault([&] {
        machine::load_config();
        // Before the session: a process the machine's lock refuses still traces its exit.
        machine::trace_open(program_name(argc > 0 ? argv[0] : nullptr));
        start::session_open();
        if (machine::config.headless) headless::load_script();
    });
    terminal::install_restore_handlers();
}

void dos::exit(int code) {
    machine::trace_event("exit " + std::to_string(code));
    console::reset_colours();
    terminal::restore();
    if (gfx::graphics_on()) video::close();
    start::session_close();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
