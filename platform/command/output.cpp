// Where internal commands write: the console, or a redirected file whose
// lines end in CR LF as DOS text files do.
#include <unistd.h>

#include <cctype>

#include "platform/command/shell.h"
#include "platform/text_case.h"

namespace command {

namespace {

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
}

} // namespace

void say(Shell& shell, std::string_view text) {
    if (shell.aborted) return; // a cancelled command says nothing more
    if (shell.redirect.output < 0) {
        if (shell.services.console) shell.services.console(text);
        return;
    }
    std::string translated;
    for (char c : text) {
        if (c == '\n') translated += '\r';
        translated += c;
    }
    write_all(shell.redirect.output, translated);
}

void say_line(Shell& shell, std::string_view text) {
    say(shell, text);
    say(shell, "\n");
}

} // namespace command
