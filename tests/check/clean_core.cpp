// A core file doing what the core does: streams over the platform's handles,
// text in buffers, a sort. The core symbol check must let it pass.
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"

namespace {

int by_byte(const void* a, const void* b) {
    return *static_cast<const char*>(a) - *static_cast<const char*>(b);
}

} // namespace

int clean_core_call(const char* path, char* line, int size) {
    int handle = dos::open(path, dos::O_RDONLY);
    std::FILE* stream = handle < 0 ? nullptr : dos::fdopen(handle, "r");
    if (stream == nullptr) return std::snprintf(line, size, "%s: not found", path);
    if (std::fgets(line, size, stream) == nullptr) std::memset(line, 0, size);
    std::fclose(stream);
    std::qsort(line, std::strlen(line), 1, by_byte);
    return 0;
}
