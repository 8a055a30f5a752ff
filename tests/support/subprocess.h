// Running a program as a separate process and collecting what it wrote.
#pragma once

#include <string>
#include <vector>

namespace dolvanik::test {

struct ProcessResult {
    int exitCode = -1;  // the exit status, or -1 when a signal ended the process
    int signal = 0;     // the signal that ended it, 0 when it exited
    std::string out;    // standard output
    std::string err;    // standard error
};

// Runs `argv` (argv[0] is the program path) with the environment of this process, changed by
// `setEnv` ("NAME=value" entries) and with standard input from /dev/null. Waits for its end.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& setEnv = {});

// The argument list that runs `argv` as the unprivileged user "nobody" when this process is
// root (the tests then see what a user without rights sees); `argv` itself otherwise. Empty
// when this process is root and the tool for it (setpriv) is missing.
std::vector<std::string> AsUnprivilegedUser(const std::vector<std::string>& argv);

}  // namespace dolvanik::test
