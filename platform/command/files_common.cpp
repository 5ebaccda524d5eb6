// Patterns and places shared by the file commands.
#include <sys/stat.h>

#include "platform/command/builtins.h"
#include "platform/dos/critical.h"
#include "platform/dos/dospath.h"
#include "platform/dos_calls.h"
#include "platform/dos_values.h"

namespace command {

// Takes DOS paths apart and puts them together, asks the drives what exists, lists files and
// builds new names from a wildcard template. The existence and identity checks parse the DOS text
// first and only then locate the entry on its drive; text that does not parse gives false, and so
// does a drive failure. Nothing is kept between calls.
std::string trimmed(const std::string& text) {
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    std::size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

// The separator stays on the result: "C:\GAMES\*.SAV" gives "C:\GAMES\" and "A:X" gives "A:". A
// bare name gives "", which join_place takes as no place at all.
std::string place_of(const std::string& pattern) {
    std::size_t at = pattern.find_last_of("\\/:");
    return at == std::string::npos ? "" : pattern.substr(0, at + 1);
}

// No backslash may follow a colon: "C:" with "X" must stay "C:X", in the drive's current
// directory, because "C:\X" would name the root.
std::string join_place(const std::string& place, const std::string& name) {
    if (place.empty() || place.back() == '\\' || place.back() == '/' || place.back() == ':')
        return place + name;
    return place + "\\" + name;
}

bool is_directory(const std::string& dos_path) {
    dospath::Path path;
    if (!dospath::parse(dos_path.c_str(), path)) return false;
    try {
        dospath::Located located = dospath::locate(path);
        struct stat info {};
        // stat follows links, so a link to a directory counts as a directory.
        return located.found == dospath::Found::entry &&
               ::stat(located.host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    } catch (const critical::HardFail&) {
        return false;
    }
}

bool entry_exists(const std::string& dos_path) {
    dospath::Path path;
    if (!dospath::parse(dos_path.c_str(), path)) return false;
    return critical::or_failure(
        false, [&] { return dospath::locate(path).found == dospath::Found::entry; });
}

bool same_file(const std::string& a, const std::string& b) {
    dospath::Path first, second;
    if (!dospath::parse(a.c_str(), first) || !dospath::parse(b.c_str(), second)) return false;
    // Equal DOS texts are enough even when neither file exists yet; the host check below needs
    // both entries to be there.
    if (dospath::dos_text(first) == dospath::dos_text(second)) return true;
    try {
        dospath::Located one = dospath::locate(first), other = dospath::locate(second);
        struct stat x {
        }, y{};
        // Two names of one host file (a link) are one file too.
        return one.found == dospath::Found::entry && other.found == dospath::Found::entry &&
               ::stat(one.host_path.c_str(), &x) == 0 && ::stat(other.host_path.c_str(), &y) == 0 &&
               x.st_dev == y.st_dev && x.st_ino == y.st_ino;
    } catch (const critical::HardFail&) {
        return false;
    }
}

std::vector<std::string> matching_names(const std::string& pattern, int attrib) {
    std::vector<std::string> names;
    dos::ffblk block{};
    // Directories are left out even when attrib asks for them. The names come without their place,
    // so a caller has to put place_of(pattern) in front again.
    for (int found = dos::findfirst(pattern.c_str(), &block, attrib); found == 0;
         found = dos::findnext(&block))
        if (!(block.ff_attrib & dos_values::attr_direc)) names.emplace_back(block.ff_name);
    return names;
}

} // namespace command

namespace command {

namespace {

void split_name(const std::string& name, std::string& base, std::string& ext) {
    // The last dot splits: "A.B.C" gives "A.B" and "C".
    std::size_t dot = name.rfind('.');
    base = dot == std::string::npos ? name : name.substr(0, dot);
    ext = dot == std::string::npos ? "" : name.substr(dot + 1);
}

// One part of a name (base or extension): '?' keeps the character at its
// place, '*' keeps the rest, any other character replaces.
std::string apply_part(const std::string& pattern, const std::string& part) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Whatever follows the star in the pattern is dropped: "A*B" applied to "GAME" gives
        // "AAME".
        if (pattern[i] == '*') {
            if (i < part.size()) out += part.substr(i);
            break;
        }
        if (pattern[i] == '?') {
            if (i < part.size()) out += part[i];
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace

// Base and extension are matched separately: "*.BAK" on "GAME.SAV" gives "GAME.BAK", while "NEW"
// without an extension gives plain "NEW". Long results are cut, so "NEWGAME12.TEXT" becomes
// "NEWGAME1.TEX".
std::string apply_template(const std::string& name_template, const std::string& name) {
    std::string template_base, template_ext, base, ext;
    split_name(name_template, template_base, template_ext);
    split_name(name, base, ext);
    // The new name is an 8.3 name however long the template is.
    std::string new_base = apply_part(template_base, base).substr(0, 8);
    std::string new_ext = apply_part(template_ext, ext).substr(0, 3);
    return new_ext.empty() ? new_base : new_base + "." + new_ext;
}

} // namespace command
