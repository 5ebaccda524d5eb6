// The naming of a whole directory, shared by names::assign and the
// directory cache: each entry's host name in, its 8.3 name out.
#pragma once

#include <cstddef>

#include "platform/dos/names.h"

namespace names {

// entries[i].dos_name receives the DOS name of entries[i].host_name.
void assign_into(Entry* entries, std::size_t count);

} // namespace names
