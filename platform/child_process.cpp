/*
 * Starts a program with posix_spawnp so that its standard input and output share one end of a Unix
 * socket pair and its standard error goes to a pipe, then hands this process's ends to the
 * ChildProcess. The wait and end functions poll waitpid without blocking against a monotonic
 * clock, so a deadline holds even when signals interrupt the waits. Failures come back as error
 * numbers, never as exceptions.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace dolvanik::platform {
namespace {

// Frees what posix_spawn was handed on every way out.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

}  // namespace

int StartChildProcess(const std::vector<std::string>& arguments, bool ownProcessGroup,
                      ChildProcess& child) {
    // An empty program name gives EINVAL before any descriptor is made.
    if (arguments.empty() || arguments[0].empty()) return EINVAL;
    int pair[2];
    // Both ends are marked close-on-exec. The far end reaches the child only through the dup2
    // copies onto 0 and 1, and those copies do not carry the mark.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return errno;
    UniqueFd near(pair[0]);
    UniqueFd far(pair[1]);
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) return errno;
    UniqueFd errorsRead(errorPipe[0]);
    UniqueFd errorsWrite(errorPipe[1]);

    SpawnSetup setup;
    // The copies onto 0, 1 and 2 lose the close-on-exec mark; everything above 2 is closed.
    int code = posix_spawn_file_actions_adddup2(&setup.actions, far.Get(), STDIN_FILENO);
    if (code == 0)
        code = posix_spawn_file_actions_adddup2(&setup.actions, far.Get(), STDOUT_FILENO);
    if (code == 0)
        code = posix_spawn_file_actions_adddup2(&setup.actions, errorsWrite.Get(), STDERR_FILENO);
    if (code == 0) code = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    // The child starts with the signals as a new program expects them, whatever this one did.
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (ownProcessGroup) flags |= POSIX_SPAWN_SETPGROUP;
    if (code == 0) code = posix_spawnattr_setsigdefault(&setup.attributes, &all);
    if (code == 0) code = posix_spawnattr_setsigmask(&setup.attributes, &none);
    // A group of 0 makes the child's own pid its group id. It only takes effect when
    // POSIX_SPAWN_SETPGROUP is among the flags.
    if (code == 0) code = posix_spawnattr_setpgroup(&setup.attributes, 0);
    if (code == 0) code = posix_spawnattr_setflags(&setup.attributes, flags);
    if (code != 0) return code;

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp searches the PATH only for a name without "/", as a shell would.
    code = ::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    if (code != 0) return code;
    child.pid = pid;
    child.channel = std::move(near);
    child.errors = std::move(errorsRead);
    return 0;
}

bool WaitForChild(pid_t pid, int milliseconds, int& status) {
    timespec start;
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return true;
        if (done < 0 && errno != EINTR) {
            status = 0;
            // ECHILD and other errors other than EINTR count as ended, with a status of 0.
            return true;  // not a child of this process (any more): nothing to wait for
        }
        timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // For example, a start of 1.900 s and a now of 2.100 s give 1 * 1000 + (-800) = 200 ms.
        const long long elapsed =
            (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000LL;
        // With 0 milliseconds the child is checked once, and the call returns at once.
        if (elapsed >= milliseconds) return false;
        const timespec pause{0, 5 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

void EndChild(pid_t pid, int graceMilliseconds, int& status) {
    // A pid of 0 or below is never signalled, since kill would then reach a whole process group.
    if (pid <= 0) return;
    if (WaitForChild(pid, graceMilliseconds, status)) return;
    ::kill(pid, SIGTERM);
    if (WaitForChild(pid, 1000, status)) return;
    ::kill(pid, SIGKILL);
    // Blocking wait after SIGKILL, retried only when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace dolvanik::platform
