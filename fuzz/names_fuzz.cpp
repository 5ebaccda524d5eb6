// Alias generation over any directory of host names: every host name gets a
// valid 8.3 name of its own, a valid 8.3 host name keeps its name (of case
// twins the smallest in byte order), and the names do not depend on the
// order the host lists the directory in.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/dos/names.h"

namespace {

constexpr std::size_t longest_host_name = 255;
// A crowd is bigger than a group that keeps three hash digits (1000), up to
// past where a group gets a fourth (36^3 / 8 = 5832).
constexpr std::size_t smallest_crowd = 1001, crowd_step = 32;

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Host names are split at '/' and NUL, which no host name holds. A leading
// byte 255 makes a crowd of names from the first one, numbered: as many as
// the next byte says.
std::vector<std::string> directory_of(std::string_view input) {
    bool crowded = input.size() >= 2 && static_cast<unsigned char>(input[0]) == 255;
    std::size_t crowd =
        crowded ? smallest_crowd + crowd_step * static_cast<unsigned char>(input[1]) : 0;
    if (crowded) input.remove_prefix(2);
    std::vector<std::string> names;
    std::set<std::string> seen;
    auto add = [&](std::string name) {
        if (name.empty() || name == "." || name == ".." || name.size() > longest_host_name) return;
        if (seen.insert(name).second) names.push_back(std::move(name));
    };
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end =
            std::min(input.find_first_of(std::string_view("/\0", 2), start), input.size());
        add(std::string(input.substr(start, end - start)));
        start = end + 1;
    }
    if (crowded && !names.empty()) {
        std::string stem = names[0].substr(0, longest_host_name - 8);
        for (std::size_t i = 0; i < crowd; ++i) add(stem + std::to_string(i) + ".txt");
    }
    return names;
}

void check_names(const std::vector<std::string>& host, const std::vector<std::string>& dos) {
    FUZZ_CHECK(dos.size() == host.size());
    std::set<std::string> given;
    for (const std::string& name : dos) {
        FUZZ_CHECK(name.size() <= 12 && names::valid_83(name));
        FUZZ_CHECK(name == upper(name));
        FUZZ_CHECK(given.insert(name).second);
    }
    std::map<std::string, std::string> smallest_twin; // upper-case name -> host name
    for (const std::string& name : host) {
        if (!names::valid_83(name)) continue;
        auto [at, added] = smallest_twin.emplace(upper(name), name);
        if (!added && name < at->second) at->second = name;
    }
    for (std::size_t i = 0; i < host.size(); ++i) {
        auto kept = smallest_twin.find(upper(host[i]));
        if (kept != smallest_twin.end() && kept->second == host[i])
            FUZZ_CHECK(dos[i] == kept->first);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> host = directory_of({reinterpret_cast<const char*>(data), size});
    std::vector<std::string> dos = names::assign(host);
    check_names(host, dos);
    std::vector<std::string> reversed(host.rbegin(), host.rend());
    std::vector<std::string> dos_reversed = names::assign(reversed);
    for (std::size_t i = 0; i < host.size(); ++i)
        FUZZ_CHECK(dos_reversed[host.size() - 1 - i] == dos[i]);
    return 0;
}
