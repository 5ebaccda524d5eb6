#include "control/settings.h"

#include "control/spare_file.h"

#include <cstring>

Settings settings;
char settings_path[14] = "x:\\roamer.cfg";
dos::text_info saved_text_info;

namespace {

constexpr char install_filter[] = "*.*  ";

constexpr const char* not_found_report[] = {
    "\nROAMERC.EXE could not find it's configuration file.\n\n",
    "There is only one cause which could generate this error:\n\n",
    "YOU DELETED THE CONFIGURATION FILE! (well, someone did).\n\n",
    "Please change to the ROAMER-directory and type ROAMERC [enter].\n\n",
};

[[noreturn]] void report_settings_not_found() {
    dos::clrscr();
    for (const char* line : not_found_report) dos::printf("%s", line);
    dos::exit(1);
}

// The first drive from C: up whose root holds the file; the probe also
// clears its read-only bit.
bool find_settings_file() {
    int drive_count = dos::setdisk(dos::getdisk());
    settings.settings_drive = 0;
    for (;;) {
        settings_path[0] = static_cast<char>('c' + settings.settings_drive);
        if (dos::chmod(settings_path, dos::S_IWRITE) == 0) return true;
        ++settings.settings_drive;
        if (settings.settings_drive + 2 >= drive_count) return false;
    }
}

// A colour or flag byte the file does not reach keeps its install value.
void read_byte_field(std::FILE* stream, std::int16_t& field) {
    int byte = std::fgetc(stream);
    if (byte != EOF) field = static_cast<std::int16_t>(byte);
}

// An editor's line end after the home directory is not part of the path.
void drop_line_end(char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        text[--length] = '\0';
}

void write_head(std::FILE* stream, int with_colours, bool fresh_file) {
    if (with_colours == 1 || fresh_file) {
        std::fputc(settings.text_colour & 0xFF, stream);
        std::fputc(settings.bar_colour & 0xFF, stream);
        std::fputc(settings.background_colour & 0xFF, stream);
    }
    std::fseek(stream, settings_filter_offset, SEEK_SET);
    std::fputs(settings.filter, stream);
    // A fresh file has no earlier filter bytes to keep: blanks, which the
    // wildcard rules ignore.
    if (fresh_file)
        for (long at = settings_filter_offset + static_cast<long>(std::strlen(settings.filter));
             at < settings_hidden_offset; ++at)
            std::fputc(' ', stream);
    std::fseek(stream, settings_hidden_offset, SEEK_SET);
    std::fputc(settings.show_hidden & 0xFF, stream);
}

// The new bytes go into a spare file beside the settings file and replace
// it by a rename only when every one was written, so a failed write leaves
// the old file whole.
constexpr char spare_name[] = "x:\\roamercf.$$$";
char copy_buffer[512];

bool copy_stream(std::FILE* from, std::FILE* to) {
    std::size_t got;
    while ((got = std::fread(copy_buffer, 1, sizeof copy_buffer, from)) > 0)
        if (std::fwrite(copy_buffer, 1, got, to) != got) return false;
    return std::ferror(from) == 0;
}

// Every byte of the old file, so those the layout does not rewrite stay.
bool copy_old_file(std::FILE* spare) {
    int handle = dos::open(settings_path, dos::O_RDONLY | dos::O_BINARY);
    std::FILE* old_file = handle < 0 ? nullptr : dos::fdopen(handle, "r");
    if (old_file == nullptr) {
        if (handle >= 0) dos::close(handle);
        return false;
    }
    bool copied = copy_stream(old_file, spare);
    std::fclose(old_file);
    return copied && std::fseek(spare, 0, SEEK_SET) == 0;
}

// A spare that was made but not written whole is still handed on, so that
// it is removed and the failure reported in one place.
bool fill_spare(std::FILE* spare, int with_colours, bool exists) {
    if (spare == nullptr || (exists && !copy_old_file(spare))) return false;
    write_settings_to(spare, with_colours, !exists);
    return std::ferror(spare) == 0;
}

} // namespace

void set_install_settings() {
    settings.text_colour = 10;
    settings.bar_colour = 8;
    settings.background_colour = 0;
    std::memcpy(settings.filter, install_filter, sizeof install_filter);
    settings.show_hidden = 0;
}

void read_settings_from(std::FILE* stream) {
    set_install_settings();
    settings.home_dir[0] = '\0';
    read_byte_field(stream, settings.text_colour);
    read_byte_field(stream, settings.bar_colour);
    read_byte_field(stream, settings.background_colour);
    char filter[filter_size];
    if (std::fgets(filter, sizeof filter, stream) != nullptr)
        std::memcpy(settings.filter, filter, sizeof filter);
    if (std::fseek(stream, settings_hidden_offset, SEEK_SET) == 0)
        read_byte_field(stream, settings.show_hidden);
    if (std::fgets(settings.home_dir, sizeof settings.home_dir, stream) == nullptr)
        settings.home_dir[0] = '\0';
    drop_line_end(settings.home_dir);
}

void write_settings_to(std::FILE* stream, int with_colours, bool fresh_file) {
    write_head(stream, with_colours, fresh_file);
    if (fresh_file) std::fputs(settings.home_dir, stream);
}

void read_settings() {
    std::strcpy(settings_path, "x:\\roamer.cfg");
    if (!find_settings_file()) report_settings_not_found();
    int handle = dos::open(settings_path, dos::O_RDONLY | dos::O_BINARY);
    std::FILE* stream = handle < 0 ? nullptr : dos::fdopen(handle, "r");
    // Found but unreadable (a directory of that name, say) is as good as missing.
    if (stream == nullptr) report_settings_not_found();
    read_settings_from(stream);
    std::fclose(stream);
    dos::gettextinfo(&saved_text_info);
}

void write_settings(int with_colours) {
    bool exists = dos::chmod(settings_path, dos::S_IWRITE) == 0;
    char spare_path[sizeof spare_name];
    std::memcpy(spare_path, spare_name, sizeof spare_name);
    spare_path[0] = settings_path[0];
    std::FILE* spare = open_fresh_spare(spare_path, true);
    bool written = fill_spare(spare, with_colours, exists);
    // Hidden before the rename, so the file in place is never seen without it.
    put_spare_in_place(spare, written, spare_path, settings_path, dos::FA_HIDDEN);
    dos::chmod(settings_path, dos::S_IWRITE);
    dos::_chmod(settings_path, 1, dos::FA_HIDDEN);
}
