// The DOS run-time constants under their DOS names and values. Only code that
// includes no host header may include this file: the host's O_RDONLY and
// friends are macros with other values.
#pragma once

#include "platform/dos_values.h"

namespace dos {

inline constexpr int O_RDONLY = dos_values::open_rdonly;
inline constexpr int O_WRONLY = dos_values::open_wronly;
inline constexpr int O_RDWR = dos_values::open_rdwr;
inline constexpr int O_CREAT = dos_values::open_creat;
inline constexpr int O_TRUNC = dos_values::open_trunc;
inline constexpr int O_EXCL = dos_values::open_excl;
inline constexpr int O_BINARY = dos_values::open_binary;
inline constexpr int O_TEXT = dos_values::open_text;

inline constexpr int S_IWRITE = dos_values::perm_write;
inline constexpr int S_IREAD = dos_values::perm_read;

inline constexpr int FA_RDONLY = dos_values::attr_rdonly;
inline constexpr int FA_HIDDEN = dos_values::attr_hidden;
inline constexpr int FA_SYSTEM = dos_values::attr_system;
inline constexpr int FA_LABEL = dos_values::attr_label;
inline constexpr int FA_DIREC = dos_values::attr_direc;
inline constexpr int FA_ARCH = dos_values::attr_arch;
inline constexpr int FA_DIRECTORIES_ONLY = dos_values::search_directories_only;

inline constexpr int P_WAIT = dos_values::spawn_wait;

inline constexpr int STDERR_HANDLE = 2; // the standard error device

} // namespace dos
