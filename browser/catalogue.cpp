#include "browser/catalogue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "browser/list_view.h"
#include "control/settings.h"
#include "diskerror/drive_probe.h"
#include "platform/dos.h"

Catalogue catalogue;

namespace {

constexpr int name_length = name_size - 1;
constexpr int plain_files = 0x20;
constexpr int plain_and_hidden_files = 0x22;

// Names keep their length, so a slot that was empty stays empty.
void blank_slots() {
    for (int slot = 1; slot <= catalogue_capacity; ++slot)
        for (char* c = catalogue.names[slot]; *c != '\0'; ++c) *c = ' ';
}

// Stores one entry in slot n; false once the table is full (n is then 461).
bool store_entry(int& n, const dos::ffblk& found) {
    const void* end = std::memchr(found.ff_name, '\0', name_length);
    std::size_t length =
        end ? std::size_t(static_cast<const char*>(end) - found.ff_name) : std::size_t(name_length);
    std::memcpy(catalogue.names[n], found.ff_name, length);
    catalogue.names[n][length] = '\0';
    catalogue.attributes[n] = static_cast<unsigned char>(found.ff_attrib);
    ++n;
    return n <= catalogue_capacity;
}

// Only a directory with no other attribute bit is listed; the plain files
// that "*." with attribute 16 would report as well are never looked at.
int scan_directories(int n) {
    dos::ffblk found;
    for (int more = dos::findfirst("*.", &found, directory_attribute | dos::FA_DIRECTORIES_ONLY);
         more == 0; more = dos::findnext(&found)) {
        if (static_cast<unsigned char>(found.ff_attrib) != directory_attribute) continue;
        if (!store_entry(n, found)) break;
    }
    return n;
}

int scan_files(int n) {
    dos::ffblk found;
    int attributes = settings.show_hidden == 1 ? plain_and_hidden_files : plain_files;
    for (int more = dos::findfirst(settings.filter, &found, attributes); more == 0;
         more = dos::findnext(&found)) {
        dos::strlwr(found.ff_name);
        if (!store_entry(n, found)) break;
    }
    return n;
}

bool in_subdirectory() {
    char directory[64] = "";
    return dos::getcurdir(0, directory) == 0 && directory[0] != '\0';
}

bool is_dot_entry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Moves count slots from slot `from` to slot `to` (names and attributes).
void move_slots(int to, int from, int count) {
    if (count <= 0 || to == from) return;
    std::memmove(catalogue.names[to], catalogue.names[from], std::size_t(count) * name_size);
    std::memmove(&catalogue.attributes[to], &catalogue.attributes[from],
                 std::size_t(count) * sizeof catalogue.attributes[0]);
}

// Takes "." and ".." out of slots 1 to directories, keeping the order of
// the others; returns how many directories are left.
int remove_dot_entries(int directories) {
    int kept = 0;
    for (int slot = 1; slot <= directories; ++slot) {
        if (is_dot_entry(catalogue.names[slot])) continue;
        ++kept;
        move_slots(kept, slot, 1);
    }
    return kept;
}

void set_first_screen() {
    list_view.first = 1;
    list_view.last = catalogue.total < screen_entries ? catalogue.total : screen_entries;
}

} // namespace

int compare_names(const void* a, const void* b) {
    const auto* left = static_cast<const unsigned char*>(a);
    const auto* right = static_cast<const unsigned char*>(b);
    for (int i = 0; i < name_length; ++i) {
        int l = left[i] >= 'a' && left[i] <= 'z' ? left[i] - 'a' + 'A' : left[i];
        int r = right[i] >= 'a' && right[i] <= 'z' ? right[i] - 'a' + 'A' : right[i];
        if (l != r) return l - r;
        if (l == 0) return 0;
    }
    return 0;
}

// A name sorting ahead of "." (such as "!OLD") or a file system that reports
// no dot entries would otherwise cost a directory its slot. Room for missing
// dot entries is made by shifting everything behind them; only when that
// runs past slot 460 do the last entries fall off (files first).
void put_dot_entries_first(int directories) {
    int files = catalogue.total - directories;
    int kept = remove_dot_entries(directories);
    int dirs_fitting = std::min(kept, catalogue_capacity - 2);
    int file_start = dirs_fitting + 3;
    int files_fitting = std::min(files, catalogue_capacity + 1 - file_start);
    move_slots(file_start, directories + 1, files_fitting);
    move_slots(3, 1, dirs_fitting);
    std::strcpy(catalogue.names[1], ".");
    std::strcpy(catalogue.names[2], "..");
    for (int slot = 1; slot < file_start; ++slot) catalogue.attributes[slot] = directory_attribute;
    catalogue.total = static_cast<std::int16_t>(file_start - 1 + files_fitting);
}

void build_catalogue() {
    probe_current_drive();
    blank_slots();
    int n = scan_directories(1);
    int directories = n - 1;
    // Slot 0 holds the empty name, which sorts first and so stays there.
    std::qsort(catalogue.names, std::size_t(directories) + 1, name_size, compare_names);
    if (n <= catalogue_capacity) n = scan_files(n);
    catalogue.total = static_cast<std::int16_t>(n - 1);
    if (catalogue.total > directories)
        std::qsort(catalogue.names[directories + 1], std::size_t(catalogue.total - directories),
                   name_size, compare_names);
    if (in_subdirectory()) put_dot_entries_first(directories);
    set_first_screen();
}
