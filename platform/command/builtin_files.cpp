// Files: TYPE, DEL, REN.
#include <cstdio>
#include <memory>

#include "platform/base/text_case.h"
#include "platform/command/builtins.h"
#include "platform/dos_calls.h"
#include "platform/dos_values.h"

namespace command {

namespace {

using namespace dos_values;

// Shows, deletes and renames files named by the command's words. Each command checks its word
// count first, because the later code indexes args directly, and reports trouble as a line of
// output. DEL and REN collect the matching names before touching a file, then put the pattern's
// place back in front of each one; TYPE opens its single word as it stands.
bool need_args(Shell& shell, const Simple& command, std::size_t count) {
    if (command.args.size() >= count) return true;
    say_line(shell, "Required parameter missing");
    return false;
}

bool names_everything(const std::string& pattern) {
    std::string name = pattern.substr(place_of(pattern).size());
    return name == "*.*" || name == "*";
}

bool confirmed(Shell& shell) {
    say_line(shell, "All files in directory will be deleted!");
    say(shell, "Are you sure (Y/N)?");
    // The end of input gives no answer and counts as a no; "y" passes, "YES" does not.
    std::optional<std::string> answer = read_answer(shell);
    return answer && text::equal_ignoring_case(trimmed(*answer), "Y");
}

} // namespace

void cmd_type(Shell& shell, const Simple& command) {
    if (!need_args(shell, command, 1)) return;
    // A text handle: CR bytes dropped, byte 26 ends the file, as TYPE shows it.
    const std::string& name = command.args[0];
    if (is_device_path(shell, name)) return; // NUL gives nothing; CON is not read here
    int handle = dos::open(name.c_str(), open_rdonly);
    // The search may well find files for "*.TXT", though a pattern cannot be opened; the wildcard
    // test keeps that from reading as Access denied.
    if (handle < 0) {
        // A file that is there but cannot be read is no missing file.
        say_line(shell, matching_names(name, attr_hidden | attr_system).empty() ||
                                name.find_first_of("*?") != std::string::npos
                            ? "File not found"
                            : "Access denied");
        return;
    }
    constexpr unsigned piece_size = 64 * 1024;
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(piece_size);
    // The length goes along with each piece, since nothing ends the buffer with a NUL.
    for (int got; (got = dos::read(handle, buffer.get(), piece_size)) > 0;)
        say(shell, std::string_view(buffer.get(), static_cast<std::size_t>(got)));
    dos::close(handle);
}

void cmd_del(Shell& shell, const Simple& command) {
    if (!need_args(shell, command, 1)) return;
    std::string pattern = command.args[0];
    if (is_directory(pattern)) pattern = join_place(pattern, "*.*");
    std::vector<std::string> names = matching_names(pattern, 0);
    if (names.empty()) {
        say_line(shell, "File not found");
        return;
    }
    // Asked only once something matched: the directory "C:\GAMES" has become "C:\GAMES\*.*" and
    // gets the question, "A*.*" does not.
    if (names_everything(pattern) && !confirmed(shell)) return;
    std::string place = place_of(pattern);
    for (const std::string& name : names)
        if (dos::unlink(join_place(place, name).c_str()) != 0) say_line(shell, "Access denied");
}

// REN never replaces: a new name that is taken leaves both files as they were.
void cmd_ren(Shell& shell, const Simple& command) {
    if (!need_args(shell, command, 2)) return;
    const std::string& name_template = command.args[1];
    if (name_template.find_first_of("\\/:") != std::string::npos) {
        say_line(shell, "Invalid parameter");
        return;
    }
    std::string place = place_of(command.args[0]);
    std::vector<std::string> names = matching_names(command.args[0], 0);
    bool failed = names.empty();
    // One failure does not stop the rest: with A.TXT and B.TXT, REN *.TXT X.DOC renames the first,
    // finds X.DOC taken for the second, and prints one message at the end.
    for (const std::string& name : names) {
        std::string renamed = join_place(place, apply_template(name_template, name));
        if (entry_exists(renamed) ||
            dos::rename(join_place(place, name).c_str(), renamed.c_str()) != 0)
            failed = true;
    }
    if (failed) say_line(shell, "Duplicate file name or file not found");
}

} // namespace command
