// Drives that are not ready: readiness, the program's handler retrying and
// failing, the call that met the error failing, no re-entry into the
// handler, and the machine's own prompt when no handler is installed.
#include "platform/dos/critical.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/display/screen_shared.h"
#include "platform/dos_calls.h"
#include "platform/dos_values.h"
#include "platform/link/keyboard.h"
#include "platform/session/machine.h"
#include "platform/session/trace.h"
#include "tests/drive_fixture.h"
#include "tests/support/unprivileged.h"

namespace {

using Critical = file_tests::Drives;
constexpr int rdonly = dos_values::open_rdonly;
constexpr int creat = dos_values::open_creat;

// What the test handlers saw and will answer; plain data, as a handler
// gets no context.
struct HandlerScript {
    int calls = 0;
    int retries_before_fail = 0; // answers retry this many times, then fails
    int make_ready_on_call = 0;  // on this call, the drive comes back
    int last_ax = -1, last_errval = -1;
    int inner_result = 0; // what a DOS call inside the handler gave
};
HandlerScript script;
file_tests::fs::path floppy; // the host folder of the not-ready drive A:

int counting_handler(int errval, int ax, int, int) {
    ++script.calls;
    script.last_errval = errval;
    script.last_ax = ax;
    if (script.calls == script.make_ready_on_call) file_tests::fs::create_directories(floppy);
    if (script.calls <= script.retries_before_fail) return 1;
    dos::hardretn(-1);
}

int reentering_handler(int, int, int, int) {
    ++script.calls;
    // A critical error inside the handler fails that inner call at once.
    script.inner_result = dos::open("A:\\OTHER.TXT", rdonly);
    file_tests::fs::create_directories(floppy);
    return 1;
}

class NotReady : public Critical {
  protected:
    void SetUp() override {
        Critical::SetUp();
        screen::initialise(screen::shared()); // an empty type-ahead buffer
        script = HandlerScript{};
        floppy = map('A', true, false);
    }
};

TEST_F(Critical, ReadinessOfDrives) {
    map('A', true, false);
    file_tests::fs::path d = map('D');
    EXPECT_TRUE(critical::drive_ready(2));
    EXPECT_TRUE(critical::drive_ready(3));
    EXPECT_FALSE(critical::drive_ready(0)) << "removable drive whose folder is missing";
    EXPECT_FALSE(critical::drive_ready(1)) << "unmapped";
    EXPECT_FALSE(critical::drive_ready(-1));
    EXPECT_FALSE(critical::drive_ready(26));
    machine::state.not_ready[3] = true;
    EXPECT_FALSE(critical::drive_ready(3)) << "ejected";
    machine::state.not_ready[3] = false;
    file_tests::fs::remove(d);
    EXPECT_FALSE(critical::drive_ready(3)) << "folder gone";
}

TEST_F(Critical, UnreadableFolderIsNotReady) {
    file_tests::fs::path d = map('D');
    int ready = testsupport::as_unprivileged(root(), [&d] {
        if (::chmod(d.c_str(), 0) != 0) return 2;
        return critical::drive_ready(3) ? 1 : 0;
    });
    EXPECT_EQ(ready, 0);
    ::chmod(d.c_str(), 0700);
}

TEST_F(NotReady, HandlerRetryThenFailMakesTheCallFail) {
    script.retries_before_fail = 1;
    dos::harderr(counting_handler);
    EXPECT_EQ(dos::open("A:\\GAME.EXE", rdonly), -1);
    EXPECT_EQ(script.calls, 2) << "one retry, then the fail";
    EXPECT_EQ(script.last_errval, 2) << "DOS error 2: drive not ready";
    EXPECT_EQ(script.last_ax & 0xff, 0) << "AL names drive A:";
    EXPECT_EQ(script.last_ax & 0x8000, 0) << "a disk error, not a device";
}

TEST_F(NotReady, RetryAfterTheDriveIsBackSucceeds) {
    script.retries_before_fail = 5;
    script.make_ready_on_call = 2;
    dos::harderr(counting_handler);
    int handle = dos::open("A:\\NEW.TXT", creat);
    EXPECT_GE(handle, 0);
    EXPECT_EQ(script.calls, 2) << "readiness is checked again after each retry";
    dos::close(handle);
    EXPECT_TRUE(file_tests::fs::exists(floppy / "NEW.TXT"));
}

TEST_F(NotReady, EveryDriveCallFailsThroughTheHandler) {
    put("OPEN.TXT", "x");
    int handle = dos::open("C:\\OPEN.TXT", creat);
    ASSERT_GE(handle, 0);
    dos::harderr(counting_handler);
    machine::state.not_ready[2] = true; // ejected while the file is open
    char byte;
    EXPECT_EQ(dos::read(handle, &byte, 1), -1);
    EXPECT_EQ(dos::write(handle, "y", 1), -1);
    EXPECT_EQ(dos::chmod("C:\\OPEN.TXT", dos_values::perm_write), -1);
    EXPECT_EQ(dos::_chmod("C:\\OPEN.TXT", 0), -1);
    EXPECT_EQ(dos::unlink("C:\\OPEN.TXT"), -1);
    EXPECT_EQ(dos::rename("C:\\OPEN.TXT", "C:\\MOVED.TXT"), -1);
    EXPECT_EQ(script.calls, 6) << "one critical error per call";
    // Moving the file pointer touches no disk, so it raises no critical error.
    EXPECT_EQ(dos::lseek(handle, 1, SEEK_SET), 1);
    EXPECT_EQ(script.calls, 6);
    EXPECT_EQ(get("OPEN.TXT"), "x");
    machine::state.not_ready[2] = false;
    EXPECT_EQ(dos::lseek(handle, 0, SEEK_SET), 0);
    EXPECT_EQ(dos::read(handle, &byte, 1), 1) << "the handle works once the drive is back";
    dos::close(handle);
}

TEST_F(NotReady, HandlerIsNotReentered) {
    dos::harderr(reentering_handler);
    int handle = dos::open("A:\\NEW.TXT", creat);
    EXPECT_EQ(script.calls, 1);
    EXPECT_EQ(script.inner_result, -1) << "the inner call failed without a second handler";
    EXPECT_GE(handle, 0) << "the outer call retried and went on";
    dos::close(handle);
}

TEST_F(NotReady, HandlerIsNotCalledForAReadyDrive) {
    dos::harderr(counting_handler);
    EXPECT_NO_THROW(critical::ensure_ready(2));
    EXPECT_THROW(critical::ensure_ready(1), critical::HardFail) << "unmapped: no drive at all";
    EXPECT_EQ(script.calls, 0);
}

TEST_F(NotReady, CriticalErrorIsTraced) {
    // In a child process: the trace stays open for the rest of a process.
    std::string trace = (root() / "trace.log").string();
    EXPECT_EXIT(
        {
            machine::config.headless = true;
            machine::config.trace = trace;
            machine::trace_open("ROAMERC.EXE");
            dos::harderr(counting_handler); // fails at once
            std::_Exit(dos::open("A:\\GAME.EXE", rdonly) == -1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream in(trace);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "ROAMERC.EXE critical-error A");
}

// The machine's own prompt reads a, r or f from the type-ahead buffer.
void type(const std::string& keys) {
    for (char key : keys) keyboard::push(static_cast<unsigned char>(key));
}

TEST_F(NotReady, OwnPromptFailsOnF) {
    type("xF");
    testing::internal::CaptureStdout();
    EXPECT_THROW(critical::ensure_ready(0), critical::HardFail);
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("Not ready reading drive A"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Abort, Retry, Fail?"), std::string::npos) << shown;
}

TEST_F(NotReady, OwnPromptRetriesOnR) {
    // r while the drive is still missing checks again and asks again.
    type("rf");
    testing::internal::CaptureStdout();
    EXPECT_THROW(critical::ensure_ready(0), critical::HardFail);
    std::string shown = testing::internal::GetCapturedStdout();
    std::string prompt = "Abort, Retry, Fail?";
    std::size_t first = shown.find(prompt);
    ASSERT_NE(first, std::string::npos) << shown;
    EXPECT_NE(shown.find(prompt, first + 1), std::string::npos) << "asked twice: " << shown;
}

TEST_F(NotReady, OwnPromptIgnoresAnExtendedKeyWhoseScanLooksLikeALetter) {
    // Ctrl+F4 is (0, 97): 97 is 'a', which must not abort.
    keyboard::push(static_cast<machine::BiosKey>(97 << 8));
    type("f");
    testing::internal::CaptureStdout();
    EXPECT_THROW(critical::ensure_ready(0), critical::HardFail);
    testing::internal::GetCapturedStdout();
}

TEST_F(NotReady, OwnPromptAbortEndsTheProcess) {
    EXPECT_EXIT(
        {
            type("a");
            critical::ensure_ready(0);
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace
