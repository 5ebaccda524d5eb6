// Looking for the machine's note in a binary's note segments (start.cpp,
// linked into every program of the machine, writes it).
#include "platform/programs/machine_note.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace machine_note {
namespace {

// The array's size counts the closing zero, 7 bytes in all; a note's n_namesz counts it too, so
// the two can be compared directly.
constexpr char note_name[] = "ROAMER";
constexpr std::uint32_t note_type = 1;

// A short read counts as a failure, so a header cut off by the end of the file is never looked at
// half filled.
bool read_at(int fd, void* buffer, std::size_t size, off_t offset) {
    return ::pread(fd, buffer, size, offset) == static_cast<ssize_t>(size);
}

// Name and descriptor are each padded to four bytes in the segment: a 7-byte name takes 8 bytes,
// an 8-byte one stays at 8.
std::size_t aligned(std::size_t size) {
    return (size + 3) & ~std::size_t{3};
}

bool holds_our_note(const std::vector<char>& notes) {
    std::size_t at = 0;
    while (at + sizeof(Elf64_Nhdr) <= notes.size()) {
        Elf64_Nhdr header;
        std::memcpy(&header, notes.data() + at, sizeof header);
        std::size_t name_at = at + sizeof header;
        std::size_t next = name_at + aligned(header.n_namesz) + aligned(header.n_descsz);
        // The whole note must lie inside the buffer before its name is compared, and each step
        // must move forward, or the walk could read past the end or never finish.
        if (next > notes.size() || next <= at) return false;
        if (header.n_type == note_type && header.n_namesz == sizeof note_name &&
            std::memcmp(notes.data() + name_at, note_name, sizeof note_name) == 0)
            return true;
        at = next;
    }
    return false;
}

bool segment_holds_note(int fd, const Elf64_Phdr& segment) {
    // The sizes come from the file itself, so this bounds the buffer: a note segment above 65536
    // bytes counts as one without the note.
    constexpr Elf64_Xword most = 1 << 16;
    if (segment.p_type != PT_NOTE || segment.p_filesz > most) return false;
    std::vector<char> notes(segment.p_filesz);
    return read_at(fd, notes.data(), notes.size(), static_cast<off_t>(segment.p_offset)) &&
           holds_our_note(notes);
}

bool file_holds_note(int fd) {
    Elf64_Ehdr header;
    // The loop below steps by its own Elf64_Phdr size, so a file that states another entry size is
    // turned down here.
    if (!read_at(fd, &header, sizeof header, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr))
        return false;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        off_t at = static_cast<off_t>(header.e_phoff + i * sizeof segment);
        if (!read_at(fd, &segment, sizeof segment, at)) return false;
        if (segment_holds_note(fd, segment)) return true;
    }
    return false;
}

} // namespace

bool is_machine_program(const std::string& host_path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    bool found = file_holds_note(fd);
    ::close(fd);
    return found;
}

} // namespace machine_note
