// The settings reader over any bytes of a settings file, and the writer over
// what it read: fields stay inside their arrays, a fresh file reads back as
// the record it was written from, and an in-place rewrite of a whole file
// with its own values changes none of its bytes.
#include <cstring>
#include <string>
#include <string_view>

#include "control/settings.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/memory_stream.h"

namespace {

std::string_view trimmed(const char* text) {
    std::string_view view(text);
    while (!view.empty() && view.back() == ' ') view.remove_suffix(1);
    return view;
}

void check_fields(const Settings& read) {
    FUZZ_CHECK(std::memchr(read.filter, '\0', sizeof read.filter) != nullptr);
    FUZZ_CHECK(std::memchr(read.home_dir, '\0', sizeof read.home_dir) != nullptr);
    std::string_view home(read.home_dir);
    FUZZ_CHECK(home.empty() || (home.back() != '\n' && home.back() != '\r'));
    for (std::int16_t byte :
         {read.text_colour, read.bar_colour, read.background_colour, read.show_hidden})
        FUZZ_CHECK(byte >= 0 && byte <= 255);
}

std::string contents(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string bytes;
    for (int c; (c = std::fgetc(stream)) != EOF;) bytes += static_cast<char>(c);
    return bytes;
}

void check_fresh_file_reads_back(const Settings& read) {
    std::FILE* file = std::tmpfile();
    FUZZ_CHECK(file != nullptr);
    write_settings_to(file, 1, true);
    std::rewind(file);
    read_settings_from(file);
    std::fclose(file);
    FUZZ_CHECK(settings.text_colour == read.text_colour);
    FUZZ_CHECK(settings.bar_colour == read.bar_colour);
    FUZZ_CHECK(settings.background_colour == read.background_colour);
    FUZZ_CHECK(settings.show_hidden == read.show_hidden);
    // A short filter is padded with blanks, which filters ignore.
    FUZZ_CHECK(trimmed(settings.filter) == trimmed(read.filter));
    FUZZ_CHECK(std::strcmp(settings.home_dir, read.home_dir) == 0);
}

void check_rewrite_in_place(const std::uint8_t* data, std::size_t size, const Settings& read) {
    if (size <= static_cast<std::size_t>(settings_hidden_offset)) return; // it grows
    std::FILE* file = std::tmpfile();
    FUZZ_CHECK(file != nullptr);
    std::fwrite(data, 1, size, file);
    std::rewind(file);
    settings = read;
    write_settings_to(file, 0, false);
    std::string after = contents(file);
    std::fclose(file);
    FUZZ_CHECK(after == std::string_view(reinterpret_cast<const char*>(data), size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0; // only the first 137 bytes are ever read
    std::vector<char> copy;
    std::FILE* stream = fuzz::open_bytes(copy, data, size);
    FUZZ_CHECK(stream != nullptr);
    read_settings_from(stream);
    std::fclose(stream);
    const Settings read = settings;
    check_fields(read);
    check_fresh_file_reads_back(read);
    check_rewrite_in_place(data, size, read);
    return 0;
}
