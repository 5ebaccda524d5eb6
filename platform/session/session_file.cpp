// The state file's format. Numbers are decimal; text values are escaped so
// a value can hold line ends or any other byte.
#include "platform/session/session_file.h"

#include <charconv>
#include <cstdint>
#include <sstream>
#include <vector>

namespace machine {
namespace {

// Must be the whole first line, or parse_state_text refuses the text.
constexpr std::string_view magic = "roamer-session 1";
constexpr char hex_digits[] = "0123456789ABCDEF";

// A raw line end would split a value across lines, and a raw % could be taken for an escape when
// read back. The parameter is unsigned because bytes from 128 up would be negative in a signed
// char and count as below 32.
bool needs_escape(unsigned char c) {
    return c == '%' || c < 32 || c == 127;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Takes a minus sign for signed fields, so a window at -8 reads back; empty text or trailing
// characters fail.
template <typename Number> bool parse_number(std::string_view text, Number& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

void write_line(std::ostringstream& out, std::string_view key, const std::string& value) {
    out << key << ' ' << value << '\n';
}

// Only drives with a folder or a set flag get a line. The others read back correctly because
// parse_state_text starts from a default State.
void write_drives(std::ostringstream& out, const State& state) {
    for (int drive = 0; drive < 26; ++drive) {
        std::string letter(1, static_cast<char>('A' + drive));
        if (!state.cwd[drive].empty())
            write_line(out, "cwd", letter + ' ' + escape_value(state.cwd[drive]));
        if (state.not_ready[drive]) write_line(out, "not_ready", letter);
    }
}

int drive_of(std::string_view letter) {
    if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z') return -1;
    return letter[0] - 'A';
}

bool parse_flag(std::string_view text, bool& out) {
    if (text != "0" && text != "1") return false;
    out = text == "1";
    return true;
}

// The line's presence is what marks the window as placed, as state_text writes it only then.
// Setting the flag before the numbers are checked does no harm: a false return makes
// parse_state_text drop the whole State.
bool parse_window(std::string_view text, State& out) {
    std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return false;
    out.window_placed = true;
    return parse_number(text.substr(0, blank), out.window_x) &&
           parse_number(text.substr(blank + 1), out.window_y);
}

bool parse_drive_field(std::string_view key, std::string_view value, State& out) {
    // An empty value gives an empty letter, which drive_of turns into -1. For cwd, "C GAMES\OLD"
    // yields drive 2 and the folder from the third character on.
    int drive = drive_of(value.substr(0, 1));
    if (drive < 0) return false;
    if (key == "not_ready") {
        out.not_ready[drive] = true;
        return value.size() == 1;
    }
    if (value.size() < 2 || value[1] != ' ') return false;
    out.cwd[drive] = unescape_value(value.substr(2));
    return true;
}

// Each key that state_text writes needs a branch here, since an unknown key makes the whole text
// invalid. Lines with the key env add up in file order.
bool parse_field(std::string_view key, std::string_view value, State& out) {
    if (key == "cwd" || key == "not_ready") return parse_drive_field(key, value, out);
    if (key == "drive") return parse_number(value, out.current_drive);
    if (key == "script_pos") return parse_number(value, out.script_pos);
    if (key == "last_done_ms") return parse_number(value, out.last_done_ms);
    if (key == "script_ended") return parse_flag(value, out.script_ended);
    if (key == "clock_ms") return parse_number(value, out.clock_ms);
    if (key == "text_row") return parse_number(value, out.text_row);
    if (key == "window") return parse_window(value, out);
    if (key == "fullscreen") return parse_flag(value, out.window_fullscreen);
    if (key == "env") {
        out.environment.push_back(unescape_value(value));
        return true;
    }
    return false;
}

} // namespace

std::string escape_value(std::string_view value) {
    std::string text;
    for (char c : value) {
        auto byte = static_cast<unsigned char>(c);
        if (!needs_escape(byte)) {
            text += c;
            continue;
        }
        text += '%';
        // The high half of the byte goes first: a line end, byte 10, becomes %0A.
        text += hex_digits[byte >> 4];
        text += hex_digits[byte & 15];
    }
    return text;
}

std::string unescape_value(std::string_view text) {
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two more characters. In %0A the digits 0 and 10 give byte 10 and i skips
        // both; a % without two hex digits after it is kept as it stands.
        bool room = i + 2 < text.size();
        int high = room ? hex_value(text[i + 1]) : -1;
        int low = room ? hex_value(text[i + 2]) : -1;
        if (text[i] == '%' && high >= 0 && low >= 0) {
            value += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            value += text[i];
        }
    }
    return value;
}

std::string state_text(const State& state) {
    std::ostringstream out;
    out << magic << '\n';
    write_line(out, "drive", std::to_string(state.current_drive));
    write_drives(out, state);
    write_line(out, "script_pos", std::to_string(state.script_pos));
    write_line(out, "last_done_ms", std::to_string(state.last_done_ms));
    write_line(out, "script_ended", state.script_ended ? "1" : "0");
    write_line(out, "clock_ms", std::to_string(state.clock_ms));
    write_line(out, "text_row", std::to_string(state.text_row));
    if (state.window_placed)
        write_line(out, "window",
                   std::to_string(state.window_x) + ' ' + std::to_string(state.window_y));
    write_line(out, "fullscreen", state.window_fullscreen ? "1" : "0");
    for (const std::string& entry : state.environment) write_line(out, "env", escape_value(entry));
    return out.str();
}

// Builds a separate State and moves it into out only after every line and the drive range have
// passed, so a failed session_reload leaves the running state as it was.
bool parse_state_text(std::string_view text, State& out) {
    if (text.substr(0, magic.size() + 1) != std::string(magic) + '\n') return false;
    text.remove_prefix(magic.size() + 1);
    State state;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return false; // cut short
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        std::size_t blank = line.find(' ');
        // Without a blank the count is npos, so the whole line becomes the key and the value is
        // empty.
        std::string_view key = line.substr(0, blank);
        std::string_view value = blank == std::string_view::npos ? "" : line.substr(blank + 1);
        if (!parse_field(key, value, state)) return false;
    }
    // current_drive has to fit the 26 entries of cwd and not_ready.
    if (state.current_drive < 0 || state.current_drive > 25) return false;
    out = std::move(state);
    return true;
}

} // namespace machine
