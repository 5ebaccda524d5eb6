// A core file that opens a host file itself: the core symbol check must
// name this file and fopen, and not the platform's dos::open beside it.
#include "platform/dos.h"

int planted_host_call(const char* path) {
    int handle = dos::open(path, dos::O_RDONLY);
    std::FILE* stream = std::fopen(path, "r");
    if (stream != nullptr) std::fclose(stream);
    return handle;
}
