#include "platform/start_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace dolvanik::platform {
namespace {

// Writes the error number for the starting process to read, and ends this one.
[[noreturn]] void Fail(int report, int code) {
    ssize_t written;
    do {
        written = ::write(report, &code, sizeof code);
    } while (written < 0 && errno == EINTR);
    ::_exit(127);
}

}  // namespace

int StartProgram(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return EINVAL;
    // Everything the new processes use is made before they exist: after a fork in a program with
    // threads only the simplest system calls are safe.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const long openMax = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
    // The program's start is told through a pipe that the start closes: an error number in it
    // says why the program could not start, nothing in it that it runs.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    // A process between this one and the program ends at once, so the program is no child of
    // this process and nothing here waits for it.
    const pid_t between = ::fork();
    if (between < 0) {
        const int code = errno;
        ::close(report[0]);
        ::close(report[1]);
        return code;
    }
    if (between == 0) {
        const pid_t program = ::fork();
        if (program < 0) Fail(report[1], errno);
        if (program == 0) {
            // The program gets standard input, output and error, none of this one's other files
            // (a log or a lock it held would stay held while it runs).
            if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
                for (long fd = 3; fd < openMax; ++fd)
                    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
            }
            ::execve(argv[0], argv.data(), environ);
            Fail(report[1], errno);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(between, &status, 0) < 0 && errno == EINTR) {
    }
    int code = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &code, sizeof code);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return got == static_cast<ssize_t>(sizeof code) ? code : 0;
}

}  // namespace dolvanik::platform
