#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>

// Runs a command line with /bin/sh and waits for it; returns its wait status.
inline int shell(const std::string& command) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// The text quoted for the shell as one word.
inline std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
