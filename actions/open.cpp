#include "actions/open.h"

#include <cstring>

#include "actions/viewer.h"
#include "browser/catalogue.h"
#include "browser/list_view.h"
#include "browser/screen.h"
#include "control/restart_batch.h"
#include "control/settings.h"
#include "platform/dos.h"

namespace {

// Plain, case-sensitive substring tests: file names are listed in lower case.
constexpr const char* program_types[] = {".exe", ".com", ".bat"};
constexpr const char* own_files[] = {"roamerc.exe", "roamer.bat"};
constexpr const char* basic_types[] = {".bas"};
constexpr const char* text_types[] = {".txt", ".doc"};

template <std::size_t count>
bool contains_any(const char* name, const char* const (&patterns)[count]) {
    for (const char* pattern : patterns)
        if (std::strstr(name, pattern) != nullptr) return true;
    return false;
}

enum class Outcome { nothing, relist };

// ".", and any other one-letter name, is not entered.
Outcome enter_directory(const char* name) {
    if (std::strlen(name) < 2) return Outcome::nothing;
    dos::chdir(name);
    return Outcome::relist;
}

Outcome open_file(const char* name) {
    if (contains_any(name, program_types)) {
        // The program would start itself or its own launcher.
        if (contains_any(name, own_files)) return Outcome::nothing;
        write_restart_batch("exe");
        return Outcome::relist; // back only when the batch could not be written
    }
    if (contains_any(name, basic_types)) {
        write_restart_batch("bas");
        return Outcome::relist;
    }
    if (contains_any(name, text_types)) {
        list_view.page = static_cast<std::int16_t>(
            view_text_file(name, settings.text_colour, settings.bar_colour,
                           settings.background_colour, list_view.page));
        return Outcome::relist;
    }
    return Outcome::nothing;
}

} // namespace

void open_selected() {
    // An empty listing highlights a blanked slot with a stale attribute.
    if (catalogue.total == 0) return;
    int slot = list_view.selected;
    const char* name = catalogue.names[slot];
    Outcome outcome =
        catalogue.attributes[slot] == directory_attribute ? enter_directory(name) : open_file(name);
    if (outcome == Outcome::nothing) return;
    build_catalogue();
    redraw_browser();
}
