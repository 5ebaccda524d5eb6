// DOS attributes of host entries: the owner write bit and user.DOSATTRIB.
#pragma once

#include <string>

namespace attributes {

// Whether the file system at host_path keeps user extended attributes.
bool xattrs_supported(const std::string& host_path);

// The DOS attribute byte of an existing host entry. is_dir and
// owner_writable come from its stat; host_name decides dot-file hiding.
int of_entry(const std::string& host_path, const std::string& host_name, bool is_dir,
             bool owner_writable);

// Sets the entry's attributes: the owner write bit from FA_RDONLY (files
// only) and hidden, system, archive in user.DOSATTRIB, written only when
// it changes. False when the host refused.
bool set(const std::string& host_path, int attrib);

} // namespace attributes
