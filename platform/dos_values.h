// The DOS constants' values under names no host header uses, so platform
// files that also include <fcntl.h> or <sys/stat.h> can share them.
#pragma once

namespace dos_values {

inline constexpr int open_rdonly = 0x0001;
inline constexpr int open_wronly = 0x0002;
inline constexpr int open_rdwr = 0x0004;
inline constexpr int open_access_mask = 0x0007;
inline constexpr int open_creat = 0x0100;
inline constexpr int open_trunc = 0x0200;
inline constexpr int open_excl = 0x0400;
inline constexpr int open_binary = 0x8000;
inline constexpr int open_text = 0x4000;

inline constexpr int perm_write = 0x0080;
inline constexpr int perm_read = 0x0100;

inline constexpr int attr_rdonly = 0x01;
inline constexpr int attr_hidden = 0x02;
inline constexpr int attr_system = 0x04;
inline constexpr int attr_label = 0x08;
inline constexpr int attr_direc = 0x10;
inline constexpr int attr_arch = 0x20;
// The machine's own search bit, above the DOS attribute byte: plain files
// are not reported, so a search for directories looks at no file.
inline constexpr int search_directories_only = 0x100;

inline constexpr int spawn_wait = 0;

} // namespace dos_values
