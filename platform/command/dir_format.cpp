// The layout of DIR: name in 8 columns, extension in 3, size right-aligned
// in 10 (or <DIR>), the date as MM-DD-YY and the time as H:MMa/p.
#include "platform/command/dir_format.h"

#include <cstdio>

#include "platform/dos_values.h"

namespace command {

namespace {

// Turns search records into the text of DIR and returns it, leaving the printing to the caller.
// Long lines split the name and unpack the DOS date and time; wide lines pad whole names into
// cells. Five columns of 16 fill 80 characters.
constexpr std::size_t wide_columns = 5, wide_width = 16;

bool is_dir(const dos::ffblk& entry) {
    return entry.ff_attrib & dos_values::attr_direc;
}

// The last dot divides: "PLAY.EXE" gives "PLAY" and "EXE". "." and ".." stay whole in the base, as
// splitting ".." would lose a dot.
void split(const char* name, std::string& base, std::string& ext) {
    std::string text = name;
    std::size_t dot = text.rfind('.');
    bool dots_only = text == "." || text == "..";
    base = dot == std::string::npos || dots_only ? text : text.substr(0, dot);
    ext = dot == std::string::npos || dots_only ? "" : text.substr(dot + 1);
}

// The date packs years since 1980, month and day into 7, 4 and 5 bits; the time packs hour and
// minute above the seconds. Date 8295 and time 18592 give "03-07-96   9:05a".
std::string stamp(unsigned date, unsigned time) {
    unsigned hour = time >> 11, minute = (time >> 5) & 63;
    // Hours 0 and 12 both show as 12, told apart by 'a' and 'p'; 13 shows as 1.
    unsigned shown_hour = hour % 12 == 0 ? 12 : hour % 12;
    char text[32];
    std::snprintf(text, sizeof text, "%02u-%02u-%02u  %2u:%02u%c", (date >> 5) & 15, date & 31,
                  ((date >> 9) + 80) % 100, shown_hour, minute, hour < 12 ? 'a' : 'p');
    return text;
}

} // namespace

std::string dir_entry_line(const dos::ffblk& entry) {
    std::string base, ext;
    split(entry.ff_name, base, ext);
    // Both forms are ten characters wide, which keeps the dates in line.
    char size[16];
    if (is_dir(entry))
        std::snprintf(size, sizeof size, " <DIR>    ");
    else
        std::snprintf(size, sizeof size, "%10ld", entry.ff_fsize);
    char line[80];
    std::snprintf(line, sizeof line, "%-8s %-3s%s %s", base.c_str(), ext.c_str(), size,
                  stamp(entry.ff_fdate, entry.ff_ftime).c_str());
    return line;
}

std::string wide_listing(const std::vector<dos::ffblk>& entries) {
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string cell = entries[i].ff_name;
        if (is_dir(entries[i])) cell = "[" + cell + "]";
        // Seven entries end a line after the fifth and the seventh.
        bool ends_line = (i + 1) % wide_columns == 0 || i + 1 == entries.size();
        // No blanks after the last column, so an 80-column line never wraps.
        if (!ends_line) cell.resize(wide_width, ' ');
        out += cell;
        if (ends_line) out += '\n';
    }
    return out;
}

std::string dir_summary(std::size_t count, unsigned long long bytes, unsigned long long free) {
    char text[128];
    // The widths 9, 8 and 11 add up to 28, so both byte figures end in the same column.
    std::snprintf(text, sizeof text, "%9zu file(s)%11llu bytes\n%28llu bytes free\n", count, bytes,
                  free);
    return text;
}

} // namespace command
