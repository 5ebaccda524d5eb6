// The machine file over any text: either one fault with a line in the file,
// or a machine whose drives, paths and values are all in range; a file with
// a NUL byte is always a fault.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/session/config.h"

namespace {

namespace fs = std::filesystem;

// The machine file's folder, with folders c and d for drives to map, so
// that a file may pass the drive checks.
const std::string& base_dir() {
    static const std::string dir = [] {
        fs::path root = fs::temp_directory_path() / "roamer-fuzz-machine";
        fs::create_directories(root / "c");
        fs::create_directories(root / "d");
        return root.string();
    }();
    return dir;
}

bool normal_absolute(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    if (path.size() > 1 && path.back() == '/') return false;
    for (const fs::path& part : fs::path(path))
        if (part == "." || part == "..") return false;
    return path.find("//") == std::string::npos;
}

void check_machine(const machine::Config& config) {
    FUZZ_CHECK(config.lastdrive >= 1 && config.lastdrive <= 26);
    FUZZ_CHECK(config.drives[2].mapped);
    for (int letter = 0; letter < 26; ++letter) {
        const machine::Drive& drive = config.drives[letter];
        if (!drive.mapped) continue;
        FUZZ_CHECK(letter < config.lastdrive);
        FUZZ_CHECK(normal_absolute(drive.host_dir));
    }
    FUZZ_CHECK(config.scale >= 0 && config.scale <= 16);
    FUZZ_CHECK(normal_absolute(config.keys));
    FUZZ_CHECK(normal_absolute(config.snapdir));
    FUZZ_CHECK(config.trace.empty() || normal_absolute(config.trace));
    FUZZ_CHECK(config.clock_start >= 315532800); // 1980-01-01 00:00:00 UTC
    std::set<std::string> names;
    for (const std::string& entry : config.environment) {
        std::size_t equals = entry.find('=');
        FUZZ_CHECK(equals != std::string::npos);
        std::string name = entry.substr(0, equals);
        FUZZ_CHECK(
            std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
        FUZZ_CHECK(names.insert(name).second);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    // A NUL would cut its value: such a file is a fault on that line or before.
    std::size_t nul = text.find('\0');
    int nul_line =
        1 + static_cast<int>(std::count(text.begin(), text.begin() + std::min(nul, size), '\n'));
    try {
        check_machine(machine::parse_config(text, base_dir(), base_dir()));
        FUZZ_CHECK(nul == std::string::npos);
    } catch (const fault::Fault& fault) {
        FUZZ_CHECK(fault.line >= 0 && fault.line <= lines);
        FUZZ_CHECK(nul == std::string::npos || (fault.line >= 1 && fault.line <= nul_line));
        FUZZ_CHECK(!fault.message.empty());
    }
    return 0;
}
