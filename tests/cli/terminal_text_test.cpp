// What a name can do to a terminal: control characters in names and messages are shown
// escaped where standard error is a terminal, and kept as they are elsewhere.
#include "cli/terminal_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/terminal_host.h"

namespace dolvanik::cli {
namespace {

TEST(TerminalText, ControlCharactersAreEscaped) {
    const struct {
        std::string text;
        bool keepLineFeeds;
        std::string shown;
    } cases[] = {
        {"plain name.txt", false, "plain name.txt"},
        {"clear\x1b[2Jscreen", false, "clear\\x1b[2Jscreen"},
        {"over\rwrite", true, "over\\x0dwrite"},
        {"tab\there", false, "tab\\x09here"},
        {"line\nfeed", false, "line\\x0afeed"},
        {"line\nfeed", true, "line\nfeed"},
        {"del\x7f", false, "del\\x7f"},
        {"c1 \xc2\x9b"
         "31m",
         false, "c1 \\xc2\\x9b31m"},  // CSI as a C1 control
        {"umlaut \xc3\xa4 \xc2\xa0nbsp", false, "umlaut \xc3\xa4 \xc2\xa0nbsp"},
        {"\xff\xfe raw", false, "\xff\xfe raw"},  // not UTF-8: no control
        {std::string("nul\0x", 5), false, "nul\\x00x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EscapeForTerminal(c.text, c.keepLineFeeds), c.shown);
    }
}

// Reads what the terminal received so far.
std::string Drain(int master) {
    std::string shown;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        shown.append(buffer, static_cast<size_t>(n));
    }
    return shown;
}

// The host's messages on a terminal and on a file: on a terminal every control character is
// shown escaped; in a file only those of the names, whose line feeds would pass for lines of
// messages.
TEST(TerminalText, HostMessagesOnATerminalAndInAFile) {
    const std::string evil = "/d1/\x1b]0;owned\x07name\rfake";
    const std::string message = "Datei: '" + evil + "' kann nicht geöffnet werden.\n";
    std::atomic<bool> interrupted{false};

    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    std::FILE* terminal = ::fdopen(slave, "w");
    {
        TerminalHost host(AppSettings(), false, interrupted, terminal);
        host.ShowMessage(message);
        host.DirectoryUnreadable(evil, EACCES);
        EXPECT_EQ(host.Failures(), 2);
    }
    std::fclose(terminal);
    const std::string shown = Drain(master);
    ::close(master);
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
    EXPECT_EQ(shown.find("name\rfake"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\\x1b]0;owned\\x07name\\x0dfake"), std::string::npos) << shown;

    // Standard error in a file keeps the bytes of a message: nothing there interprets them. The
    // names the host puts into messages are escaped all the same.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        TerminalHost host(AppSettings(), false, interrupted, file);
        host.ShowMessage(message);
        host.DirectoryUnreadable("/d1/a\nfake", EACCES);
        EXPECT_EQ(host.PathInMessage("/d1/line\nfeed\r"), "/d1/line\\x0afeed\\x0d");
    }
    std::rewind(file);
    char buffer[512] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    EXPECT_EQ(std::string(buffer, n), message +
                                          "dolvanik-cli: cannot read directory '/d1/a\\x0afake': " +
                                          std::strerror(EACCES) + "\n");
}

}  // namespace
}  // namespace dolvanik::cli
