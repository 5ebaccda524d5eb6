// Writes that fail on purpose: a file size limit that makes every write past
// an offset fail, and the immutable flag that refuses every change of a file.
// No host header here: the tests that use it also include the DOS names.
#pragma once

#include <filesystem>

namespace write_faults {

// While it lives, a write that would reach past limit bytes of any file
// fails (EFBIG) instead of raising SIGXFSZ. Inherited by children.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(unsigned long long limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    unsigned long long old_soft_limit_ = 0;
    void (*old_action_)(int) = nullptr;
};

// Sets or clears a file's immutable flag; false where the file system or
// the process's privileges do not allow it.
bool set_immutable(const std::filesystem::path& path, bool on);

// The immutable flag for as long as it lives (cleared again, so the test's
// folder can be removed); held() tells whether the host allowed it.
class Immutable {
  public:
    explicit Immutable(std::filesystem::path path)
        : path_(std::move(path)), held_(set_immutable(path_, true)) {}
    ~Immutable() {
        if (held_) set_immutable(path_, false);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool held() const { return held_; }

  private:
    std::filesystem::path path_;
    bool held_;
};

} // namespace write_faults
