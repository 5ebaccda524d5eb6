// Pattern expansion through findfirst and findnext over a small fixed tree:
// the search ends, reports each name once, reports only valid DOS names that
// match the pattern's last part, and only the kinds the attribute asks for.
// The first input byte is the attribute, the rest the pattern.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/dos/names.h"
#include "platform/dos/wildcard.h"
#include "platform/dos_calls.h"
#include "platform/dos_values.h"
#include "platform/session/machine.h"

namespace {

namespace fs = std::filesystem;
namespace values = dos_values;

constexpr const char* tree_files[] = {
    "readme.txt",      "README.TXT",     "Long File Name.text",
    "a.b.c",           ".hidden",        "UPPER.EXE",
    "run.bat",         "sub/x.exe",      "sub/deeper/y.com",
    "caf\xc3\xa9.txt", "GAMES/PLAY.EXE",
};
constexpr int tree_entries = 16; // files and folders, "." and ".." included, at most

int fail_every_call(int, int, int, int) {
    return 0;
}

// C: is the tree; A: is a removable drive with no disk in it.
void set_up_machine() {
    fs::path root = fs::temp_directory_path() / "roamer-fuzz-findfirst";
    for (const char* name : tree_files) {
        fs::path path = root / "c" / name;
        fs::create_directories(path.parent_path());
        if (!fs::exists(path)) std::ofstream(path) << name;
    }
    fs::create_directories(root / "c" / "EMPTY");
    machine::config.drives[0] = {true, true, (root / "a").string()};
    machine::config.drives[2] = {true, false, (root / "c").string()};
    machine::state.not_ready[0] = true;
    dos::harderr(fail_every_call);
}

// The name part after the last separator; a colon separates only as the
// second character, after a drive letter.
std::string last_part(const std::string& pattern) {
    std::size_t cut = pattern.find_last_of("\\/");
    if (cut == std::string::npos && pattern.size() >= 2 && pattern[1] == ':') cut = 1;
    return cut == std::string::npos ? pattern : pattern.substr(cut + 1);
}

void check_reported(const dos::ffblk& block, const std::string& pattern, int attrib) {
    std::string name = block.ff_name;
    bool dots = name == "." || name == "..";
    FUZZ_CHECK(dots || names::valid_83(name));
    FUZZ_CHECK(wildcard::wildcard_match(last_part(pattern), name));
    int kinds = values::attr_direc | values::attr_hidden | values::attr_system;
    FUZZ_CHECK((block.ff_attrib & kinds & ~attrib) == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_up_machine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 200) return 0;
    int attrib = data[0];
    std::string pattern(reinterpret_cast<const char*>(data + 1), size - 1);
    pattern = pattern.substr(0, pattern.find('\0'));
    dos::ffblk block{};
    std::set<std::string> reported;
    for (int found = dos::findfirst(pattern.c_str(), &block, attrib); found == 0;
         found = dos::findnext(&block)) {
        check_reported(block, pattern, attrib);
        FUZZ_CHECK(reported.insert(block.ff_name).second);
        FUZZ_CHECK(reported.size() <= tree_entries);
    }
    return 0;
}
