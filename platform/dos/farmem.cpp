// Far memory: host memory drawn against the machine's budget, so a program
// sees the free memory the machine file gives it.
#include "platform/dos/farmem.h"

#include <cstddef>
#include <cstdlib>

#include "platform/dos_calls.h"
#include "platform/session/machine.h"

namespace {

unsigned long held = 0; // bytes taken from the budget

// In front of each block: its size, padded so the block stays aligned.
struct alignas(std::max_align_t) BlockHeader {
    unsigned long size;
};

unsigned long budget_left() {
    return machine::config.memory > held ? machine::config.memory - held : 0;
}

} // namespace

namespace farmem {

bool far_take(unsigned long size) {
    if (size > budget_left()) return false;
    held += size;
    return true;
}

void far_give(unsigned long size) {
    held -= size < held ? size : held;
}

} // namespace farmem

namespace dos {

unsigned long farcoreleft() {
    return budget_left();
}

// As the DOS run-time library, a request for nothing gets NULL.
void* farmalloc(unsigned long size) {
    if (size == 0 || !farmem::far_take(size)) return nullptr;
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!header) {
        farmem::far_give(size);
        return nullptr;
    }
    header->size = size;
    return header + 1;
}

void farfree(void* block) {
    if (!block) return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    farmem::far_give(header->size);
    std::free(header);
}

} // namespace dos
