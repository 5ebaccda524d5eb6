// The prompt: PROMPT's text with its $ codes expanded.
#include <cctype>
#include <cstdio>

#include "platform/base/text_case.h"
#include "platform/command/shell.h"
#include "platform/dos_calls.h"

namespace command {

namespace {

// Builds the prompt text: expand_prompt copies ordinary characters and passes each one after a '$'
// to code_text. Directory, time and date are asked for at every expansion, so each prompt shows
// them as they are then.
std::string time_text() {
    struct dos::time now {};
    dos::gettime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "%2u:%02u:%02u.%02u", now.ti_hour, now.ti_min, now.ti_sec,
                  now.ti_hund);
    return text;
}

std::string date_text() {
    struct dos::date today {};
    dos::getdate(&today);
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", today.da_mon, today.da_day, today.da_year);
    return text;
}

std::string code_text(Shell& shell, char code) {
    switch (code) {
    case 'P': return shell.services.current_directory();
    // The drive letter, or nothing when the directory text is empty.
    case 'N': return shell.services.current_directory().substr(0, 1);
    case 'G': return ">";
    case 'L': return "<";
    case 'B': return "|";
    case 'Q': return "=";
    case '$': return "$";
    case '_': return "\n";
    case 'H': return "\b";
    case 'E': return "\x1b";
    case 'T': return time_text();
    case 'D': return date_text();
    case 'V': return version_text;
    // An unknown code disappears along with its '$'.
    default: return "";
    }
}

} // namespace

std::string expand_prompt(Shell& shell, const std::string& prompt) {
    // Without a PROMPT text, "$N$G" gives "C>" in C:\GAMES.
    const std::string& text = prompt.empty() ? std::string("$N$G") : prompt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '$' at the very end is copied as it stands, which also keeps the step to the next
        // character inside the text.
        if (text[i] != '$' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        ++i;
        out += code_text(shell, text::ascii_upper(text[i]));
    }
    return out;
}

} // namespace command
