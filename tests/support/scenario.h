// A machine of its own for one scenario test: temporary drives, a machine
// file, a key script, and the real binaries run headless on it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scenario {

// A snap PNG read back: colour numbers as shown, and the palette.
struct Snap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;   // width * height colour numbers
    std::vector<std::uint32_t> palette; // 0xRRGGBB per entry
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
Snap read_snap(const std::filesystem::path& png);

struct Result {
    int exit_code = -1; // or 128 + signal
    std::string out, err;
};

// Sets an environment variable for the test's children, and puts it back.
class EnvironmentVariable {
  public:
    EnvironmentVariable(const char* name, const std::string& value);
    ~EnvironmentVariable();
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

class Machine {
  public:
    // A fresh temporary root with drive C: mapped (folder root/c).
    Machine();
    ~Machine(); // removes the root
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Maps a drive to root/<letter> (created unless removable and absent).
    std::filesystem::path map_drive(char letter, bool removable = false, bool create = true);
    std::filesystem::path drive(char letter) const; // root/<letter>
    std::filesystem::path root() const { return root_; }

    // Lines added to the machine file's sections (for example
    // section "machine", line "memory = 268999").
    void set(const std::string& section, const std::string& line);
    // The key script; written to root/script.keys.
    void keys(const std::string& script);
    // Copies ROAMERC.EXE, EGAVGA.BGI and COMMAND.COM of the build into
    // the DOS directory dos_dir on drive C: (for example "ROAMER").
    void install_programs(const std::string& dos_dir = "ROAMER");
    // Writes a host file (parents made), optionally executable.
    std::filesystem::path write(const std::filesystem::path& host_path, const std::string& bytes,
                                bool executable = false);

    // Runs a program of the build's ROAMER directory ("ROAMERC.EXE",
    // "COMMAND.COM", "GFXCHECK.EXE") or a host path, headless, with its
    // working directory set to host_cwd (default: drive C:'s root), a new
    // session, ROAMER_MACHINE pointing at this machine's file.
    Result run(const std::string& program, const std::vector<std::string>& args = {},
               const std::filesystem::path& host_cwd = {});
    // The same run, with every process it started killed by SIGKILL after
    // the time given unless it ended before (exit code 128 + 9 then).
    Result run_killed_after(std::chrono::milliseconds after, const std::string& program,
                            const std::vector<std::string>& args = {},
                            const std::filesystem::path& host_cwd = {});

    // The same run, killed so once ready() holds (looked at every 20 ms);
    // a run that neither ends nor gets ready within a minute is a failure.
    Result run_killed_once(const std::function<bool()>& ready, const std::string& program,
                           const std::vector<std::string>& args = {},
                           const std::filesystem::path& host_cwd = {});

    // The live processes of this machine's runs: every one of them, DOSBox
    // and its children included, has the machine file in its environment.
    std::vector<pid_t> processes() const;

    Snap snap(const std::string& name) const; // root/snaps/<name>
    std::string trace() const;                // the trace file's text
    static std::string read(const std::filesystem::path& host_path);

  private:
    void write_machine_file() const;
    Result run_until(std::chrono::milliseconds limit, bool limit_is_a_hang,
                     const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& host_cwd, const std::function<bool()>& stop = {});
    std::filesystem::path root_;
    std::vector<std::string> drive_lines_;
    std::vector<std::pair<std::string, std::string>> extra_;
};

} // namespace scenario
