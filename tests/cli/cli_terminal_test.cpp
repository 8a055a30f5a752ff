// The terminal front end on a terminal: the progress line, and Ctrl-C as the Escape key.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

#include "cli_fixture.h"

extern char** environ;

namespace dolvanik::test {
namespace {

struct TerminalRun {
    int exitCode = -1;
    int signal = 0;
    std::string terminal;  // what the program wrote to the terminal (its standard error)
    std::string out;       // standard output, a pipe
};

// Runs dolvanik-cli with a new terminal as its controlling terminal, standard input and
// standard error, and standard output too when `outputOnTerminal` is set. `onOutput` sees each
// piece the terminal shows and may type into it.
TerminalRun RunOnTerminal(const CliTrees& trees, const std::vector<std::string>& args,
                          const std::function<void(int master, const std::string&)>& onOutput,
                          bool outputOnTerminal = false) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ADD_FAILURE() << "no terminal: " << std::strerror(errno);
        return {};
    }
    const std::string slaveName = ::ptsname(master);
    int outPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return {};

    std::vector<std::string> argv = {DOLVANIK_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        env[entry.substr(0, entry.find('='))] = entry;
    }
    for (const std::string& entry : trees.Environment()) {
        env[entry.substr(0, entry.find('='))] = entry;
    }
    std::vector<std::string> envList;
    for (auto& [name, entry] : env) envList.push_back(entry);

    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        int slave = ::open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
        ::dup2(slave, 0);
        ::dup2(outputOnTerminal ? slave : outPipe[1], 1);
        ::dup2(slave, 2);
        std::vector<char*> a;
        for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        std::vector<char*> e;
        for (const std::string& s : envList) e.push_back(const_cast<char*>(s.c_str()));
        e.push_back(nullptr);
        ::execve(a[0], a.data(), e.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    TerminalRun run;
    struct pollfd fds[2] = {{master, POLLIN, 0}, {outPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, 20000) <= 0) break;  // a hung program fails the test, not the suite
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                if (i == 0) {
                    run.terminal.append(buffer, n);
                    if (onOutput) onOutput(master, run.terminal);
                } else {
                    run.out.append(buffer, n);
                }
            } else {
                // The terminal reports EIO once the program has closed it.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    ::close(outPipe[0]);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

TEST(CliTerminal, ProgressLineAndSummary) {
    CliTrees trees;
    trees.PutBoth("a.txt", "alpha");
    trees.Put(1, "b.txt", "beta");
    const TerminalRun shown = RunOnTerminal(trees, {trees.Dir1(), trees.Dir2()}, nullptr);
    EXPECT_EQ(shown.exitCode, 1) << shown.terminal;
    EXPECT_EQ(shown.out, "1\tb.txt\n");
    EXPECT_NE(shown.terminal.find("\rLese Verzeichnis 1 ein ..."), std::string::npos)
        << shown.terminal;
    EXPECT_NE(shown.terminal.find("Datei ist nur im Quellverzeichnis (Verzeichnis 1)"),
              std::string::npos)
        << shown.terminal;

    const TerminalRun quiet =
        RunOnTerminal(trees, {"--quiet", trees.Dir1(), trees.Dir2()}, nullptr);
    EXPECT_EQ(quiet.exitCode, 1);
    EXPECT_EQ(quiet.terminal.find("Lese Verzeichnis"), std::string::npos) << quiet.terminal;
    EXPECT_NE(quiet.terminal.find("Dateien sind ungleich"), std::string::npos) << quiet.terminal;
}

// On a terminal, standard output shows the control characters of names escaped, in every form
// of its lines; the program's own line ends stay.
TEST(CliTerminal, NamesOnStandardOutputShownEscaped) {
    CliTrees trees;
    trees.Put(1, "evil\x1b[2J\rname\xc2\x9b", "1");
    const std::string shown = "evil\\x1b[2J\\x0dname\\xc2\\x9b";
    const struct {
        const char* label;
        std::vector<std::string> options;
        std::string line;
    } cases[] = {
        {"records", {}, "1\t" + shown + "\r\n"},
        {"json", {"--json"}, "\"name\":\"evil\\u001b[2J\\u000dname\\u009b\""},
        {"csv", {"--csv", "-"}, "\r\n1;" + shown + ";1;"},
        {"dry run", {"--copy", "1", "--dry-run"}, "Kopieren\t" + shown + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = {"--quiet"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(trees.Dir1());
        args.push_back(trees.Dir2());
        const TerminalRun run = RunOnTerminal(trees, args, nullptr, true);
        EXPECT_NE(run.terminal.find(c.line), std::string::npos) << run.terminal;
        EXPECT_EQ(run.terminal.find('\x1b'), std::string::npos) << run.terminal;
        EXPECT_EQ(run.terminal.find("\xc2\x9b"), std::string::npos) << run.terminal;
    }
}

// Ctrl-C stops the run at the next poll: the result is discarded, nothing is listed or written,
// and the exit status is 130.
TEST(CliTerminal, CtrlCCancels) {
    CliTrees trees;
    // Enough equal data that the run is still busy when the key arrives.
    for (int i = 0; i < 20; ++i) {
        const std::string name = "f" + std::to_string(i) + ".bin";
        MakeSparseFile(trees.Path(1, name), 32 << 20, 'e');
        MakeSparseFile(trees.Path(2, name), 32 << 20, 'e');
        SetMtime(trees.Path(1, name), kCliFixtureTime);
        SetMtime(trees.Path(2, name), kCliFixtureTime);
    }
    trees.Put(1, "only1.txt", "1");
    const std::string csvPath = trees.Path("never.csv");
    bool typed = false;
    const TerminalRun run =
        RunOnTerminal(trees, {"--all", "--csv", csvPath, trees.Dir1(), trees.Dir2()},
                      [&](int master, const std::string& soFar) {
                          if (!typed && soFar.find("Lese Verzeichnis") != std::string::npos) {
                              typed = ::write(master, "\x03", 1) == 1;
                          }
                      });
    ASSERT_TRUE(typed) << run.terminal;
    EXPECT_EQ(run.exitCode, 130) << run.terminal;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(::access(csvPath.c_str(), F_OK), -1);
}

}  // namespace
}  // namespace dolvanik::test
