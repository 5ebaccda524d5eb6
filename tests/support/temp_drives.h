// A machine of temporary drives for unit tests: machine::config maps C: (and
// whatever a test adds) to fresh host folders, machine::state starts afresh
// on C:\, and the directory name cache is emptied. Everything is removed and
// reset again when the fixture goes.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TempDrives {
  public:
    TempDrives();  // C: mapped to root()/c
    ~TempDrives(); // removes root() and resets config, state and the cache
    TempDrives(const TempDrives&) = delete;
    TempDrives& operator=(const TempDrives&) = delete;

    // Maps a drive to root()/<lower-case letter>, made unless !create.
    std::filesystem::path map(char letter, bool removable = false, bool create = true);
    // The host folder of a drive letter (mapped or not): root()/<letter>.
    std::filesystem::path host(char letter) const;
    std::filesystem::path root() const { return root_; }

    // A host file under drive's folder (parents made); returns its path.
    std::filesystem::path file(char letter, const std::string& relative,
                               const std::string& bytes = "");
    // A host directory under drive's folder (parents made).
    std::filesystem::path dir(char letter, const std::string& relative);

  private:
    std::filesystem::path root_;
};

} // namespace testsupport
