// The DOS scenarios run a second time on sdl12-compat (tests/CMakeLists.txt):
// ROAMER_TEST_SDL12_COMPAT names the folder that holds its libSDL-1.2.so.0,
// put first on the library path that every DOSBox of the run inherits.
// Without the library there the whole run is skipped.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

class OnSdl12Compat : public ::testing::Environment {
  public:
    void SetUp() override {
        const char* folder = std::getenv("ROAMER_TEST_SDL12_COMPAT");
        if (!folder) return;
        if (!std::filesystem::exists(std::filesystem::path(folder) / "libSDL-1.2.so.0"))
            GTEST_SKIP() << "sdl12-compat is not installed in " << folder
                         << " (tools/deps installs libsdl1.2-compat)";
        const char* old = std::getenv("LD_LIBRARY_PATH");
        std::string path = std::string(folder) + (old && *old ? std::string(":") + old : "");
        ::setenv("LD_LIBRARY_PATH", path.c_str(), 1);
    }
};

const ::testing::Environment* const on_sdl12_compat =
    ::testing::AddGlobalTestEnvironment(new OnSdl12Compat);

} // namespace
