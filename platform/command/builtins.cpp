// The table of internal commands.
#include "platform/command/builtins.h"
#include "platform/base/text_case.h"

namespace command {

namespace {

// Finds the function for an internal command by walking a fixed table without regard to case. A
// null result tells execute_simple to look for a program instead. Names such as DEL and ERASE are
// separate rows sharing one function.
struct Entry {
    const char* name;
    Builtin run;
};

// "X:" stands for every drive letter. execute_simple looks it up by that text and calls the result
// without a null test, so the row must stay.
constexpr Entry table[] = {
    {"CALL", cmd_call},   {"CD", cmd_cd},         {"CHDIR", cmd_cd}, {"CLS", cmd_cls},
    {"COPY", cmd_copy},   {"DEL", cmd_del},       {"DIR", cmd_dir},  {"ECHO", cmd_echo},
    {"ERASE", cmd_del},   {"EXIT", cmd_exit},     {"FOR", cmd_for},  {"GOTO", cmd_goto},
    {"IF", cmd_if},       {"MD", cmd_md},         {"MKDIR", cmd_md}, {"PATH", cmd_path},
    {"PAUSE", cmd_pause}, {"PROMPT", cmd_prompt}, {"RD", cmd_rd},    {"REM", cmd_rem},
    {"REN", cmd_ren},     {"RENAME", cmd_ren},    {"RMDIR", cmd_rd}, {"SET", cmd_set},
    {"SHIFT", cmd_shift}, {"TYPE", cmd_type},     {"VER", cmd_ver},  {"X:", cmd_drive},
};

} // namespace

Builtin find_builtin(const std::string& name) {
    for (const Entry& entry : table)
        if (text::equal_ignoring_case(entry.name, name)) return entry.run;
    return nullptr;
}

const std::vector<std::string>& builtin_names() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const Entry& entry : table) all.emplace_back(entry.name);
        return all;
    }();
    return names;
}

} // namespace command
