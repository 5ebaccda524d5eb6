// The DOS environment: "NAME=VALUE" entries, names matched without case.
#include "platform/base/text_case.h"
#include "platform/command/shell.h"
#include "platform/programs/programs.h"

namespace command {

// Reads and changes the shell's environment list. Without one, reading gives "" and setting does
// nothing; an unset variable also reads as "".
std::string env_get(const Shell& shell, const std::string& name) {
    if (!shell.environment) return "";
    auto it = programs::find_variable(*shell.environment, name);
    return it == shell.environment->end() ? "" : it->substr(it->find('=') + 1);
}

void env_set(Shell& shell, const std::string& name, const std::string& value) {
    if (!shell.environment) return;
    auto it = programs::find_variable(*shell.environment, name);
    // The old entry goes first, so a changed variable moves to the end and an empty value just
    // removes it.
    if (it != shell.environment->end()) shell.environment->erase(it);
    if (!value.empty()) shell.environment->push_back(text::upper(name) + "=" + value);
}

} // namespace command
