// COPY's words: sources joined by '+', the target, and the /A and /B switches.
#include "platform/command/builtins.h"

namespace command {

namespace {

// "A+B" gives A, +, B: the plus signs stay as words of their own.
std::vector<std::string> split_plus(const std::string& word) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : word) {
        if (c != '+') {
            part += c;
            continue;
        }
        if (!part.empty()) parts.push_back(part);
        parts.push_back("+");
        part.clear();
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

void take_switch(const std::string& word, CopyArgs& out) {
    char letter = word.size() == 2 ? static_cast<char>(word[1] & ~0x20) : 0;
    if (letter == 'A') out.ascii = true;
    if (letter == 'B') out.binary = true;
    // /V and /Y: verifying and overwriting are what COPY does anyway.
}

} // namespace

CopyArgs parse_copy_args(const std::vector<std::string>& words) {
    CopyArgs out;
    std::vector<std::vector<std::string>> groups;
    bool joining = false;
    for (const std::string& word : words) {
        if (!word.empty() && word[0] == '/') {
            take_switch(word, out);
            continue;
        }
        for (const std::string& part : split_plus(word)) {
            if (part == "+") {
                joining = !groups.empty();
                continue;
            }
            if (joining)
                groups.back().push_back(part);
            else
                groups.push_back({part});
            joining = false;
        }
    }
    out.error = groups.empty() || groups.size() > 2 || (groups.size() == 2 && groups[1].size() > 1);
    if (out.error) return out;
    out.sources = groups[0];
    if (groups.size() == 2) out.target = groups[1][0];
    return out;
}

} // namespace command
