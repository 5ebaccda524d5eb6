// Which shared libraries a 64-bit ELF program names: its dynamic section's
// DT_NEEDED entries, read through the program headers.
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/programs/dosbox_guest.h"

namespace dosbox {

namespace {

// Reads the whole program into memory and tells whether a library name stands among its DT_NEEDED
// entries. elf_needs checks the header, collects the program headers and the dynamic entries, and
// turns the string table's virtual address into a file offset through the loaded segments. The ELF
// structures are copied out by read_at, which refuses to read past the end, so a missing file
// gives false and a cut one a shorter list.
template <typename T> bool read_at(const std::vector<char>& bytes, std::size_t at, T& out) {
    if (at > bytes.size() || bytes.size() - at < sizeof out) return false;
    std::memcpy(&out, bytes.data() + at, sizeof out);
    return true;
}

// The file offset of a virtual address, through the loaded segments.
bool offset_of(const std::vector<Elf64_Phdr>& segments, Elf64_Addr address, std::size_t& out) {
    for (const Elf64_Phdr& segment : segments)
        if (segment.p_type == PT_LOAD && address >= segment.p_vaddr &&
            address < segment.p_vaddr + segment.p_filesz) {
            // With p_vaddr 0x400000 and p_offset 0x1000, the address 0x400300 gives 0x1300.
            // Addresses beyond p_filesz exist in memory alone and have no offset.
            out = segment.p_offset + (address - segment.p_vaddr);
            return true;
        }
    return false;
}

std::vector<Elf64_Phdr> segments_of(const std::vector<char>& bytes, const Elf64_Ehdr& header) {
    std::vector<Elf64_Phdr> segments;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        // Steps by the entry size the header states, not by sizeof.
        if (!read_at(bytes, header.e_phoff + std::size_t{header.e_phentsize} * i, segment)) break;
        segments.push_back(segment);
    }
    return segments;
}

std::vector<Elf64_Dyn> dynamic_of(const std::vector<char>& bytes,
                                  const std::vector<Elf64_Phdr>& segments) {
    std::vector<Elf64_Dyn> entries;
    for (const Elf64_Phdr& segment : segments) {
        if (segment.p_type != PT_DYNAMIC) continue;
        for (std::size_t at = segment.p_offset;
             at + sizeof(Elf64_Dyn) <= segment.p_offset + segment.p_filesz;
             at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            // DT_NULL ends the table even when the segment goes on.
            if (!read_at(bytes, at, entry) || entry.d_tag == DT_NULL) break;
            entries.push_back(entry);
        }
    }
    return entries;
}

} // namespace

bool elf_needs(const std::string& path, const std::string& library) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Elf64_Ehdr header;
    if (!read_at(bytes, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64)
        return false;
    std::vector<Elf64_Phdr> segments = segments_of(bytes, header);
    std::vector<Elf64_Dyn> dynamic = dynamic_of(bytes, segments);
    std::size_t strings = 0;
    bool found_strings = false;
    for (const Elf64_Dyn& entry : dynamic)
        if (entry.d_tag == DT_STRTAB)
            found_strings = offset_of(segments, entry.d_un.d_ptr, strings);
    if (!found_strings) return false;
    for (const Elf64_Dyn& entry : dynamic) {
        // For DT_NEEDED d_val is an offset into the string table; for other tags the sum means
        // nothing and is dropped below.
        std::size_t at = strings + entry.d_un.d_val;
        if (entry.d_tag != DT_NEEDED || at >= bytes.size()) continue;
        // strnlen stops at the end of the file if the NUL is missing. The whole name must match:
        // "libX11.so" does not find "libX11.so.6".
        if (library ==
            std::string(bytes.data() + at, strnlen(bytes.data() + at, bytes.size() - at)))
            return true;
    }
    return false;
}

} // namespace dosbox
