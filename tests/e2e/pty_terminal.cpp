/*
 * Runs the program in a child process on a pseudo-terminal and plays the terminal's part from the
 * master side. Output is collected only inside the reading and waiting calls, which all go through
 * readSome; it appends to output_ and sends the prepared answers. A test therefore has to call one
 * of them after typing before it looks at the output.
 */
#include "tests/e2e/pty_terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

PtyTerminal::PtyTerminal(const std::vector<std::string>& options, std::string answers, bool tellsPixels)
    : answers_(std::move(answers)) {
    // With tellsPixels the size is 480 by 325 pixels; zeros mean the size in pixels is unknown.
    winsize size{25, 80, static_cast<unsigned short>(tellsPixels ? 80 * CELL_WIDTH : 0),
                 static_cast<unsigned short>(tellsPixels ? 25 * CELL_HEIGHT : 0)};
    // The arguments are made before the fork: the child only calls exec.
    std::vector<char*> argv{const_cast<char*>(QUANDOMETRIX_BINARY)};
    for (const std::string& option : options) argv.push_back(const_cast<char*>(option.c_str()));
    argv.push_back(nullptr);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
        setenv("TERM", "xterm-256color", 1);
        unsetenv("TMUX");
        unsetenv("STY");
        execv(QUANDOMETRIX_BINARY, argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
}

PtyTerminal::~PtyTerminal() {
    // Once waitForExit has reaped the child, its pid may belong to another process, so it must not
    // be signalled.
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

void PtyTerminal::type(const std::string& keys) { [[maybe_unused]] const ssize_t n = write(master_, keys.data(), keys.size()); }

bool PtyTerminal::readUntil(const std::string& text, size_t from) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // A quiet spell is no end: a loaded machine can hold the program back for
    // longer than one poll, so only the deadline or the program's end stops it.
    while (output_.find(text, from) == std::string::npos) {
        if (Clock::now() > deadline || closed_) return false;
        readSome(100);
    }
    return true;
}

void PtyTerminal::readUntilQuiet() {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // Ends after 400 ms of silence or when the terminal closes.
    while (Clock::now() < deadline && readSome(400)) {
    }
}

void PtyTerminal::resize(int columns) {
    winsize size{25, static_cast<unsigned short>(columns), static_cast<unsigned short>(columns * CELL_WIDTH), 25 * CELL_HEIGHT};
    ioctl(master_, TIOCSWINSZ, &size);
}

int PtyTerminal::waitForExit() {
    int status = -1;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        // Reading while waiting keeps the program from blocking on a full terminal buffer.
        readSome(50);
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            // Output written just before the exit can still be waiting in the terminal.
            while (readSome(50)) {
            }
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    return -1;
}

bool PtyTerminal::readSome(int timeoutMs) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return false;
    char buffer[65536];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    // On Linux the read fails with EIO once the slave side is closed.
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    output_.append(buffer, static_cast<size_t>(n));
    // Searching all the output finds a query split between two reads.
    if (!answered_ && !answers_.empty() && output_.find("\x1b[c") != std::string::npos) {
        answered_ = true;
        type(answers_);
    }
    return true;
}
