#include "platform/session/guest_group.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/base/host_io.h"

namespace machine {

namespace {

constexpr const char* record_name = "dosbox.group";

std::string record_path(const std::string& session_dir) {
    return session_dir + "/" + record_name;
}

} // namespace

unsigned long long process_start_time(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold blanks and parentheses: fields count from the last ')'.
    std::size_t name_end = text.rfind(')');
    if (name_end == std::string::npos) return 0;
    std::istringstream fields(text.substr(name_end + 1));
    std::string field;
    // After the name: state is field 3, the start time field 22.
    for (int number = 3; number < 22 && fields >> field; ++number) {
    }
    unsigned long long start = 0;
    fields >> start;
    return start;
}

void note_guest_group(const std::string& session_dir, pid_t group) {
    if (session_dir.empty()) return;
    std::string path = record_path(session_dir);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    host_io::write_fully(fd, std::to_string(group) + " " +
                                 std::to_string(process_start_time(group)) + "\n");
    ::close(fd);
}

void forget_guest_group(const std::string& session_dir) {
    if (!session_dir.empty()) ::unlink(record_path(session_dir).c_str());
}

void end_guest_group(const std::string& session_dir) {
    if (session_dir.empty()) return;
    std::ifstream in(record_path(session_dir));
    long long group = 0;
    unsigned long long started = 0;
    if (in >> group >> started && group > 1 && started != 0 &&
        process_start_time(static_cast<pid_t>(group)) == started)
        ::kill(static_cast<pid_t>(-group), SIGKILL);
    forget_guest_group(session_dir);
}

} // namespace machine
