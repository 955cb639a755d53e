#pragma once
#include <sys/types.h>

// A process as /proc shows it: its parent and its state letter (R, S, T, Z
// and so on); parent 0 and state '?' when there is no such process.
struct ProcessState {
    pid_t parent = 0;
    char state = '?';
};
ProcessState processState(pid_t pid);

// The process exists and has not ended as a zombie that its parent, whatever
// init the machine has, has yet to reap.
bool processRunning(pid_t pid);
