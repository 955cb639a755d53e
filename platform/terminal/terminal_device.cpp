#include "platform/terminal/terminal_device.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/exit_status.h"

namespace {

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
// Signals that end the process at once: the terminal is given back, then the
// signal takes its default course (a core dump, a report by the shell).
constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};
constexpr size_t FATAL_COUNT = std::size(FATAL_SIGNALS);
constexpr size_t SEQUENCE_CAPACITY = 1024;
constexpr size_t ALTERNATE_STACK_SIZE = 64 * 1024;  // room for a handler after a stack overflow

// A byte sequence that a signal handler can write: fixed storage, no allocation.
struct Sequence {
    char bytes[SEQUENCE_CAPACITY]{};
    size_t length = 0;
};

// What the signal handlers need to give the terminal back and take it again.
// Signal handlers are process-wide, so this is too; only the active device
// writes it, and the handlers read it with async-signal-safe calls only.
struct SignalContext {
    volatile sig_atomic_t active = 0;
    volatile sig_atomic_t givenBack = 1;  // the terminal is as the program found it
    volatile sig_atomic_t endingSignal = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t resumed = 0;
    int inputFd = -1;
    int outputFd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    termios saved{};
    termios raw{};
    Sequence setup;
    Sequence undo;
    struct sigaction previousEnding[3]{};
    struct sigaction previousFatal[FATAL_COUNT]{};
    struct sigaction previousWinch {};
    struct sigaction previousSuspend {};
    struct sigaction previousContinue {};
    std::terminate_handler previousTerminate = nullptr;
};

SignalContext context;
alignas(16) char alternateStack[ALTERNATE_STACK_SIZE];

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

// Async-signal-safe; does nothing when the terminal is given back already.
void giveBackTerminal() {
    if (!context.active || context.givenBack) return;
    context.givenBack = 1;
    writeAll(context.outputFd, context.undo.bytes, context.undo.length);
    tcsetattr(context.inputFd, TCSADRAIN, &context.saved);
}

// Async-signal-safe: raw mode and the set-up again, when the program is in
// the foreground (a background process that set the terminal would be stopped).
void takeTerminalAgain() {
    if (!context.active || !context.givenBack || tcgetpgrp(context.inputFd) != getpgrp()) return;
    tcsetattr(context.inputFd, TCSADRAIN, &context.raw);
    writeAll(context.outputFd, context.setup.bytes, context.setup.length);
    context.givenBack = 0;
}

void install(int signal, void (*handler)(int), struct sigaction* previous, int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;  // no SA_RESTART: a wait returns at once
    sigaction(signal, &action, previous);
}

void setDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

extern "C" void onEndingSignal(int signal) {
    if (context.endingSignal != 0) {
        // The program did not get round to ending: give the terminal back here.
        giveBackTerminal();
        _exit(exitStatusOfSignal(signal));
    }
    context.endingSignal = signal;
    wake();
}

extern "C" void onFatalSignal(int signal) {
    // The handler was reset to the default on entry (SA_RESETHAND), and the
    // signal is not blocked in it (SA_NODEFER): raising it again ends the process.
    giveBackTerminal();
    raise(signal);
}

extern "C" void onResize(int) {
    const int savedErrno = errno;
    context.resized = 1;
    wake();
    errno = savedErrno;
}

// The terminal taken again after a stop, and the program told to redraw.
void resume() {
    takeTerminalAgain();
    context.resumed = 1;
    wake();
}

// Ctrl+Z or a SIGTSTP from outside: the terminal goes back to the shell, the
// process stops, and it goes on here after SIGCONT (whose handler takes the
// terminal again).
extern "C" void onSuspend(int) {
    const int savedErrno = errno;
    giveBackTerminal();
    setDefault(SIGTSTP);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
    raise(SIGTSTP);
    install(SIGTSTP, onSuspend, nullptr);
    // The system does not stop a process group that no shell controls; then
    // no SIGCONT follows, and the session goes on here.
    resume();
    errno = savedErrno;
}

extern "C" void onContinue(int) {
    const int savedErrno = errno;
    resume();
    errno = savedErrno;
}

// An exception that nothing catches, or another end through std::terminate:
// the terminal first, then the usual report and abort.
[[noreturn]] void onTerminate() {
    giveBackTerminal();
    if (context.previousTerminate != nullptr) context.previousTerminate();
    std::abort();
}

// The signals whose handlers touch the terminal, blocked while the program
// writes to it, so that a sequence never breaks in the middle.
sigset_t terminalSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : ENDING_SIGNALS) sigaddset(&set, s);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    return set;
}

class SignalsBlocked {
public:
    SignalsBlocked() {
        const sigset_t block = terminalSignals();
        sigprocmask(SIG_BLOCK, &block, &old_);
    }
    ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t old_;
};

void store(Sequence& sequence, std::string_view bytes) {
    std::memcpy(sequence.bytes, bytes.data(), bytes.size());
    sequence.length = bytes.size();
}

void installHandlers() {
    for (size_t i = 0; i < 3; ++i) install(ENDING_SIGNALS[i], onEndingSignal, &context.previousEnding[i]);
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    for (size_t i = 0; i < FATAL_COUNT; ++i)
        install(FATAL_SIGNALS[i], onFatalSignal, &context.previousFatal[i], SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
    install(SIGWINCH, onResize, &context.previousWinch);
    install(SIGTSTP, onSuspend, &context.previousSuspend);
    install(SIGCONT, onContinue, &context.previousContinue);
    context.previousTerminate = std::set_terminate(onTerminate);
}

void removeHandlers() {
    for (size_t i = 0; i < 3; ++i) sigaction(ENDING_SIGNALS[i], &context.previousEnding[i], nullptr);
    for (size_t i = 0; i < FATAL_COUNT; ++i) sigaction(FATAL_SIGNALS[i], &context.previousFatal[i], nullptr);
    sigaction(SIGWINCH, &context.previousWinch, nullptr);
    sigaction(SIGTSTP, &context.previousSuspend, nullptr);
    sigaction(SIGCONT, &context.previousContinue, nullptr);
    std::set_terminate(context.previousTerminate);
}

void drainWakePipe() {
    char drain[64];
    while (::read(context.wakeRead, drain, sizeof drain) > 0) {
    }
}

// The terminal taken again, as after a resume, when the program has the
// foreground once more; false while it is still in the background.
bool takeBackInForeground() {
    const SignalsBlocked blocked;
    takeTerminalAgain();
    if (context.givenBack) return false;
    context.resumed = 1;
    return true;
}

}  // namespace

TerminalDevice::TerminalDevice(int inputFd, int outputFd) : inputFd_(inputFd), outputFd_(outputFd) {
    if (context.active) throw std::runtime_error("a terminal session is already active");
    if (!isatty(inputFd)) throw std::runtime_error("standard input is not a terminal");
}

TerminalDevice::~TerminalDevice() { restore(); }

void TerminalDevice::enter(std::string_view setup, std::string_view undo) {
    if (undo.size() > SEQUENCE_CAPACITY || setup.size() > SEQUENCE_CAPACITY)
        throw std::logic_error("terminal set-up or undo sequence too long");
    termios saved{};
    if (tcgetattr(inputFd_, &saved) != 0) throw std::runtime_error(std::string("cannot read terminal settings: ") + std::strerror(errno));
    int wakePipe[2];
    if (pipe(wakePipe) != 0) throw std::runtime_error("cannot create a pipe");
    for (int fd : wakePipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // Ctrl+C ends the session through SIGINT and Ctrl+Z suspends it through
    // SIGTSTP, both with the terminal given back; the quit character would
    // only dump core, so it is off.
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;

    const SignalsBlocked blocked;
    context.inputFd = inputFd_;
    context.outputFd = outputFd_;
    context.wakeRead = wakePipe[0];
    context.wakeWrite = wakePipe[1];
    context.saved = saved;
    context.raw = raw;
    store(context.setup, setup);
    store(context.undo, undo);
    context.endingSignal = 0;
    context.resized = 0;
    context.resumed = 0;
    context.givenBack = 0;
    context.active = 1;
    installHandlers();
    entered_ = true;
    if (tcsetattr(inputFd_, TCSAFLUSH, &raw) != 0) {
        restore();
        throw std::runtime_error(std::string("cannot set the terminal to raw mode: ") + std::strerror(errno));
    }
    writeAll(outputFd_, setup.data(), setup.size());
}

void TerminalDevice::addMode(std::string_view setup, std::string_view undo) {
    if (!entered_ || undo.size() + context.undo.length > SEQUENCE_CAPACITY ||
        setup.size() + context.setup.length > SEQUENCE_CAPACITY)
        return;
    // The handlers must not see a sequence half changed.
    const SignalsBlocked blocked;
    Sequence& u = context.undo;
    std::memmove(u.bytes + undo.size(), u.bytes, u.length);
    std::memcpy(u.bytes, undo.data(), undo.size());
    u.length += undo.size();
    std::memcpy(context.setup.bytes + context.setup.length, setup.data(), setup.size());
    context.setup.length += setup.size();
    writeAll(outputFd_, setup.data(), setup.size());
}

void TerminalDevice::restore() {
    if (!entered_) return;
    entered_ = false;
    {
        const SignalsBlocked blocked;
        giveBackTerminal();
        removeHandlers();
        context.active = 0;
    }
    close(context.wakeRead);
    close(context.wakeWrite);
    context.wakeRead = context.wakeWrite = -1;
}

void TerminalDevice::write(std::string_view bytes) const {
    const SignalsBlocked blocked;
    writeAll(outputFd_, bytes.data(), bytes.size());
}

std::string TerminalDevice::read(int timeoutMs) const {
    std::string bytes;
    // Sent on in the background, the program leaves the terminal alone: it
    // does not read it (that would stop the process), only watches for a
    // hang-up, and draws nothing. A shell's fg on a job that is running sends
    // no SIGCONT, so the foreground is looked for every so often.
    constexpr int FOREGROUND_CHECK_MS = 100;
    const bool background = context.givenBack;
    if (background && takeBackInForeground()) return bytes;  // the caller redraws first
    if (background) timeoutMs = timeoutMs < 0 ? FOREGROUND_CHECK_MS : std::min(timeoutMs, FOREGROUND_CHECK_MS);
    pollfd fds[2] = {{inputFd_, static_cast<short>(background ? 0 : POLLIN), 0}, {context.wakeRead, POLLIN, 0}};
    const int ready = poll(fds, 2, timeoutMs);
    if (ready <= 0) return bytes;
    if (fds[1].revents & POLLIN) drainWakePipe();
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
        if (ws.ws_col > 0) size.columns = std::min<int>(ws.ws_col, MAX_TERMINAL_CELLS);
        if (ws.ws_row > 0) size.rows = std::min<int>(ws.ws_row, MAX_TERMINAL_CELLS);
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

bool TerminalDevice::takeResume() {
    if (!context.resumed) return false;
    context.resumed = 0;
    return true;
}

bool TerminalDevice::holdsTerminal() const { return context.active && !context.givenBack; }

int TerminalDevice::endingSignal() const { return context.endingSignal; }
