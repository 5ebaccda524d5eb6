// What the program keeps from one run to the next, and the settings file that
// holds it: hidden "roamer.cfg" in the root of the first drive from C: up.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/dos.h"

inline constexpr int filter_size = 6;     // up to 5 characters and a terminator
inline constexpr int home_dir_size = 128; // up to 127 characters and a terminator

// File offsets of the fixed layout; the home directory runs to the end.
inline constexpr long settings_filter_offset = 3;
inline constexpr long settings_hidden_offset = 8;
inline constexpr long settings_home_offset = 9;

struct Settings {
    std::int16_t text_colour;       // titles and the highlighted name; F5 cycles it
    std::int16_t bar_colour;        // bars, highlight bar, the other names; F6 cycles it
    std::int16_t background_colour; // what colour 0 shows as; F7 cycles it
    char filter[filter_size];       // DOS wildcard pattern of the listed files
    std::int16_t show_hidden;       // 1: hidden files are listed too
    char home_dir[home_dir_size];   // install directory: driver, companion, launcher line
    std::int16_t settings_drive;    // drive of the settings file, 0 = C:
};

extern Settings settings;
extern char settings_path[14];         // "x:\roamer.cfg" on the settings drive
extern dos::text_info saved_text_info; // the text screen as it was before graphics

// The values install writes.
void set_install_settings();

// Finds the file on C: and up and reads it; the not-found report ends the
// program with exit code 1.
void read_settings();
// Rewrites the file in place (the colours only when with_colours is 1), or
// creates it with the home directory when it is missing; hidden afterwards.
void write_settings(int with_colours);

// The byte layout over an open binary stream, for read_settings and
// write_settings. Reading takes what is there: a field the stream does not
// reach keeps the install value, a trailing line end leaves the home
// directory. A fresh file gets the whole head and the home directory.
void read_settings_from(std::FILE* stream);
void write_settings_to(std::FILE* stream, int with_colours, bool fresh_file);
