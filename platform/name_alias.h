// The naming of a whole directory, shared by names::assign and the
// directory cache: host names in, one 8.3 name per host name out.
#pragma once

#include <string_view>
#include <vector>

namespace names {

struct DosName {
    char text[13]; // upper case, NUL-terminated
};

// out[i] receives the DOS name of host_names[i].
void assign_into(const std::vector<std::string_view>& host_names, DosName* out);

} // namespace names
