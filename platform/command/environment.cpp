// The DOS environment: "NAME=VALUE" entries, names matched without case.
#include "platform/command/shell.h"
#include "platform/text_case.h"

namespace command {

namespace {

std::vector<std::string>::iterator find_entry(std::vector<std::string>& env,
                                              const std::string& name) {
    for (auto it = env.begin(); it != env.end(); ++it) {
        std::size_t eq = it->find('=');
        if (eq != std::string::npos &&
            text::equal_ignoring_case(std::string_view(*it).substr(0, eq), name))
            return it;
    }
    return env.end();
}

} // namespace

std::string env_get(const Shell& shell, const std::string& name) {
    if (!shell.environment) return "";
    auto it = find_entry(*shell.environment, name);
    return it == shell.environment->end() ? "" : it->substr(it->find('=') + 1);
}

void env_set(Shell& shell, const std::string& name, const std::string& value) {
    if (!shell.environment) return;
    auto it = find_entry(*shell.environment, name);
    if (it != shell.environment->end()) shell.environment->erase(it);
    if (!value.empty()) shell.environment->push_back(upper(name) + "=" + value);
}

} // namespace command
