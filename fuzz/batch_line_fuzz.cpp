// The batch-line reader over any bytes of a batch file: reading line by line
// from offset 0 always moves on, ends, and gives the file's lines up to byte
// 26 without CR. %-substitution and GOTO's label search run over the same
// lines.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/command/batch.h"
#include "platform/command/shell.h"

namespace {

// Lines split at LF up to the first byte 26, the empty piece after a last
// LF dropped, CR bytes taken out.
std::vector<std::string> expected_lines(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        std::string line;
        for (char c : bytes.substr(start, end - start))
            if (c != '\r') line += c;
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::optional<command::BatchLine> line_at(std::string_view bytes, long offset) {
    if (offset < 0 || static_cast<std::size_t>(offset) > bytes.size()) return std::nullopt;
    return command::split_batch_line(bytes.substr(static_cast<std::size_t>(offset)), offset);
}

std::vector<std::string> read_lines(std::string_view bytes) {
    std::vector<std::string> lines;
    long offset = 0;
    while (std::optional<command::BatchLine> line = line_at(bytes, offset)) {
        FUZZ_CHECK(line->text.find_first_of(std::string_view("\r\n\x1a", 3)) == std::string::npos);
        FUZZ_CHECK(line->next > offset && static_cast<std::size_t>(line->next) <= bytes.size());
        FUZZ_CHECK(lines.size() <= bytes.size());
        lines.push_back(line->text);
        offset = line->next;
    }
    return lines;
}

void check_substitution(command::Shell& shell, const std::string& text) {
    std::vector<std::string> args = {"GO.BAT", "one", "%1"};
    std::string out = command::substitute(shell, text, args);
    if (text.find('%') == std::string::npos) FUZZ_CHECK(out == text);
}

void check_goto(command::Shell& shell, std::string_view bytes, const std::string& label) {
    shell.services.read_batch_line = [bytes](const std::string&, long offset) {
        return line_at(bytes, offset);
    };
    shell.batches.push_back({"C:\\GO.BAT", 0, {"GO.BAT"}});
    if (command::goto_label(shell, label)) {
        FUZZ_CHECK(!shell.batches.empty());
        long offset = shell.batches.back().offset;
        FUZZ_CHECK(offset > 0 && static_cast<std::size_t>(offset) <= bytes.size());
    } else {
        FUZZ_CHECK(shell.batches.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines = read_lines(bytes);
    FUZZ_CHECK(lines == expected_lines(bytes));
    std::vector<std::string> environment = {"PATH=C:\\;C:\\ROAMER", "ONE=%TWO%", "TWO=2"};
    command::Shell shell;
    shell.environment = &environment;
    shell.services.console = [](std::string_view) {};
    for (const std::string& line : lines) check_substitution(shell, line);
    // The label searched for is the file's first line: found there or later.
    if (!lines.empty()) check_goto(shell, bytes, lines[0].empty() ? ":" : lines[0]);
    return 0;
}
