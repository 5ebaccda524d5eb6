// The files of one DOSBox run: its configuration and the batch file that
// runs the program and writes its exit code where the machine reads it.
#include <algorithm>
#include <string>

#include "platform/dosbox/dosbox.h"
#include "platform/dosbox/dosbox_config.h"
#include "platform/keys/dos_layouts.h"
#include "platform/keys/pc_keys.h"

namespace dosbox {

namespace {

// '%' is doubled: a batch line would take it for a variable.
std::string batch_escaped(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
}

// Without sound DOSBox opens no audio at all: no mixer, and no device that
// would reach for the host's (MIDI through ALSA, which may go to a sound
// server, makes files in the runtime folder).
std::string sound_text(bool sound) {
    if (sound) return "[mixer]\nnosound=false\n[speaker]\npcspeaker=true\n";
    return "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
           "[sblaster]\nsbtype=none\noplmode=none\n[gus]\ngus=false\n"
           "[midi]\nmpu401=none\nmididevice=none\n";
}

} // namespace

bool batch_safe(const std::string& text) {
    return text.find_first_of("<>|\"\r\n\x1a") == std::string::npos;
}

// keyb keeps code page 437 where the layout has it, so the screen's
// characters stay the ones our cells hold.
std::string keyboard_line(const std::string& code) {
    const dos_layouts::Layout* layout = dos_layouts::find(code);
    if (!layout || code == "us") return "";
    return "keyb " + code + (layout->keeps_437 ? " 437" : "") + " > nul\n";
}

// DOSBox's keyboardlayout=us loads code page 858 (its US table's), slowly:
// the font is unpacked by x86 code at the start's cycles, about 100 ms. With
// none DOSBox keeps its own US keys and code page 437, and keyb gr 437 then
// has no font to load.
namespace {

std::string mount_line(const Mount& mount, const std::string& line_end) {
    return std::string("mount ") + mount.letter + " \"" + mount.host_dir + "\"" +
           (mount.floppy ? " -t floppy" : "") + " > nul" + line_end;
}

// A kept DOSBox has only its work folder mounted; the drives follow in RUN.BAT.
std::string kept_autoexec(const Plan& plan) {
    std::string text;
    for (const Mount& mount : plan.mounts)
        if (mount.letter == plan.work) text += mount_line(mount, "\n");
    return text + plan.work + ":\nKEEP.BAT\n";
}

// What a kept DOSBox is given before the program: each run's mounts made
// afresh (DOSBox's view of a folder is cached while it is mounted), the
// layout, the cycles where they change, and the variables of the program
// before that this one lacks.
std::string kept_prologue(const Plan& plan) {
    std::string text;
    for (char letter : plan.unmount)
        if (letter != plan.work) text += std::string("mount -u ") + letter + " > nul\r\n";
    for (const Mount& mount : plan.mounts)
        if (mount.letter != plan.work) text += mount_line(mount, "\r\n");
    // Written for every program of a kept DOSBox: one before may have
    // loaded a keyboard driver of its own.
    if (plan.reused || plan.keyboard != plan.keyboard_before) {
        std::string line = keyboard_line(plan.keyboard);
        if (line.empty()) line = "keyb us 437 > nul\n";
        text += line.substr(0, line.size() - 1) + "\r\n";
    }
    if (!plan.cycles_before.empty() && plan.cycles != plan.cycles_before)
        text += "config -set cpu cycles=" + plan.cycles + "\r\n";
    for (const std::string& name : plan.unset) text += "set " + batch_escaped(name) + "=\r\n";
    return text;
}

} // namespace

std::string keep_batch_text() {
    return "@echo off\r\n:next\r\ncall RUN.BAT\r\nWAIT\r\nrescan > nul\r\ngoto next\r\n";
}

std::string config_text(const Plan& plan) {
    std::string text = "[sdl]\noutput=surface\nautolock=false\nusescancodes=false\nmapperfile=" +
                       plan.mapper_file +
                       "\n"
                       "[dosbox]\nmemsize=16\ncaptures=" +
                       plan.captures +
                       "\n"
                       "[render]\nscaler=none\naspect=false\nframeskip=0\n"
                       "[cpu]\ncycles=" +
                       plan.cycles + "\n" + sound_text(plan.sound) +
                       "[dos]\nkeyboardlayout=none\n[autoexec]\n@echo off\n";
    if (plan.keep) return text + kept_autoexec(plan);
    for (const Mount& mount : plan.mounts) text += mount_line(mount, "\n");
    text += keyboard_line(plan.keyboard);
    text += std::string("call ") + plan.work + ":\\RUN.BAT\nexit\n";
    return text;
}

namespace {

// IF ERRORLEVEL n holds for n and above, so each test halves the codes still
// possible: eight tests find any of 256. The test for n jumps to the half
// from n up (label Ln; every n above 0 starts one half), the lower half
// follows it; each code at the end writes itself.
void code_search(std::string& text, int low, int high, const std::string& code_file) {
    if (low == high) {
        text += "echo E" + std::to_string(low) + "> " + code_file + "\r\ngoto found\r\n";
        return;
    }
    int middle = (low + high + 1) / 2;
    std::string label = "L" + std::to_string(middle);
    text += "if errorlevel " + std::to_string(middle) + " goto " + label + "\r\n";
    code_search(text, low, middle - 1, code_file);
    text += ":" + label + "\r\n";
    code_search(text, middle, high, code_file);
}

} // namespace

std::string batch_text(const Plan& plan) {
    std::string work = std::string(1, plan.work) + ":\\";
    std::string text = "@echo off\r\n";
    if (plan.keep) text += kept_prologue(plan);
    for (const std::string& entry : plan.environment)
        text += "set " + batch_escaped(entry) + "\r\n";
    // The before and after programs read and write their files in the work folder.
    text += std::string(1, plan.work) + ":\r\nBEFORE\r\n";
    for (const DriveDirectory& other : plan.directories)
        text += std::string("cd ") + other.letter + ":\\" + other.directory + "\r\n";
    text += std::string(1, plan.drive) + ":\r\ncd \\" + plan.directory + "\r\n";
    text += batch_escaped(plan.program);
    for (const std::string& arg : plan.args) text += " " + batch_escaped(arg);
    // OUT.TXT stands for the target COMMAND.COM opened: DOSBox adds to it.
    if (plan.capture_output) text += " >> " + work + "OUT.TXT";
    if (plan.feed_input) text += " < " + work + "IN.TXT";
    text += "\r\n";
    code_search(text, 0, 255, work + "CODE.TXT");
    text += ":found\r\n";
    text += std::string(1, plan.work) + ":\r\nAFTER\r\n";
    return text;
}

char work_letter(const std::array<bool, 26>& used, int lastdrive) {
    // Z: is DOSBox's own.
    for (int d = 24; d >= lastdrive && d >= 0; --d)
        if (!used[d]) return static_cast<char>('A' + d);
    for (int d = std::min(24, lastdrive - 1); d >= 0; --d)
        if (!used[d]) return static_cast<char>('A' + d);
    return 0;
}

std::string mapper_text() {
    std::string text;
    for (const pc_keys::PcKey& key : pc_keys::table())
        if (key.mapper)
            text += std::string("key_") + key.mapper + " \"key " + std::to_string(key.key) + "\"\n";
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
