// The machine file: INI sections read with inih into machine::Config, over
// the built-in default machine.
#include "platform/session/config.h"
#include "platform/base/text_case.h"

#include <ini.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/session/config_values.h"
#include "platform/session/session_folders.h"

namespace machine {

// Assigned as a whole, and only once parsing has succeeded: when load_config throws, the earlier
// value is still here.
Config config;

namespace {

using namespace config_values;
namespace fs = std::filesystem;

// inih keeps lines of up to this many bytes; a longer one would be split.
constexpr std::size_t longest_line = 198;

// The cursor over the file's text that read_line moves on. It holds a view, so the text must
// outlive the parse. line counts from 1, and unknown_section_line stays 0 while each section seen
// is a known one.
struct Reader {
    std::string_view text;
    std::size_t at = 0;
    int line = 0;                 // the line inih is working on
    int unknown_section_line = 0; // the first [section] this machine lacks
    std::string unknown_section;
};

// Serves both the raw names from note_section and the lowered ones from on_value. A section added
// to key_table must be listed here too, or its heading is refused and its keys are skipped.
bool known_section(std::string_view section) {
    for (const char* name : {"drives", "environment", "machine", "video", "programs", "headless"})
        if (text::equal_ignoring_case(section, name)) return true;
    return false;
}

// Section lines never reach the handler, so the reader checks their names.
void note_section(Reader& reader, std::string_view line) {
    if (reader.line == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || line[start] != '[') return;
    std::size_t end = line.find(']', start);
    // An unclosed '[' is left for inih to report as a malformed line. Once one unknown section is
    // noted, later ones are passed over, so the earliest is reported.
    if (end == std::string_view::npos || reader.unknown_section_line) return;
    std::string_view name = line.substr(start + 1, end - start - 1);
    if (known_section(name)) return;
    reader.unknown_section_line = reader.line;
    reader.unknown_section = name;
}

// What one parse gathers: the machine being built, and the first fault a key gave with its line.
// on_value reaches it through inih's user pointer, while read_line gets just the reader inside it.
struct Parse {
    Config config;
    Paths paths;
    Reader reader;
    // Stays 0 for a drive that comes from the defaults, so a fault about such a drive carries no
    // line.
    int drive_line[26] = {};    // where each drive was mapped
    bool file_drives = false;   // the file maps its own drives
    std::set<std::string> seen; // "section/key" already given
    int fault_line = 0;
    std::string fault;
};

// Stands in for fgets in inih: hands over one line with its newline, NUL-terminated, or null at
// the end of the text. check_lines has already refused overlong lines, so each call is one whole
// line and reader.line matches the file's own numbering.
char* read_line(char* buffer, int size, void* stream) {
    auto& reader = *static_cast<Reader*>(stream);
    if (reader.at >= reader.text.size()) return nullptr;
    std::size_t end = reader.text.find('\n', reader.at);
    end = end == std::string_view::npos ? reader.text.size() : end + 1;
    std::size_t length = std::min(end - reader.at, static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, reader.text.data() + reader.at, length);
    buffer[length] = '\0';
    reader.at += length;
    ++reader.line;
    // The count is raised first, because note_section stores reader.line as the place of an
    // unknown section.
    note_section(reader, std::string_view(buffer, length));
    return buffer;
}

// Reads "[removable] path". From "removable  ~/floppy" the word and the blanks go, leaving
// "~/floppy". Other values are taken whole, so a path may hold blanks.
void set_drive(Parse& parse, int letter, std::string_view value) {
    bool removable = false;
    std::string_view first = value.substr(0, value.find_first_of(" \t"));
    if (text::equal_ignoring_case(first, "removable")) {
        removable = true;
        value.remove_prefix(first.size());
        // With nothing after the word, find_first_not_of gives npos. The min turns that into the
        // remaining length, which leaves an empty value for host_path to refuse.
        value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
    }
    // The first drive the file maps clears all the default drives, and later ones add to it. A
    // file that maps just E: therefore has no C: and fails in check_drives.
    if (!parse.file_drives) {
        for (auto& drive : parse.config.drives) drive = Drive{};
        parse.file_drives = true;
    }
    parse.config.drives[letter] = {true, removable, host_path(value, parse.paths)};
    parse.drive_line[letter] = parse.reader.line;
}

// Replaces an entry of the same name in place, otherwise appends. Names are stored in upper case,
// so "path" in the file takes over the default PATH. The '=' in the prefix keeps PATH from
// matching an entry such as PATHEXT.
void set_environment(Config& config, std::string_view name, std::string_view value) {
    std::string prefix = text::upper(name) + "=";
    for (auto& entry : config.environment) {
        if (entry.starts_with(prefix)) {
            entry = prefix + std::string(value);
            return;
        }
    }
    config.environment.push_back(prefix + std::string(value));
}

// The keys of a machine file and where each one's value goes.
struct KeyEntry {
    const char* section;
    const char* key;
    void (*set)(Parse& parse, std::string_view value);
};

// Section and key are written in lower case here, since on_value lowers both before the lookup
// compares them exactly. The setters capture nothing, so they convert to plain function pointers.
// Among the paths, trace alone may be empty, which turns it off; keys and snapdir go straight to
// host_path, which refuses an empty value.
constexpr KeyEntry key_table[] = {
    {"drives", "lastdrive",
     [](Parse& p, std::string_view v) { p.config.lastdrive = drive_letter(v) + 1; }},
    {"machine", "memory", [](Parse& p, std::string_view v) { p.config.memory = byte_count(v); }},
    {"video", "backend",
     [](Parse& p, std::string_view v) { p.config.headless = headless_backend(v); }},
    {"video", "console",
     [](Parse& p, std::string_view v) { p.config.terminal_console = terminal_console(v); }},
    {"video", "scale", [](Parse& p, std::string_view v) { p.config.scale = scale(v); }},
    {"video", "aspect", [](Parse& p, std::string_view v) { p.config.square = square_aspect(v); }},
    {"video", "fullscreen", [](Parse& p, std::string_view v) { p.config.fullscreen = yes_no(v); }},
    {"programs", "dos_emulator", [](Parse& p, std::string_view v) { p.config.dos_emulator = v; }},
    {"programs", "dos_keyboard",
     [](Parse& p, std::string_view v) { p.config.dos_keyboard = dos_layout(v); }},
    {"programs", "dos_cycles", [](Parse& p, std::string_view v) { p.config.dos_cycles = v; }},
    {"headless", "keys",
     [](Parse& p, std::string_view v) { p.config.keys = host_path(v, p.paths); }},
    {"headless", "snapdir",
     [](Parse& p, std::string_view v) { p.config.snapdir = host_path(v, p.paths); }},
    {"headless", "trace",
     [](Parse& p, std::string_view v) { p.config.trace = v.empty() ? "" : host_path(v, p.paths); }},
    {"headless", "clock",
     [](Parse& p, std::string_view v) { p.config.clock_start = utc_seconds(v); }},
};

// Two kinds of key are open-ended and handled before the table: any name under [environment], and
// any one-character key under [drives], where drive_letter refuses a digit or sign. "lastdrive" is
// longer, so it reaches the table.
void set_value(Parse& parse, const std::string& section, const std::string& key,
               std::string_view value) {
    if (section == "environment") return set_environment(parse.config, key, value);
    if (section == "drives" && key.size() == 1) return set_drive(parse, drive_letter(key), value);
    for (const KeyEntry& entry : key_table) {
        if (section == entry.section && key == entry.key) return entry.set(parse, value);
    }
    refuse("unknown key \"" + key + "\" in [" + section + "]");
}

// inih's handler, called for each key with its value. Returning 0 makes inih remember the line as
// an error, and 1 lets it go on. Faults are caught here and kept in parse, so that no C++
// exception passes through inih's C code.
int on_value(void* user, const char* section_text, const char* key_text, const char* value) {
    auto& parse = *static_cast<Parse*>(user);
    if (!parse.fault.empty()) return 1; // the first fault is the one reported
    std::string section = text::lower(section_text);
    std::string key = text::lower(key_text);
    try {
        if (section.empty()) refuse("a key before the first [section]");
        if (!known_section(section)) return 1; // reported at its [section] line
        // The key is the lowered "section/key", so "Scale" and "scale" count as the same one, even
        // when [video] is opened twice.
        if (!parse.seen.insert(section + "/" + key).second)
            refuse("\"" + std::string(key_text) + "\" is given twice in [" + section + "]");
        set_value(parse, section, key, value);
    } catch (const fault::Fault& fault) {
        parse.fault = fault.message;
        parse.fault_line = parse.reader.line;
        return 0;
    }
    return 1;
}

// Runs before inih sees the text, because read_line relies on its limits. Lengths are counted
// without the newline. Text that ends in a newline gives one more, empty, line, which passes.
void check_lines(std::string_view text) {
    int line = 1;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view text_of_line = text.substr(start, end - start);
        if (text_of_line.size() > longest_line)
            throw fault::Fault{"", line, "the line is too long"};
        // inih would end the line there, keeping a cut value.
        if (text_of_line.find('\0') != std::string_view::npos)
            throw fault::Fault{"", line, "the line holds a NUL byte"};
        start = end + 1;
        ++line;
    }
}

// Runs after the whole file is read, since lastdrive may come after the drives it limits.
// lastdrive is a count: "lastdrive = D" gives 4, so E:, index 4, is refused.
void check_drives(const Parse& parse, bool session_start) {
    const Config& c = parse.config;
    for (int letter = 0; letter < 26; ++letter) {
        const Drive& drive = c.drives[letter];
        if (!drive.mapped) continue;
        int line = parse.drive_line[letter];
        std::string name = std::string(1, static_cast<char>('A' + letter)) + ":";
        if (letter >= c.lastdrive)
            throw fault::Fault{"", line, "drive " + name + " is above lastdrive"};
        std::error_code error;
        // A removable drive may lack its folder, like a drive with no disk in it. The error
        // argument makes a failed lookup count as missing instead of throwing.
        if (session_start && !drive.removable && !fs::is_directory(drive.host_dir, error))
            throw fault::Fault{"", line,
                               "the folder of drive " + name + " is missing: " + drive.host_dir};
    }
    if (!c.drives[2].mapped) throw fault::Fault{"", 0, "there is no drive C:"};
}

// The starting point for parse_config as well as the built-in machine. script.keys and the
// snapshot folder are relative and so follow paths.base_dir: beside the machine file when there is
// one, else in the roamer configuration folder.
Config defaults(const Paths& paths) {
    Config c;
    c.drives[0] = {true, true, host_path("~/.local/share/roamer/floppy-a", paths)};
    c.drives[2] = {true, false, host_path("~/.local/share/roamer/drive_c", paths)};
    c.drives[3] = {true, false, host_path("~", paths)};
    c.environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\;C:\\ROAMER", "PROMPT=$P$G"};
    // DOS binaries through DOSBox; a host without it says so at the first one.
    c.dos_emulator = "dosbox";
    c.keys = host_path("script.keys", paths);
    c.snapdir = host_path(".", paths);
    return c;
}

std::string home_dir() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// A relative XDG_CONFIG_HOME is ignored, as is an empty one, whose first character is not '/'.
std::string config_home(const std::string& home) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    return xdg && *xdg == '/' ? std::string(xdg) : home + "/.config";
}

// The built-in machine makes its fixed drives' folders on first use.
Config built_in_machine(const std::string& home) {
    Config c = default_config(home);
    for (const auto& drive : c.drives) {
        std::error_code ignored;
        // A folder that cannot be made raises no fault here. The removable A: is left out, so its
        // folder is not created.
        if (drive.mapped && !drive.removable) fs::create_directories(drive.host_dir, ignored);
    }
    return c;
}

} // namespace

Config default_config(const std::string& home) {
    return defaults({config_home(home) + "/roamer", home});
}

Config parse_config(std::string_view text, const std::string& base_dir, const std::string& home,
                    bool session_start) {
    check_lines(text);
    Parse parse;
    parse.paths = {base_dir, home};
    parse.config = defaults(parse.paths);
    parse.reader.text = text;
    ini_allow_multiline = false; // an indented line is a line of its own
    int first_error = ini_parse_stream(read_line, &parse.reader, on_value, &parse);
    const Reader& reader = parse.reader;
    if (reader.unknown_section_line &&
        (parse.fault.empty() || reader.unknown_section_line < parse.fault_line)) {
        parse.fault = "unknown section [" + reader.unknown_section + "]";
        parse.fault_line = reader.unknown_section_line;
    }
    // A fault raised in on_value also gives inih's first error, on the same line. The strict
    // comparison lets the handler's more exact message stand in that case.
    if (first_error > 0 && (parse.fault.empty() || first_error < parse.fault_line))
        throw fault::Fault{"", first_error, "the line is not [section] or key = value"};
    if (!parse.fault.empty()) throw fault::Fault{"", parse.fault_line, parse.fault};
    check_drives(parse, session_start);
    return parse.config;
}

// A file named by ROAMER_MACHINE must be readable, while a missing file at the usual place just
// selects the built-in machine. An empty variable counts as unset.
void load_config() {
    std::string home = home_dir();
    const char* named = std::getenv("ROAMER_MACHINE");
    std::string file = named && *named ? named : config_home(home) + "/roamer/machine.ini";
    std::error_code error;
    if (!(named && *named) && !fs::exists(file, error)) {
        config = built_in_machine(home);
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Opening a folder for reading can succeed on Linux, so the stream's state alone would not
    // show that the path is no file.
    if (!in || fs::is_directory(file, error))
        throw fault::Fault{file, 0, "cannot read the machine file"};
    // A relative ROAMER_MACHINE is resolved against the current directory, so that base_dir, and
    // the paths built on it, come out absolute.
    std::string absolute = fs::absolute(file, error).string();
    try {
        // In a running session a vanished folder is a drive not ready.
        bool session_start = !joinable_session(std::getenv("ROAMER_SESSION"));
        config = parse_config(text.str(), fs::path(absolute).parent_path().string(), home,
                              session_start);
    } catch (fault::Fault& fault) {
        fault.file = file;
        throw;
    }
    // Set last, because the assignment above replaces the whole Config, with file empty.
    config.file = absolute;
}

} // namespace machine
