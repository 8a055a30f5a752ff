// Running a program as a separate process and collecting what it wrote.
#pragma once

#include <functional>
#include <optional>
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

// Runs `work` in a forked copy of this process and gives back the text it returned, or nothing
// when it did not end within `seconds` (the copy is killed then). For work that would hang the
// test process if the code under test blocked: the test fails instead of waiting for ever.
std::optional<std::string> RunInChild(int seconds, const std::function<std::string()>& work);

// The argument list that runs `argv` as the unprivileged user "nobody" when this process is
// root (the tests then see what a user without rights sees); `argv` itself otherwise. Empty
// when this process is root and the tool for it (setpriv) is missing.
std::vector<std::string> AsUnprivilegedUser(const std::vector<std::string>& argv);

}  // namespace dolvanik::test
