// DOS attributes of host entries. Read-only is the owner write bit; hidden,
// system and archive live in the user.DOSATTRIB extended attribute as the
// hex text "0x..." that other DOS-on-Linux tools write (Samba 4 appends a
// binary block, which is read past). Where the file system keeps no user
// attributes, those three bits are simply not kept.
#include "platform/dos/attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/dos_values.h"

namespace attributes {
namespace {

constexpr const char* xattr_name = "user.DOSATTRIB";
constexpr int kept_in_xattr =
    dos_values::attr_hidden | dos_values::attr_system | dos_values::attr_arch;
constexpr int absent = -1;

bool unsupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The leading "0x" hex number of a value, or absent when it has none.
int parse_value(const char* value, std::size_t size) {
    if (size < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return absent;
    unsigned result = 0;
    std::size_t at = 2;
    for (; at < size && at < 10 && hex_digit(value[at]) >= 0; ++at)
        result = result * 16 + static_cast<unsigned>(hex_digit(value[at]));
    return at == 2 ? absent : static_cast<int>(result & 0xff);
}

int read_stored(const std::string& host_path) {
    char small[64];
    ssize_t size = getxattr(host_path.c_str(), xattr_name, small, sizeof small);
    if (size >= 0) return parse_value(small, static_cast<std::size_t>(size));
    if (errno != ERANGE) return absent;
    ssize_t needed = getxattr(host_path.c_str(), xattr_name, nullptr, 0);
    if (needed <= 0) return absent;
    std::vector<char> large(static_cast<std::size_t>(needed));
    size = getxattr(host_path.c_str(), xattr_name, large.data(), large.size());
    return size >= 0 ? parse_value(large.data(), static_cast<std::size_t>(size)) : absent;
}

int kept_bits(int stored, bool is_dir) {
    if (stored != absent) return stored & kept_in_xattr;
    return is_dir ? 0 : dos_values::attr_arch;
}

bool store(const std::string& host_path, int bits) {
    char text[8];
    int length = std::snprintf(text, sizeof text, "0x%x", bits);
    if (setxattr(host_path.c_str(), xattr_name, text, static_cast<std::size_t>(length), 0) == 0)
        return true;
    return unsupported(errno);
}

bool set_owner_writable(const std::string& host_path, const struct stat& st, bool writable) {
    mode_t mode = st.st_mode & 07777;
    mode_t wanted = writable ? (mode | S_IWUSR) : (mode & ~mode_t{S_IWUSR});
    return wanted == mode || ::chmod(host_path.c_str(), wanted) == 0;
}

} // namespace

bool xattrs_supported(const std::string& host_path) {
    return getxattr(host_path.c_str(), xattr_name, nullptr, 0) >= 0 || !unsupported(errno);
}

int of_entry(const std::string& host_path, const std::string& host_name, bool is_dir,
             bool owner_writable) {
    int attrib = is_dir ? dos_values::attr_direc : (owner_writable ? 0 : dos_values::attr_rdonly);
    attrib |= kept_bits(read_stored(host_path), is_dir);
    if (!host_name.empty() && host_name[0] == '.') attrib |= dos_values::attr_hidden;
    return attrib;
}

bool set(const std::string& host_path, int attrib) {
    struct stat st {};
    if (::stat(host_path.c_str(), &st) != 0) return false;
    bool is_dir = S_ISDIR(st.st_mode);
    bool writable = (attrib & dos_values::attr_rdonly) == 0;
    // The attribute can only be written while the file still is writable.
    if (!is_dir && writable && !set_owner_writable(host_path, st, true)) return false;
    int wanted = attrib & kept_in_xattr;
    if (kept_bits(read_stored(host_path), is_dir) != wanted && !store(host_path, wanted))
        return false;
    return is_dir || writable || set_owner_writable(host_path, st, false);
}

} // namespace attributes
