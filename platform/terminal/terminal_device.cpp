#include "platform/terminal/terminal_device.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t UNDO_CAPACITY = 1024;

// What the signal handlers need to give the terminal back. Signal handlers are
// process-wide, so this is too; only the active device writes it, and the
// handlers read it with async-signal-safe calls only.
struct SignalContext {
    volatile sig_atomic_t active = 0;
    volatile sig_atomic_t endingSignal = 0;
    volatile sig_atomic_t resized = 0;
    int inputFd = -1;
    int outputFd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    termios saved{};
    char undo[UNDO_CAPACITY]{};
    size_t undoLength = 0;
    struct sigaction previous[3]{};
    struct sigaction previousWinch {};
};

SignalContext context;

void writeAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
}

void wake() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(context.wakeWrite, &byte, 1);
}

void giveBackTerminal() {
    writeAll(context.outputFd, context.undo, context.undoLength);
    tcsetattr(context.inputFd, TCSADRAIN, &context.saved);
}

extern "C" void onEndingSignal(int signal) {
    if (context.endingSignal != 0) {
        // The program did not get round to ending: give the terminal back here.
        giveBackTerminal();
        _exit(128 + signal);
    }
    context.endingSignal = signal;
    wake();
}

extern "C" void onResize(int) {
    context.resized = 1;
    wake();
}

void install(int signal, void (*handler)(int), struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait returns at once
    sigaction(signal, &action, previous);
}

}  // namespace

TerminalDevice::TerminalDevice(int inputFd, int outputFd) : inputFd_(inputFd), outputFd_(outputFd) {
    if (context.active) throw std::runtime_error("a terminal session is already active");
    if (!isatty(inputFd)) throw std::runtime_error("standard input is not a terminal");
}

TerminalDevice::~TerminalDevice() { restore(); }

void TerminalDevice::enter(std::string_view setup, std::string_view undo) {
    if (undo.size() > UNDO_CAPACITY) throw std::logic_error("terminal undo sequence too long");
    termios saved{};
    if (tcgetattr(inputFd_, &saved) != 0) throw std::runtime_error(std::string("cannot read terminal settings: ") + std::strerror(errno));
    int wakePipe[2];
    if (pipe(wakePipe) != 0) throw std::runtime_error("cannot create a pipe");
    for (int fd : wakePipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    context.inputFd = inputFd_;
    context.outputFd = outputFd_;
    context.wakeRead = wakePipe[0];
    context.wakeWrite = wakePipe[1];
    context.saved = saved;
    std::memcpy(context.undo, undo.data(), undo.size());
    context.undoLength = undo.size();
    context.endingSignal = 0;
    context.resized = 0;
    context.active = 1;
    for (size_t i = 0; i < 3; ++i) install(ENDING_SIGNALS[i], onEndingSignal, &context.previous[i]);
    install(SIGWINCH, onResize, &context.previousWinch);

    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // Ctrl+C still ends the session through SIGINT; suspending or quitting
    // would leave the terminal raw.
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    entered_ = true;
    if (tcsetattr(inputFd_, TCSAFLUSH, &raw) != 0) {
        restore();
        throw std::runtime_error(std::string("cannot set the terminal to raw mode: ") + std::strerror(errno));
    }
    write(setup);
}

void TerminalDevice::prependUndo(std::string_view undo) {
    if (!entered_ || undo.size() + context.undoLength > UNDO_CAPACITY) return;
    // Block the ending signals while the sequence changes under the handler.
    sigset_t block, old;
    sigemptyset(&block);
    for (int s : ENDING_SIGNALS) sigaddset(&block, s);
    sigprocmask(SIG_BLOCK, &block, &old);
    std::memmove(context.undo + undo.size(), context.undo, context.undoLength);
    std::memcpy(context.undo, undo.data(), undo.size());
    context.undoLength += undo.size();
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void TerminalDevice::restore() {
    if (!entered_) return;
    entered_ = false;
    giveBackTerminal();
    for (size_t i = 0; i < 3; ++i) sigaction(ENDING_SIGNALS[i], &context.previous[i], nullptr);
    sigaction(SIGWINCH, &context.previousWinch, nullptr);
    close(context.wakeRead);
    close(context.wakeWrite);
    context.wakeRead = context.wakeWrite = -1;
    context.active = 0;
}

void TerminalDevice::write(std::string_view bytes) const { writeAll(outputFd_, bytes.data(), bytes.size()); }

std::string TerminalDevice::read(int timeoutMs) const {
    std::string bytes;
    pollfd fds[2] = {{inputFd_, POLLIN, 0}, {context.wakeRead, POLLIN, 0}};
    const int ready = poll(fds, 2, timeoutMs);
    if (ready <= 0) return bytes;
    if (fds[1].revents & POLLIN) {
        char drain[64];
        while (::read(context.wakeRead, drain, sizeof drain) > 0) {
        }
    }
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        if (context.endingSignal == 0) context.endingSignal = SIGHUP;
        return bytes;
    }
    if (fds[0].revents & POLLIN) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(inputFd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            bytes.append(buffer, static_cast<size_t>(n));
            if (static_cast<size_t>(n) < sizeof buffer) break;
        }
    }
    return bytes;
}

TerminalSize TerminalDevice::size() const {
    winsize ws{};
    TerminalSize size;
    if (ioctl(outputFd_, TIOCGWINSZ, &ws) == 0 || ioctl(inputFd_, TIOCGWINSZ, &ws) == 0) {
        if (ws.ws_col > 0) size.columns = ws.ws_col;
        if (ws.ws_row > 0) size.rows = ws.ws_row;
        size.pixelWidth = ws.ws_xpixel;
        size.pixelHeight = ws.ws_ypixel;
    }
    return size;
}

bool TerminalDevice::takeResize() {
    if (!context.resized) return false;
    context.resized = 0;
    return true;
}

int TerminalDevice::endingSignal() const { return context.endingSignal; }
