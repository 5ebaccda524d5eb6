// Drives and directories: CD, X:, MD, RD.
#include <cctype>

#include "platform/base/text_case.h"
#include "platform/command/builtins.h"
#include "platform/dos_calls.h"

namespace command {

namespace {

// Shows and changes the current drive and directory, and makes and removes directories, through
// the dos calls. CD with no word or with a bare drive only reports a directory; any other word
// goes to chdir. Drives count from 0 for A throughout, and a failed call becomes a DOS message on
// the shell's output.
bool is_drive_only(const std::string& text) {
    return text.size() == 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

// 'C' and 'c' both give 2. The range is not checked, so callers pass a letter.
int drive_index(char letter) {
    return text::ascii_upper(letter) - 'A';
}

void show_directory_of(Shell& shell, int drive) {
    char directory[80] = {};
    // getcurdir counts from 1 for A, with 0 as the current drive, hence the added 1. Its text has
    // no drive or leading backslash, so both are put in front below.
    if (dos::getcurdir(drive + 1, directory) != 0) {
        say_line(shell, "Invalid drive specification");
        return;
    }
    say_line(shell, std::string(1, static_cast<char>('A' + drive)) + ":\\" + directory);
}

} // namespace

void cmd_cd(Shell& shell, const Simple& command) {
    if (command.args.empty()) {
        show_directory_of(shell, dos::getdisk());
        return;
    }
    const std::string& target = command.args[0];
    if (is_drive_only(target)) {
        // "CD D:" reports the directory of D without moving to that drive.
        show_directory_of(shell, drive_index(target[0]));
        return;
    }
    if (dos::chdir(target.c_str()) != 0) say_line(shell, "Invalid directory");
}

void cmd_drive(Shell& shell, const Simple& command) {
    int drive = drive_index(command.name[0]);
    dos::setdisk(drive);
    // setdisk returns a drive count, not success, so reading the drive back tells whether the
    // change took.
    if (dos::getdisk() != drive) say_line(shell, "Invalid drive specification");
}

void cmd_md(Shell& shell, const Simple& command) {
    if (command.args.empty()) {
        say_line(shell, "Required parameter missing");
        return;
    }
    if (dos::mkdir(command.args[0].c_str()) != 0) say_line(shell, "Unable to create directory");
}

void cmd_rd(Shell& shell, const Simple& command) {
    if (command.args.empty()) {
        say_line(shell, "Required parameter missing");
        return;
    }
    if (dos::rmdir(command.args[0].c_str()) != 0) {
        say_line(shell, "Invalid path, not directory,");
        say_line(shell, "or directory not empty");
    }
}

} // namespace command
