// COPY: a file to a file or into a directory, wildcards mapped through the
// target's, sources joined with '+' or a wildcard into one file, and the
// devices NUL and CON at either end. A target is opened only once its
// source could be, and a file is never written over while still to be read.
#include <cstdio>
#include <functional>
#include <memory>

#include "platform/base/text_case.h"
#include "platform/command/builtins.h"
#include "platform/command/devices.h"
#include "platform/dos/file_copy.h"
#include "platform/dos_calls.h"
#include "platform/dos_values.h"

namespace command {

namespace {

using namespace dos_values;

constexpr char end_of_text = 26;

struct Source {
    std::string path;             // DOS path
    Device device = Device::none; // NUL or CON in place of a file
};

// A source ready to be read: a handle, or the bytes a device or an early
// read gave.
struct Opened {
    int handle = -1;
    std::string bytes;
};

// Where the copy goes: a machine handle, the console or nothing (NUL).
struct Sink {
    Device device = Device::none;
    int handle = -1;
};

bool has_wildcard(const std::string& path) {
    return path.find_first_of("*?") != std::string::npos;
}

std::string device_name(const std::string& path) {
    std::string name = path.substr(place_of(path).size());
    return text::upper(name.substr(0, name.find_first_of(".:")));
}

// The files (or device) a source word stands for; listed is set when COPY
// shows each name (a wildcard or a directory).
void expand(Shell& shell, const std::string& word, std::vector<Source>& out, bool& listed) {
    if (is_device_path(shell, word)) {
        out.push_back({word, device_of(word)});
        return;
    }
    std::string pattern = is_directory(word) ? join_place(word, "*.*") : word;
    listed = listed || pattern != word || has_wildcard(word);
    for (const std::string& name : matching_names(pattern, 0))
        out.push_back({join_place(place_of(pattern), name), Device::none});
}

bool open_source(Shell& shell, const Source& source, Opened& into) {
    switch (source.device) {
    case Device::nul: return true;
    case Device::console: {
        std::optional<std::string> typed = read_console_text(shell);
        if (!typed) return false;
        into.bytes = *typed;
        return true;
    }
    case Device::not_ready: device_not_ready(shell, device_name(source.path), false); return false;
    case Device::none: break;
    }
    into.handle = dos::open(source.path.c_str(), open_rdonly | open_binary);
    if (into.handle < 0) say_line(shell, "Access denied");
    return into.handle >= 0;
}

bool put(Shell& shell, Sink& sink, std::string_view bytes) {
    if (sink.device == Device::console) {
        std::string shown;
        for (char c : bytes)
            if (c != '\r') shown += c;
        if (shell.services.console) shell.services.console(shown);
        return true;
    }
    if (sink.device == Device::nul || bytes.empty()) return true;
    return dos::write(sink.handle, bytes.data(), static_cast<unsigned>(bytes.size())) ==
           static_cast<int>(bytes.size());
}

// Pieces of a copy that goes through the command processor's hands.
constexpr unsigned piece_size = 64 * 1024;

bool stream_pieces(Shell& shell, int handle, bool ascii, Sink& sink) {
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(piece_size);
    bool ok = true;
    for (int got; ok && (got = dos::read(handle, buffer.get(), piece_size)) > 0;) {
        std::string_view piece(buffer.get(), static_cast<std::size_t>(got));
        std::size_t end = ascii ? piece.find(end_of_text) : std::string_view::npos;
        ok = put(shell, sink, piece.substr(0, end));
        if (end != std::string_view::npos) break;
    }
    return ok;
}

// Everything of an opened source into sink; an ASCII copy ends at byte 26.
// A binary copy from file to file is the host's to make, in one go.
bool stream(Shell& shell, Opened& from, bool ascii, Sink& sink) {
    std::string_view early(from.bytes);
    if (ascii) early = early.substr(0, early.find(end_of_text));
    bool ok = put(shell, sink, early);
    if (ok && from.handle >= 0) {
        bool file_to_file = !ascii && sink.device == Device::none && sink.handle >= 0;
        ok = file_to_file ? file_copy::copy_to_end(from.handle, sink.handle) >= 0
                          : stream_pieces(shell, from.handle, ascii, sink);
    }
    if (from.handle >= 0) dos::close(from.handle);
    from.handle = -1;
    return ok;
}

// Moves an appended file's end back over its byte 26, as DOS appends text.
void seek_text_end(int handle) {
    char last = 0;
    if (dos::lseek(handle, -1, SEEK_END) >= 0 && dos::read(handle, &last, 1) == 1 &&
        last == end_of_text)
        dos::lseek(handle, -1, SEEK_END);
    else
        dos::lseek(handle, 0, SEEK_END);
}

bool open_sink(Shell& shell, const std::string& target, bool append, bool ascii, Sink& sink) {
    sink.device = is_device_path(shell, target) ? device_of(target) : Device::none;
    if (sink.device == Device::not_ready) {
        device_not_ready(shell, device_name(target), true);
        return false;
    }
    if (sink.device != Device::none) return true;
    int flags = open_wronly | open_binary | open_creat | (append ? 0 : open_trunc);
    sink.handle = dos::open(target.c_str(), flags);
    if (sink.handle < 0) {
        say_line(shell, is_directory(place_of(target)) || place_of(target).empty()
                            ? "Access denied"
                            : "Path not found");
        return false;
    }
    if (append && ascii) seek_text_end(sink.handle);
    if (append && !ascii) dos::lseek(sink.handle, 0, SEEK_END);
    return true;
}

void close_sink(Sink& sink) {
    if (sink.handle >= 0) dos::close(sink.handle);
    sink.handle = -1;
}

void report_copied(Shell& shell, int count) {
    char line[40];
    std::snprintf(line, sizeof line, "%9d file(s) copied", count);
    say_line(shell, line);
}

bool onto_itself(Shell& shell, const Source& source, const std::string& target) {
    if (source.device != Device::none || !same_file(source.path, target)) return false;
    say_line(shell, "File cannot be copied onto itself");
    return true;
}

// One source to one target.
bool copy_one(Shell& shell, const Source& source, const std::string& target, bool ascii) {
    if (onto_itself(shell, source, target)) return false;
    Opened from;
    if (!open_source(shell, source, from)) return false;
    Sink sink;
    bool ok = open_sink(shell, target, false, ascii, sink) && stream(shell, from, ascii, sink);
    if (from.handle >= 0) dos::close(from.handle);
    close_sink(sink);
    return ok;
}

// A later source that is the target itself is read before the target is
// emptied, so joining never loses it.
void read_ahead(const Source& source, Opened& into) {
    int handle = dos::open(source.path.c_str(), open_rdonly | open_binary);
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(piece_size);
    for (int got; handle >= 0 && (got = dos::read(handle, buffer.get(), piece_size)) > 0;)
        into.bytes.append(buffer.get(), static_cast<std::size_t>(got));
    if (handle >= 0) dos::close(handle);
}

// Every source, one after another, into target: appended when the target
// is the first of them.
bool join(Shell& shell, const std::vector<Source>& sources, const std::string& target, bool ascii,
          bool listed) {
    bool append = sources[0].device == Device::none && same_file(sources[0].path, target);
    std::vector<Opened> early(sources.size());
    std::vector<bool> read_early(sources.size(), false);
    for (std::size_t i = 1; i < sources.size(); ++i)
        if (sources[i].device == Device::none && same_file(sources[i].path, target)) {
            read_ahead(sources[i], early[i]);
            read_early[i] = true;
        }
    Sink sink;
    bool opened = false, ok = true;
    for (std::size_t i = 0; i < sources.size() && ok; ++i) {
        if (listed) say_line(shell, text::upper(sources[i].path));
        if (i == 0 && append) continue;
        Opened from = std::move(early[i]);
        if (!read_early[i] && !open_source(shell, sources[i], from)) continue;
        if (!opened && !(opened = open_sink(shell, target, append, ascii, sink))) {
            if (from.handle >= 0) dos::close(from.handle);
            return false;
        }
        ok = stream(shell, from, ascii, sink);
    }
    if (!opened && append) opened = true; // "COPY A" + nothing readable: A stays as it was
    close_sink(sink);
    return opened && ok;
}

// The target of one source: into a directory, through a wildcard template,
// or the named file.
std::string target_for(const std::string& target, bool into_directory, const Source& source) {
    std::string name = source.path.substr(place_of(source.path).size());
    if (into_directory) return join_place(target, name);
    if (has_wildcard(target))
        return join_place(place_of(target),
                          apply_template(target.substr(place_of(target).size()), name));
    return target;
}

bool names_directory(const std::string& target) {
    char last = target.empty() ? 0 : target.back();
    return last == '\\' || last == '/' || last == ':' || is_directory(target);
}

} // namespace

void cmd_copy(Shell& shell, const Simple& command) {
    CopyArgs args = parse_copy_args(command.args);
    if (command.args.empty()) {
        say_line(shell, "Required parameter missing");
        return;
    }
    if (args.error) {
        say_line(shell, "Syntax error");
        return;
    }
    bool listed = args.sources.size() > 1;
    std::vector<Source> sources;
    for (const std::string& word : args.sources) expand(shell, word, sources, listed);
    if (sources.empty()) {
        say_line(shell, "File not found");
        report_copied(shell, 0);
        return;
    }
    bool joined = args.sources.size() > 1;
    // "COPY A+B" appends to A; "COPY X" copies into the current directory.
    std::string target = !args.target.empty() ? args.target : joined ? sources[0].path : ".";
    bool into_directory = !is_device_path(shell, target) && names_directory(target);
    bool one_file = !into_directory && !has_wildcard(target) && !is_device_path(shell, target);
    // Joining is a text copy unless /B says otherwise; a plain copy takes every byte.
    bool ascii = args.ascii || ((joined || (one_file && sources.size() > 1)) && !args.binary);
    int copied = 0;
    if (joined || (one_file && sources.size() > 1)) {
        std::string into = target_for(target, into_directory, sources[0]);
        if (join(shell, sources, into, ascii, listed)) copied = 1;
    } else {
        for (const Source& source : sources) {
            if (listed) say_line(shell, text::upper(source.path));
            if (copy_one(shell, source, target_for(target, into_directory, source), ascii))
                ++copied;
            if (shell.aborted) break;
        }
    }
    report_copied(shell, copied);
}

} // namespace command
