// Which shared libraries a 64-bit ELF program names: its dynamic section's
// DT_NEEDED entries, read through the program headers. Only the headers, the
// dynamic section and the names are read, not the whole program.
#include "platform/dosbox/elf_needs.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace dosbox {

namespace {

// Longer than any library's name.
constexpr std::size_t longest_name = 256;

// A short read counts as failure, so a file cut off in the middle of a structure gives false; out
// may then be partly filled and must not be used. pread takes its own offset, so reads can come in
// any order.
template <typename T> bool read_at(int fd, std::size_t at, T& out) {
    return ::pread(fd, &out, sizeof out, static_cast<off_t>(at)) == sizeof out;
}

// The file offset of a virtual address, through the loaded segments.
bool offset_of(const std::vector<Elf64_Phdr>& segments, Elf64_Addr address, std::size_t& out) {
    for (const Elf64_Phdr& segment : segments)
        if (segment.p_type == PT_LOAD && address >= segment.p_vaddr &&
            address < segment.p_vaddr + segment.p_filesz) {
            // With p_vaddr 0x3000 and p_offset 0x2000, address 0x3468 gives 0x2468. The bound is
            // p_filesz because memory past it has no bytes in the file.
            out = segment.p_offset + (address - segment.p_vaddr);
            return true;
        }
    return false;
}

std::vector<Elf64_Phdr> segments_of(int fd, const Elf64_Ehdr& header) {
    std::vector<Elf64_Phdr> segments;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        // Steps by the entry size the header states. A failed read ends the table but keeps the
        // segments already read.
        if (!read_at(fd, header.e_phoff + std::size_t{header.e_phentsize} * i, segment)) break;
        segments.push_back(segment);
    }
    return segments;
}

std::vector<Elf64_Dyn> dynamic_of(int fd, const std::vector<Elf64_Phdr>& segments) {
    std::vector<Elf64_Dyn> entries;
    for (const Elf64_Phdr& segment : segments) {
        if (segment.p_type != PT_DYNAMIC) continue;
        // An entry must fit whole: a 40-byte section yields the 16-byte entries at 0 and 16, not
        // one at 32.
        for (std::size_t at = segment.p_offset;
             at + sizeof(Elf64_Dyn) <= segment.p_offset + segment.p_filesz;
             at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            if (!read_at(fd, at, entry) || entry.d_tag == DT_NULL) break;
            entries.push_back(entry);
        }
    }
    return entries;
}

// Unlike read_at, this accepts a short read, since a name may lie near the end of the file. Only
// the bytes got are searched for the terminating zero; a failed read gives "".
std::string name_at(int fd, std::size_t at) {
    char name[longest_name + 1] = {};
    ssize_t got = ::pread(fd, name, longest_name, static_cast<off_t>(at));
    return got > 0 ? std::string(name, strnlen(name, static_cast<std::size_t>(got))) : "";
}

bool needs(int fd, const std::string& library) {
    Elf64_Ehdr header;
    // The class is checked before any other field is used, because the Elf64 layouts fit only
    // 64-bit files.
    if (!read_at(fd, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64)
        return false;
    std::vector<Elf64_Phdr> segments = segments_of(fd, header);
    std::vector<Elf64_Dyn> dynamic = dynamic_of(fd, segments);
    std::size_t strings = 0;
    bool found_strings = false;
    // DT_NEEDED values are offsets into the string table, so the table is located in a pass of its
    // own, whatever the order of the entries.
    for (const Elf64_Dyn& entry : dynamic)
        if (entry.d_tag == DT_STRTAB)
            found_strings = offset_of(segments, entry.d_un.d_ptr, strings);
    if (!found_strings) return false;
    for (const Elf64_Dyn& entry : dynamic)
        if (entry.d_tag == DT_NEEDED && name_at(fd, strings + entry.d_un.d_val) == library)
            return true;
    return false;
}

} // namespace

// A file that can't be opened also gives false, so the caller can't tell it from one without the
// library.
bool elf_needs(const std::string& path, const std::string& library) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool found = needs(fd, library);
    ::close(fd);
    return found;
}

} // namespace dosbox
