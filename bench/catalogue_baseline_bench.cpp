// The folder the catalogue benchmark lists, and the least work any listing
// of it must do, measured on the host with no machine in between.
#include "bench/catalogue_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int entry_count = 100000;
constexpr int catalogue_capacity = 460;

// Half of the names long (aliased), a tenth directories.
std::string entry_name(int i) {
    std::string base =
        i % 2 ? "a long host name number " + std::to_string(i) : "F" + std::to_string(i);
    return i % 10 == 0 ? base : base + ".txt";
}

bool has_no_extension(const char* name) {
    return std::strchr(name + 1, '.') == nullptr;
}

} // namespace

fs::path make_catalogue_folder() {
    fs::path root =
        fs::temp_directory_path() / ("roamer-catalogue-bench-" + std::to_string(getpid()));
    fs::path big = root / "c" / "BIG";
    fs::create_directories(big);
    for (int i = 0; i < entry_count; ++i) {
        fs::path path = big / entry_name(i);
        if (i % 10 == 0)
            fs::create_directory(path);
        else
            std::ofstream(path).put('x');
    }
    fs::copy_file(fs::path(ROAMER_DIR) / "EGAVGA.BGI", root / "c" / "EGAVGA.BGI");
    std::ofstream(root / "script.keys") << "";
    std::ofstream(root / "machine.ini")
        << "[drives]\nC = " << (root / "c").string() << "\n[video]\nbackend = headless\n"
        << "[headless]\nkeys = script.keys\n";
    return root;
}

// Every name of the folder read (the directory pass must see them all), and
// for each candidate of the directory pass and for the first 460 files of the
// file pass its type and its DOS attributes.
void least_listing_work(const fs::path& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    int descriptor = dirfd(dir);
    int files_taken = 0;
    char value[64];
    while (dirent* entry = readdir(dir)) {
        bool candidate = has_no_extension(entry->d_name);
        if (!candidate && files_taken >= catalogue_capacity) continue;
        struct stat info;
        if (fstatat(descriptor, entry->d_name, &info, 0) != 0) continue;
        getxattr((folder / entry->d_name).c_str(), "user.DOSATTRIB", value, sizeof value);
        if (!S_ISDIR(info.st_mode)) ++files_taken;
    }
    closedir(dir);
}

double seconds_of_least_work(const fs::path& folder) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        auto start = std::chrono::steady_clock::now();
        least_listing_work(folder);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}
