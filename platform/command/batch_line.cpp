// One batch line out of the bytes at its offset, and %-substitution.
#include <cctype>

#include "platform/command/batch.h"

namespace command {

std::optional<BatchLine> split_batch_line(std::string_view bytes, long offset) {
    std::size_t end = bytes.find_first_of(std::string_view("\n\x1a", 2));
    if (bytes.empty() || (end == 0 && bytes[0] == '\x1a')) return std::nullopt;
    BatchLine line;
    std::string_view text = bytes.substr(0, end);
    for (char c : text)
        if (c != '\r') line.text += c;
    // After LF the next line begins; at byte 26 the file ends, so the next
    // read starts on it and finds nothing.
    std::size_t used = end == std::string_view::npos ? bytes.size()
                       : bytes[end] == '\n'          ? end + 1
                                                     : end;
    line.next = offset + static_cast<long>(used);
    return line;
}

std::string substitute(const Shell& shell, const std::string& line,
                       const std::vector<std::string>& args) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%' || i + 1 >= line.size()) {
            if (line[i] != '%') out += line[i];
            continue;
        }
        char next = line[i + 1];
        if (next == '%') {
            out += '%';
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(next))) {
            std::size_t n = static_cast<std::size_t>(next - '0');
            if (n < args.size()) out += args[n];
            ++i;
        } else {
            std::size_t close = line.find('%', i + 1);
            if (close == std::string::npos) continue; // a lone % is dropped
            out += env_get(shell, line.substr(i + 1, close - i - 1));
            i = close;
        }
    }
    return out;
}

} // namespace command
