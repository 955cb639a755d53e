/*
 * Reads a process's state letter and parent from its /proc stat line, keeping the defaults when
 * that line cannot be read.
 */
#include "tests/support/process_state.h"

#include <fstream>
#include <sstream>
#include <string>

ProcessState processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The name in parentheses may hold blanks and parentheses itself.
    const size_t nameEnd = text.rfind(')');
    ProcessState result;
    if (nameEnd == std::string::npos) return result;
    // For "7 (a) b) S 1" this leaves " S 1": state S, parent 1.
    std::istringstream rest(text.substr(nameEnd + 1));
    rest >> result.state >> result.parent;
    return result;
}

bool processRunning(pid_t pid) {
    const char state = processState(pid).state;
    return state != '?' && state != 'Z';
}
