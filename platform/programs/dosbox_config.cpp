// The files of one DOSBox run: its configuration and the batch file that
// runs the program and writes its exit code where the machine reads it.
#include <string>

#include "platform/programs/dosbox.h"

namespace dosbox {

namespace {

// '%' is doubled: a batch line would take it for a variable.
std::string batch_escaped(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
}

} // namespace

bool batch_safe(const std::string& text) {
    return text.find_first_of("<>|\"\r\n\x1a") == std::string::npos;
}

std::string config_text(const Plan& plan) {
    std::string text = "[sdl]\noutput=surface\n"
                       "[dosbox]\nmemsize=16\n"
                       "[cpu]\ncycles=max\n"
                       "[mixer]\nnosound=true\n"
                       "[speaker]\npcspeaker=false\n"
                       "[autoexec]\n";
    for (const Mount& mount : plan.mounts)
        text += std::string("mount ") + mount.letter + " \"" + mount.host_dir + "\"" +
                (mount.floppy ? " -t floppy" : "") + "\n";
    text += std::string("call ") + plan.work + ":\\RUN.BAT\nexit\n";
    return text;
}

std::string batch_text(const Plan& plan) {
    std::string work = std::string(1, plan.work) + ":\\";
    std::string text = "@echo off\r\n";
    for (const std::string& entry : plan.environment)
        text += "set " + batch_escaped(entry) + "\r\n";
    text += std::string(1, plan.drive) + ":\r\ncd \\" + plan.directory + "\r\n";
    text += batch_escaped(plan.program);
    for (const std::string& arg : plan.args) text += " " + batch_escaped(arg);
    if (plan.capture_output) text += " > " + work + "OUT.TXT";
    if (plan.feed_input) text += " < " + work + "IN.TXT";
    text += "\r\n";
    // IF ERRORLEVEL n holds for n and above: the last line that holds names the code.
    text += "set ROAMERRC=0\r\n";
    for (int level = 1; level <= 255; ++level)
        text += "if errorlevel " + std::to_string(level) +
                " set ROAMERRC=" + std::to_string(level) + "\r\n";
    text += "echo E%ROAMERRC%> " + work + "CODE.TXT\r\n";
    return text;
}

int exit_code_of(const std::string& code_text) {
    if (code_text.size() < 2 || code_text[0] != 'E') return -1;
    int code = 0;
    std::size_t at = 1;
    for (; at < code_text.size() && code_text[at] >= '0' && code_text[at] <= '9'; ++at)
        code = code * 10 + (code_text[at] - '0');
    return at == 1 || code > 255 ? -1 : code;
}

} // namespace dosbox
