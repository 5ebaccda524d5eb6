// The file tests' fixture: temporary drives (C: mapped), small helpers for
// host files, and no critical-error handler left behind.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos_calls.h"
#include "platform/session/machine.h"
#include "tests/support/temp_drives.h"

namespace file_tests {

namespace fs = std::filesystem;

// Gives each test its own temporary drives through one TempDrives member, and lets it write and
// read host files directly, so that the effect of a DOS call can be checked without another DOS
// call. TearDown removes the critical-error handler; a derived fixture that overrides it must call
// this one as well.
class Drives : public ::testing::Test {
  protected:
    void TearDown() override { dos::harderr(nullptr); }

    fs::path map(char letter, bool removable = false, bool create = true) {
        return drives.map(letter, removable, create);
    }
    fs::path host(const std::string& name, char letter = 'C') const {
        return drives.host(letter) / name;
    }
    void put(const std::string& name, const std::string& bytes, char letter = 'C') {
        drives.file(letter, name, bytes);
    }
    std::string get(const std::string& name, char letter = 'C') const {
        // Binary mode keeps CR, LF and byte 26 as stored. A missing file reads as an empty string,
        // just like an empty one.
        std::ifstream in(host(name, letter), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path root() const { return drives.root(); }

    testsupport::TempDrives drives;
};

} // namespace file_tests
