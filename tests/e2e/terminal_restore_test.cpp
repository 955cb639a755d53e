// Ends that no command sees coming: an exception nothing catches, a call of
// std::terminate, abort. The terminal back end runs on a pseudo-terminal in a
// child process; the terminal must be given back (settings, alternate screen,
// cursor, auto-wrap, paste mode) before the report of the end is printed.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <new>
#include <ostream>
#include <string>

#include "platform/pc_display.h"
#include "platform/terminal/terminal_backend.h"

namespace {

struct SuddenEnd {
    const char* what;
    void (*end)();
    const char* report;  // what the standard library prints after the terminal is given back; nullptr for none
};
void PrintTo(const SuddenEnd& c, std::ostream* os) { *os << c.what; }


// Out of memory where nothing catches it (the test framework would catch it
// in the test's own body).
void throwBadAlloc() noexcept {
    struct Allocation {
        [[noreturn]] static void fail() { throw std::bad_alloc(); }
    };
    Allocation::fail();
}

class SuddenEnds : public testing::TestWithParam<SuddenEnd> {};

TEST_P(SuddenEnds, GiveTheTerminalBackBeforeTheReport) {
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        char go;
        if (read(STDIN_FILENO, &go, 1) != 1) _exit(90);  // the parent has the settings to compare with
        PcDisplay display;
        TerminalOptions options;
        options.graphics = GraphicsProtocol::Mosaic;
        TerminalBackend backEnd(display, options);
        (void)backEnd.pollKey();  // the first frame
        GetParam().end();
        _exit(91);
    }
    // The slave stays open here, so its settings outlive the child.
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    ASSERT_EQ(write(master, "\n", 1), 1);

    // Everything the child writes, until it has ended and written nothing more.
    std::string output;
    int status = 0;
    bool ended = false;
    for (int quiet = 0; quiet < 50;) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 200) > 0) {
            char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) output.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (!ended) ended = waitpid(pid, &status, WNOHANG) == pid;
        if (ended) break;
        ++quiet;
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    close(slave);
    close(master);

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << GetParam().what;
    const size_t entered = output.find("\x1b[?1049h");
    const size_t left = output.find("\x1b[?1049l");
    ASSERT_NE(entered, std::string::npos) << GetParam().what;
    ASSERT_NE(left, std::string::npos) << GetParam().what << ": the alternate screen was not left";
    EXPECT_LT(entered, left);
    EXPECT_NE(output.find("\x1b[?2004l", entered), std::string::npos) << "bracketed paste left on";
    EXPECT_NE(output.find("\x1b[?25h", entered), std::string::npos) << "cursor left hidden";
    EXPECT_NE(output.find("\x1b[?7h", entered), std::string::npos) << "auto-wrap left off";
    if (GetParam().report != nullptr) {
        const size_t report = output.find(GetParam().report);
        ASSERT_NE(report, std::string::npos) << GetParam().what << ": " << output;
        EXPECT_LT(left, report) << "the report came before the terminal was given back";
    }
    EXPECT_EQ(before.c_lflag, after.c_lflag);
    EXPECT_EQ(before.c_iflag, after.c_iflag);
    EXPECT_EQ(before.c_oflag, after.c_oflag);
    EXPECT_EQ(std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SuddenEnds,
    testing::Values(SuddenEnd{"UncaughtBadAlloc", throwBadAlloc, "std::bad_alloc"},
                    SuddenEnd{"Terminate", [] { std::terminate(); }, "terminate called without an active exception"},
                    SuddenEnd{"Abort", [] { std::abort(); }, nullptr}),
    [](const auto& param) { return std::string(param.param.what); });

}  // namespace
