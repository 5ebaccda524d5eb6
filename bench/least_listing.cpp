// The least system calls any listing of a folder for the browser makes, as a
// process of its own to set beside a headless start: one read of the whole
// folder (its names are assigned as a whole), then the type and DOS
// attributes (a stat and a getxattr) of every directory, which may be hidden,
// and of files until the table of 460 entries is full.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::size_t table_size = 460;

void look_at(int dir_fd, std::string& path, std::size_t base, const std::string& name) {
    struct stat st {};
    fstatat(dir_fd, name.c_str(), &st, 0);
    path.resize(base);
    path += name;
    char value[64];
    getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: least_listing FOLDER\n");
        return 2;
    }
    DIR* dir = opendir(argv[1]);
    if (dir == nullptr) return 1;
    std::vector<std::string> directories, files;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_type == DT_DIR)
            directories.emplace_back(entry->d_name);
        else if (files.size() < table_size)
            files.emplace_back(entry->d_name);
    }
    std::string path = std::string(argv[1]) + "/";
    std::size_t base = path.size(), looked = 0;
    for (const std::string& name : directories) look_at(dirfd(dir), path, base, name);
    for (; looked < files.size() && looked + directories.size() < table_size; ++looked)
        look_at(dirfd(dir), path, base, files[looked]);
    closedir(dir);
    std::printf("%zu\n", directories.size() + looked);
    return 0;
}
