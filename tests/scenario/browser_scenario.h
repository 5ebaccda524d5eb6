// Helpers of the browser scenarios: a machine with ROAMER installed, text
// read back from snaps through the driver file's own font, and the DOS
// attributes of a host file.
#pragma once

#include <sys/xattr.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "platform/display/bgi_format.h"
#include "tests/support/scenario.h"

namespace browser_scenario {

namespace fs = std::filesystem;

// Screen geometry, as the browser lays it out.
inline constexpr int key_script_ended = 3;
inline int cell_x(int k) {
    return 12 + 130 * (k / 20);
} // k = slot - first
inline int cell_y(int k) {
    return 30 + 15 * (k % 20);
}

// The settings file's bytes: colours, filter (five bytes), hidden flag, home.
inline std::string settings_bytes(int text, int bar, int background, const std::string& filter5,
                                  int hidden, const std::string& home) {
    std::string bytes{char(text), char(bar), char(background)};
    return bytes + filter5 + char(hidden) + home;
}

// ROAMER in C:\ROAMER and a settings file with the given colours, without
// running the install: each scenario states exactly what the file holds.
inline void ready_machine(scenario::Machine& m, int text = 10, int bar = 8, int background = 0,
                          const std::string& filter5 = "*.*  ", int hidden = 0) {
    m.install_programs("ROAMER");
    m.write(m.drive('c') / "roamer.cfg",
            settings_bytes(text, bar, background, filter5, hidden, "C:\\ROAMER"));
}

// An ordinary start as the launcher makes it, in the host folder given.
inline scenario::Result start(scenario::Machine& m, const fs::path& cwd = {}) {
    return m.run("ROAMERC.EXE", {"-NOBATCH", "-NOBRIXOLAN"}, cwd);
}

// The 8x8 glyphs of the build's driver file.
inline const std::vector<std::uint8_t>& font() {
    static std::vector<std::uint8_t> glyphs = [] {
        std::ifstream in(fs::path(ROAMER_DIR) / bgi::file_name, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        if (bytes.size() != bgi::file_size) return std::vector<std::uint8_t>{};
        return std::vector<std::uint8_t>(bytes.begin() + bgi::glyphs_offset,
                                         bytes.begin() + bgi::palette_offset);
    }();
    return glyphs;
}

// Every pixel of text's 8 x 8n cells at (x, y): glyph pixels in ink, the
// others in paper. Returns what differs, or "" when the text is there.
inline std::string text_at(const scenario::Snap& s, int x, int y, const std::string& text, int ink,
                           int paper) {
    const auto& glyphs = font();
    if (glyphs.empty()) return "no driver file font";
    for (std::size_t i = 0; i < text.size(); ++i)
        for (int row = 0; row < 8; ++row) {
            std::uint8_t bits = glyphs[std::uint8_t(text[i]) * bgi::glyph_rows + row];
            for (int col = 0; col < 8; ++col) {
                int px = x + int(i) * 8 + col, py = y + row;
                int want = bits & (0x80 >> col) ? ink : paper;
                if (s.at(px, py) != want)
                    return "'" + text + "' at (" + std::to_string(x) + "," + std::to_string(y) +
                           "): pixel (" + std::to_string(px) + "," + std::to_string(py) + ") is " +
                           std::to_string(s.at(px, py)) + ", not " + std::to_string(want);
            }
        }
    return "";
}

// The page of every "setvisualpage" in the trace, in order: "1010".
inline std::string shown_pages(const std::string& trace) {
    std::string pages;
    const std::string event = "setvisualpage ";
    for (std::size_t at = trace.find(event); at != std::string::npos;
         at = trace.find(event, at + 1))
        pages += trace[at + event.size()];
    return pages;
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Whether a rectangle is all one colour.
inline bool filled(const scenario::Snap& s, int left, int top, int right, int bottom, int colour) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (s.at(x, y) != colour) return false;
    return true;
}

// The DOS attribute bits kept in the host file's extended attribute; -1
// when the file system keeps none (then the scenario does not check them).
inline int dos_attributes(const fs::path& path) {
    char value[64] = {};
    ssize_t got = ::getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value - 1);
    if (got < 0) return errno == ENODATA ? 0 : -1;
    return int(std::strtol(value, nullptr, 16));
}

// Whether this file system keeps user extended attributes at all.
inline bool xattrs_kept(const fs::path& folder) {
    fs::path probe = folder / ".xattr-probe";
    std::ofstream(probe).put('x');
    bool kept = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    fs::remove(probe);
    return kept;
}

// Screen row k of the text viewer is drawn at y = 29 + 11k from x = 10.
inline int viewer_row_y(int k) {
    return 29 + 11 * k;
}

// A text file of count lines "line 1" ... each ending in CR LF.
inline std::string numbered_lines(int count) {
    std::string lines;
    for (int i = 1; i <= count; ++i) lines += "line " + std::to_string(i) + "\r\n";
    return lines;
}

} // namespace browser_scenario
