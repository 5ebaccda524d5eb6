// Where internal commands write: the console, or a redirected file whose
// lines end in CR LF as DOS text files do.
#include <unistd.h>

#include <cctype>

#include "platform/base/host_io.h"
#include "platform/base/text_case.h"
#include "platform/command/shell.h"

namespace command {

namespace {} // namespace

void say(Shell& shell, std::string_view text) {
    if (shell.aborted) return; // a cancelled command says nothing more
    if (shell.redirect.output < 0) {
        if (shell.services.console) shell.services.console(text);
        return;
    }
    host_io::write_fully(shell.redirect.output, host_io::with_crlf(text));
}

void say_line(Shell& shell, std::string_view text) {
    say(shell, text);
    say(shell, "\n");
}

} // namespace command
