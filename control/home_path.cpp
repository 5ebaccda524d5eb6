/*
 * The last character of home decides the separator; snprintf cuts a result that does not fit size.
 */
#include "control/home_path.h"

#include <cstdio>
#include <cstring>

void join_home_path(char* out, int size, const char* home, const char* name) {
    std::size_t length = std::strlen(home);
    bool needs_separator = length > 0 && home[length - 1] != '\\';
    std::snprintf(out, std::size_t(size), "%s%s%s", home, needs_separator ? "\\" : "", name);
}
