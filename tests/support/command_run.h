#pragma once
// The real executable run through the shell in a directory, with what it
// writes on stdout and stderr and its exit status.
#include <sys/wait.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/shell_command.h"

struct CommandRun {
    int status;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs `quandometrix ARGS` (ARGS as a shell would split them) with `directory`
// as its working directory and no standard input; its stderr goes to a file
// of its own under /tmp, so the directory holds only what the program writes.
inline CommandRun runProgramIn(const std::string& directory, const std::string& args) {
    char errName[] = "/tmp/quandometrix-stderr-XXXXXX";
    const int errFd = mkstemp(errName);
    if (errFd < 0) return {-1, "", "cannot create a file in /tmp"};
    close(errFd);
    const std::string errPath = errName;
    const std::string command =
        "cd '" + directory + "' && " + QUANDOMETRIX_BINARY + " " + args + " </dev/null 2>'" + errPath + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int raw = pclose(pipe);
    CommandRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out, fileContents(errPath)};
    std::remove(errPath.c_str());
    return run;
}
