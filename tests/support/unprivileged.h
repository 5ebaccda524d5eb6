// For tests of what an ordinary user meets (an unreadable folder): root
// reads everything, so under root the test's body runs as nobody.
#pragma once

#include <filesystem>
#include <functional>

namespace testsupport {

// Runs body and returns its result (0 to 255). Under root it runs in a
// child process as the user nobody, after the folder owned has been given
// to nobody; otherwise here. -1 when the child could not drop to nobody or
// did not end normally.
int as_unprivileged(const std::filesystem::path& owned, const std::function<int()>& body);

} // namespace testsupport
