// A command processor over an in-memory machine: batch files and programs
// held in maps, keys in a queue, the console in a string. Redirections go
// to real files in a temporary folder.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/base/text_case.h"
#include "platform/command/batch.h"
#include "platform/command/shell.h"

namespace command_test {

// Stands in for the machine beneath the command shell: the constructor fills shell.services with
// closures over these members, so a test sets fields, calls run and reads the results back. The
// closures capture this and shell.environment points into the object, which is why it cannot be
// copied. File lookups pass through full(), so map keys must have the form it produces. Redirected
// output lands under host_dir, which the destructor removes, and does not show up in files.
struct FakeMachine {
    using Program = std::function<int(const std::vector<std::string>&, programs::Redirect)>;

    std::map<std::string, std::string> files; // full upper-case DOS path -> bytes
    std::map<std::string, Program> programs;  // full path -> what it does
    std::set<std::string> directories;        // full upper-case DOS paths; roots are always there
    std::vector<std::string> ran;             // "PATH ARG ..." per run
    std::deque<int> keys;                     // bytes getch gives; -1 after them
    std::string console;
    std::string cwd = "C:\\";
    std::vector<std::string> environment = {"PATH=C:\\BIN", "PROMPT=$P$G"};
    std::filesystem::path host_dir;
    command::Shell shell;

    FakeMachine() {
        // The process id keeps parallel test processes apart, and the object's address keeps apart
        // machines alive in the same process.
        host_dir = std::filesystem::temp_directory_path() /
                   ("command-test-" + std::to_string(::getpid()) + "-" +
                    std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(host_dir);
        shell.environment = &environment;
        command::Services& s = shell.services;
        s.console = [this](std::string_view text) { console += text; };
        s.getkey = [this] {
            if (keys.empty()) return -1;
            int key = keys.front();
            keys.pop_front();
            return key;
        };
        s.full_path = [this](const std::string& path) { return full(path); };
        s.current_directory = [this] { return cwd; };
        // Registered programs count as existing files, so the shell's program lookup finds them
        // without an entry in files.
        s.file_exists = [this](const std::string& path) {
            return files.count(full(path)) || programs.count(full(path));
        };
        s.directory_exists = [this](const std::string& path) {
            // Trailing backslashes are dropped so that "C:\GAMES\" matches the key "C:\GAMES", but
            // never below three characters, which keeps "C:\" whole.
            std::string dir = full(path);
            while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
            return path.empty() || dir.size() <= 3 || directories.count(dir) > 0;
        };
        s.read_batch_line = [this](const std::string& path, long offset) {
            // A missing file comes back as a line with its last field true, while an offset at or
            // past the end gives no line, so a vanished batch file can be told from a finished
            // one.
            auto it = files.find(full(path));
            if (it == files.end())
                return std::optional<command::BatchLine>(command::BatchLine{"", 0, true});
            std::string_view bytes(it->second);
            if (static_cast<std::size_t>(offset) >= bytes.size())
                return std::optional<command::BatchLine>();
            return command::split_batch_line(bytes.substr(static_cast<std::size_t>(offset)),
                                             offset);
        };
        s.run = [this](const std::string& path, const std::vector<std::string>& args,
                       programs::Redirect redirect) {
            std::string line = path;
            for (const std::string& arg : args) line += " " + arg;
            // The run is logged before the lookup, so a path without a registered program still
            // appears in ran, with -1 as its result.
            ran.push_back(line);
            auto it = programs.find(path);
            return it == programs.end() ? -1 : it->second(args, redirect);
        };
        s.open_redirection = [this](const std::string& path, char mode) {
            // Cuts off the drive and root, so C:\OUT.TXT becomes OUT.TXT under host_dir. The drive
            // letter plays no part in the host name.
            std::string name = full(path).substr(3);
            for (char& c : name)
                if (c == '\\') c = '/';
            std::string host = (host_dir / name).string();
            int flags =
                mode == 'r' ? O_RDONLY : O_WRONLY | O_CREAT | (mode == 'a' ? O_APPEND : O_TRUNC);
            int fd = ::open(host.c_str(), flags, 0666);
            // Any failure to open, whatever its cause, is reported as missing.
            if (fd < 0) return command::Redirection{-1, command::RedirectionFault::missing};
            return command::Redirection{fd, command::RedirectionFault::none};
        };
    }
    ~FakeMachine() { std::filesystem::remove_all(host_dir); }
    FakeMachine(const FakeMachine&) = delete;
    FakeMachine& operator=(const FakeMachine&) = delete;

    // Upper-cases the path and puts the current directory before it unless a drive is given:
    // "out.txt" becomes C:\OUT.TXT at the root and C:\GAMES\OUT.TXT in C:\GAMES. Dot and dot-dot
    // parts are not resolved.
    std::string full(const std::string& path) const {
        std::string text = text::upper(path);
        if (text.size() >= 2 && text[1] == ':') return text;
        return cwd + (cwd.back() == '\\' ? "" : "\\") + text;
    }
    // A program that exits with code (and records nothing else).
    void program(const std::string& path, int code) {
        // The path is stored as given, so it must already be in full upper-case form to be found.
        programs[path] = [code](const std::vector<std::string>&, programs::Redirect) {
            return code;
        };
    }
    // Runs a line as COMMAND.COM /C does: the line, then any batch it started.
    void run(const std::string& line) {
        command::execute_line(shell, line);
        command::run_batches(shell);
    }
    std::string host_file(const std::string& name) const {
        std::string bytes;
        // A file that cannot be opened reads as empty, so an expected empty string does not prove
        // that the file exists.
        if (FILE* f = std::fopen((host_dir / name).c_str(), "rb")) {
            // c is an int so that a byte of 255 is not mistaken for EOF.
            for (int c; (c = std::fgetc(f)) != EOF;) bytes += static_cast<char>(c);
            std::fclose(f);
        }
        return bytes;
    }
};

} // namespace command_test
