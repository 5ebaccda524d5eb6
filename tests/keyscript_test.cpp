// The key-script language: what each script becomes, and where a malformed
// one is refused.
#include "platform/keys/keyscript.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using keyscript::Item;
using keyscript::Kind;

// One item as "line: [wWAIT] kind what", keys as BIOS pairs with Caps Lock
// off in hex (scan high, ascii low).
std::string describe(const Item& item) {
    static const char* kinds[] = {"key", "ahead", "snap", "eject", "insert", "caps"};
    std::string text = std::to_string(item.line) + ":";
    if (item.wait_ms >= 0) text += " w" + std::to_string(item.wait_ms);
    text += std::string(" ") + kinds[static_cast<int>(item.kind)];
    for (const keymap::Key& key : item.keys) {
        char pair[8];
        std::snprintf(pair, sizeof pair, " %04X", keymap::bios_pair(key, false));
        text += pair;
    }
    if (!item.argument.empty()) text += " " + item.argument;
    return text;
}

std::vector<std::string> describe(const std::vector<Item>& items) {
    std::vector<std::string> texts;
    for (const Item& item : items) texts.push_back(describe(item));
    return texts;
}

// BIOS pairs from the standard keyboard table: scan codes h 0x23, a 0x1E,
// b 0x30, space 0x39, ; 0x27, [ 0x1A, ] 0x1B, 3 (for #) 0x04, ' (for ")
// 0x28, Enter 0x1C, Esc 0x01; extended keys have ascii 0 and F1 = 59 = 0x3B,
// Down = 80 = 0x50, Ctrl+Left = 115 = 0x73, Alt+x = x's scan 45 = 0x2D,
// Shift+Tab = 15 = 0x0F.
TEST(KeyScript, ParsesEachForm) {
    struct Case {
        const char* script;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"", {}},
        {"Enter Esc", {"1: key 1C0D", "1: key 011B"}},
        {"h H ;", {"1: key 2368", "1: key 2348", "1: key 273B"}},
        {"\"a b\"", {"1: key 1E61", "1: key 3920", "1: key 3062"}},
        {"\"#\" \"[\" \"]\" Quote", {"1: key 0423", "1: key 1A5B", "1: key 1B5D", "1: key 2822"}},
        {"enter F1 ctrl+LEFT alt+X SHIFT+tab",
         {"1: key 1C0D", "1: key 3B00", "1: key 7300", "1: key 2D00", "1: key 0F00"}},
        {"wait 250 F1\nwait 0 a", {"1: w250 key 3B00", "2: w0 key 1E61"}},
        {"wait 100 \"ab\"", {"1: w100 key 1E61", "1: key 3062"}},
        {"[ a Down ] b\nwait 5 [ \"ab\" ]",
         {"1: ahead 1E61 5000", "1: key 3062", "2: w5 ahead 1E61 3062"}},
        {"snap one.png\neject a\ninsert B:\nCAPSLOCK wait 9 snap Two.PNG",
         {"1: snap one.png", "2: eject A", "3: insert B", "4: caps", "4: w9 snap Two.PNG"}},
        {"a # b c\n  #comment\nb", {"1: key 1E61", "3: key 3062"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(describe(keyscript::parse(c.script)), c.items);
    }
}

TEST(KeyScript, RefusesAMalformedScriptNamingItsLine) {
    struct Case {
        const char* script;
        int line;
        const char* fault; // a part of the message
    };
    const Case cases[] = {
        {"a\n\nFoo", 3, "unknown key Foo"},
        {"a#b", 1, "unknown key a#b"},
        {"Ctrl+Up", 1, "unknown key"},
        {"Alt+F11", 1, "unknown key"},
        {"a\n\"abc\nd\"", 2, "no closing double quote"},
        {"a \"ab\"c", 1, "blank must follow"},
        {"\"\"", 1, "types nothing"},
        {"\"caf\xC3\xA9\"", 1, "no key types"},
        {"\n[ a b", 2, "has no ]"},
        {"a ]", 1, "without ["},
        {"[ ]", 1, "holds no key"},
        {"[ a\n[ b ] ]", 2, "inside"},
        {"[ a wait 5 b ]", 1, "unknown key wait"},
        {"wait", 1, "needs an argument"},
        {"wait x a", 1, "milliseconds"},
        {"wait -5 a", 1, "milliseconds"},
        {"wait 5\nwait 6 a", 2, "wait follows a wait"},
        {"a\nwait 5", 2, "nothing after it"},
        {"a snap", 1, "needs an argument"},
        {"snap pic.bmp", 1, ".png"},
        {"snap .png", 1, ".png"},
        {"eject", 1, "needs an argument"},
        {"eject AB", 1, "drive letter"},
        {"insert 1", 1, "drive letter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        try {
            keyscript::parse(c.script);
            ADD_FAILURE() << "no fault";
        } catch (const fault::Fault& error) {
            EXPECT_EQ(error.line, c.line);
            EXPECT_NE(error.message.find(c.fault), std::string::npos) << error.message;
        }
    }
}

} // namespace
