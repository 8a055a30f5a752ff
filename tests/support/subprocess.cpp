/*
 * Starts child processes and collects what they write through pipes opened with O_CLOEXEC.
 * RunProcess builds a merged environment, points the child's standard streams at /dev/null and the
 * pipes, and drains both pipes with poll until each reaches end of file. Only then does it reap
 * the child and decode its status. RunInChild forks a copy that runs a function and sends the
 * returned text back, reading until end of file or a deadline; the copy is killed when the
 * deadline passes. AsUnprivilegedUser only builds an argument list and starts nothing.
 */
#include "tests/support/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace dolvanik::test {

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& setEnv) {
    std::map<std::string, std::string> env;
    // Keyed by the text before the first '=', so a setEnv entry replaces the inherited one of the
    // same name, and the list comes out sorted by name. An entry with no '=' is keyed by its whole
    // text.
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        env[entry.substr(0, entry.find('='))] = entry;
    }
    for (const std::string& entry : setEnv) env[entry.substr(0, entry.find('='))] = entry;
    std::vector<std::string> envList;
    for (auto& [name, entry] : env) envList.push_back(entry);

    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        // The descriptors that dup2 makes as 0, 1 and 2 lack O_CLOEXEC and survive execve, while
        // the original pipe ends close at exec.
        int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        // execve does no PATH search, so argv[0] must be a path. If execve fails, _exit(127) ends
        // the child without running the parent's copy of the test runner, and the test sees exit
        // code 127.
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : envList) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // The parent closed its write ends just before this. Without that, read would never return 0
    // and this loop would never end.
    ProcessResult result;
    struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (::poll(fds, 2, -1) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A closed entry has fd -1, which poll ignores. A hang-up also sets revents, and the
            // read that follows returns 0 and closes that pipe.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            // Both end of file and a read error close the pipe and lower `open`.
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // When the status is neither an exit nor a signal, exitCode stays -1 and signal stays 0.
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

std::optional<std::string> RunInChild(int seconds, const std::function<std::string()>& work) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string text;
        try {
            text = work();
        } catch (...) {
            ::_exit(1);  // never back into the test runner of the parent's copy
        }
        // Partial writes are continued until the whole text is out or a write returns 0 or less.
        size_t written = 0;
        while (written < text.size()) {
            ssize_t n = ::write(pipeFds[1], text.data() + written, text.size() - written);
            if (n <= 0) break;
            written += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    // A steady clock is used, so a change of the wall clock cannot move the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string text;
    bool ended = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The time left is recomputed each round: with seconds = 5 and 1200 ms already used, poll
        // waits at most 3800 ms.
        if (left.count() <= 0) break;
        struct pollfd fd = {pipeFds[0], POLLIN, 0};
        // A timeout or failed poll loops back to the deadline check, and a read error below does
        // the same.
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[65536];
        ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            ended = true;
            break;
        }
    }
    ::close(pipeFds[0]);
    // The child is killed only on timeout; waitpid then reaps it in every case, so no zombie
    // remains.
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Returns nothing on a timeout, on a nonzero exit (a thrown exception gives 1) or on death by
    // a signal.
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

std::vector<std::string> AsUnprivilegedUser(const std::vector<std::string>& argv) {
    if (::geteuid() != 0) return argv;
    const char* setpriv = "/usr/bin/setpriv";
    // An empty list tells the caller to skip, since the command cannot be run as another user.
    if (::access(setpriv, X_OK) != 0) return {};
    // The "--" makes setpriv take everything after it as the command, even when it starts with a
    // dash.
    std::vector<std::string> wrapped = {setpriv, "--reuid=nobody", "--regid=nogroup",
                                        "--clear-groups", "--"};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

}  // namespace dolvanik::test
