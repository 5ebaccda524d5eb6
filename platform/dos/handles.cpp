// The handle table. Numbers are handed out in turn rather than lowest-first,
// so one that was just released is not given to the next file at once.
#include "platform/dos/handles.h"

#include <map>

namespace {

constexpr int last_number = 32767;

std::map<int, handles::Handle> table;
int next_number = handles::first_file;

int advance(int number) {
    return number == last_number ? handles::first_file : number + 1;
}

} // namespace

int handles::add(const Handle& handle) {
    for (int tries = first_file; tries <= last_number; ++tries) {
        int number = next_number;
        next_number = advance(next_number);
        if (table.count(number) == 0) {
            table[number] = handle;
            return number;
        }
    }
    return -1;
}

handles::Handle* handles::find(int number) {
    auto it = table.find(number);
    return it == table.end() ? nullptr : &it->second;
}

void handles::remove(int number) {
    table.erase(number);
}
