// The key-script parser over any text: either one fault on a line of the
// script, or items that each carry what their kind needs.
#include <algorithm>
#include <cctype>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/keys/keyscript.h"

namespace {

bool ends_in_png(const std::string& name) {
    // A bare ".png" has no name and fails; the test also keeps size() - 4 from wrapping below
    // zero.
    if (name.size() <= 4) return false;
    std::string end = name.substr(name.size() - 4);
    // tolower is undefined for negative values, which bytes above 127 may have as plain char.
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".png";
}

// Tests what holds for every kind first, then the item's own kind; typeahead alone may carry
// several keys.
void check_item(const keyscript::Item& item, int lines) {
    using keyscript::Kind;
    FUZZ_CHECK(item.line >= 1 && item.line <= lines);
    FUZZ_CHECK(item.wait_ms >= -1);
    for (const keymap::Key& key : item.keys) FUZZ_CHECK(keymap::bios_pair(key, false) != 0);
    switch (item.kind) {
    case Kind::key: FUZZ_CHECK(item.keys.size() == 1); break;
    case Kind::typeahead: FUZZ_CHECK(!item.keys.empty()); break;
    case Kind::snap: FUZZ_CHECK(item.keys.empty() && ends_in_png(item.argument)); break;
    case Kind::eject:
    case Kind::insert:
        // The size is tested first, so argument[0] below is a real character.
        FUZZ_CHECK(item.keys.empty() && item.argument.size() == 1);
        FUZZ_CHECK(item.argument[0] >= 'A' && item.argument[0] <= 'Z');
        break;
    case Kind::capslock: FUZZ_CHECK(item.keys.empty() && item.argument.empty()); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    // Line numbers start at 1: "a\nb" has 2 lines, empty text has 1, and the piece after a last LF
    // counts too.
    int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    try {
        std::vector<keyscript::Item> items = keyscript::parse(text);
        int last_line = 0;
        for (const keyscript::Item& item : items) {
            check_item(item, lines);
            // Equal numbers pass, so several items may share a line.
            FUZZ_CHECK(item.line >= last_line); // items come in script order
            last_line = item.line;
        }
    } catch (const fault::Fault& fault) {
        // Any exception other than Fault leaves the target uncaught, which libFuzzer reports as a
        // crash.
        FUZZ_CHECK(fault.line >= 1 && fault.line <= lines);
        FUZZ_CHECK(!fault.message.empty());
    }
    return 0;
}
