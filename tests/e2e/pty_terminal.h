#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

// The program on the slave side of a pseudo-terminal of 80x25 cells of 6x13
// pixels (or of a size in pixels it does not tell), with TERM=xterm-256color
// and outside tmux and screen. The first query for the device attributes is
// answered with `answers`, as a terminal replies to what the program asks.
class PtyTerminal {
public:
    static constexpr int CELL_WIDTH = 6;
    static constexpr int CELL_HEIGHT = 13;

    explicit PtyTerminal(const std::vector<std::string>& options, std::string answers = "", bool tellsPixels = true);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    bool started() const { return pid_ > 0; }
    void type(const std::string& keys);
    // Reads output until `text` appears after `from`, the program closes the
    // terminal, or ten seconds pass.
    bool readUntil(const std::string& text, size_t from = 0);
    // Reads output until the program has written nothing for a while.
    void readUntilQuiet();
    void resize(int columns);
    // The exit status once the program has ended and all it wrote is read;
    // -1 when it was still running after ten seconds (it is then killed).
    int waitForExit();
    const std::string& output() const { return output_; }

private:
    // One read of what is there within timeoutMs; answers the query when it
    // passes and notes when the program has closed its side.
    bool readSome(int timeoutMs);

    int master_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    bool answered_ = false;
    bool closed_ = false;
    std::string answers_;
    std::string output_;
};
