#pragma once
// The exit statuses of the process, whichever command it runs.

// The session ended through Quit or at the end of its key script; the report's design traced.
constexpr int EXIT_OK = 0;
// The display accepts no graphics mode.
constexpr int EXIT_NO_GRAPHICS_MODE = 1;
// A bad command line, or an input that cannot be used: a key script, a design file, no terminal.
constexpr int EXIT_USAGE = 2;
// A fatal run-time error, or a failure that no command handles (out of memory).
constexpr int EXIT_FATAL = 3;
// A session's output that could not be written: the standard output, a snapshot.
constexpr int EXIT_OUTPUT_ERROR = 4;
// The report could not be written: its standard output, or a file it was asked for; none of its files is left.
constexpr int EXIT_REPORT_NOT_WRITTEN = 2;
// The report's design did not trace; the report is written all the same.
constexpr int EXIT_TRACE_FAILED = 4;

// A session ended by a signal.
constexpr int exitStatusOfSignal(int signal) { return 128 + signal; }
