// The folders the catalogue benchmark lists, and the least work any listing
// of them must do, measured on the host with no machine in between.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "bench/catalogue_folder.h"

namespace {

namespace fs = std::filesystem;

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

// The cache lives in a shared temp directory: use it only when it is this
// user's own real directory.
fs::path cache_root() {
    const char* chosen = std::getenv("ROAMER_BENCH_CACHE");
    fs::path root = chosen && *chosen ? fs::path(chosen)
                                      : fs::temp_directory_path() /
                                            ("roamer-bench-catalogue-" + std::to_string(getuid()));
    fs::create_directories(root);
    struct stat st {};
    if (lstat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        std::fprintf(stderr, "%s is not a directory of this user\n", root.c_str());
        std::exit(1);
    }
    return root;
}

// Empty files: a million of them take inodes but no data blocks.
void fill_folder(const fs::path& folder, int size) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < size; ++i) {
        fs::path path = folder / entry_name(i);
        if (i % 10 == 0) {
            fs::create_directory(path);
        } else {
            int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
    }
}

} // namespace

std::string catalogue_dos_dir(int size) {
    return "C:\\N" + std::to_string(size);
}

fs::path make_catalogue_folders() {
    fs::path root = cache_root();
    bool filled = false;
    for (int size : catalogue_sizes) {
        fs::path done = root / ("N" + std::to_string(size) + ".complete");
        if (fs::exists(done)) continue;
        fill_folder(root / "c" / ("N" + std::to_string(size)), size);
        std::ofstream(done) << size << "\n";
        filled = true;
    }
    // A listing is trusted only once the directory's time stamp is older
    // than its granularity; a folder just filled must age first.
    if (filled) std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    fs::copy_file(fs::path(ROAMER_DIR) / "EGAVGA.BGI", root / "c" / "EGAVGA.BGI",
                  fs::copy_options::overwrite_existing);
    std::ofstream(root / "script.keys") << "";
    std::ofstream(root / "machine.ini")
        << "[drives]\nC = " << (root / "c").string() << "\n[video]\nbackend = headless\n"
        << "[headless]\nkeys = script.keys\n";
    return root;
}

// What any listing must do: read every name (the names are assigned over
// the whole folder), then look at entries until the table is full, as the
// catalogue takes them: directories (names without an extension) first,
// then files. Each entry looked at costs its type and its DOS attributes.
namespace {

struct LeastListing {
    int descriptor;
    const fs::path& folder;
    int taken = 0, directories = 0;
    bool look_at(const char* name) {
        struct stat info;
        if (fstatat(descriptor, name, &info, 0) != 0) return false;
        char value[64];
        getxattr((folder / name).c_str(), "user.DOSATTRIB", value, sizeof value);
        ++taken;
        return S_ISDIR(info.st_mode);
    }
};

// The first files of the folder, kept for after the directories.
char waiting_files[catalogue_capacity][256]; // a host name has at most 255 bytes

} // namespace

void least_listing_work(const fs::path& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    LeastListing listing{dirfd(dir), folder};
    int waiting = 0;
    while (dirent* entry = readdir(dir)) {
        if (!has_no_extension(entry->d_name)) {
            if (waiting < catalogue_capacity)
                std::snprintf(waiting_files[waiting++], 256, "%s", entry->d_name);
        } else if (listing.taken < catalogue_capacity) {
            listing.look_at(entry->d_name);
        }
    }
    for (int i = 0; i < waiting && listing.taken < catalogue_capacity; ++i)
        listing.look_at(waiting_files[i]);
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
