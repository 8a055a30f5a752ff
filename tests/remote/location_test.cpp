// Where a tree is, and the command that reaches it.
#include "remote/location.h"

#include <gtest/gtest.h>

#include "remote/ssh_command.h"
#include "tests/support/subprocess.h"

namespace dolvanik::remote {
namespace {

TEST(RemoteLocation, TextsNameTheirPlace) {
    struct Case {
        const char* text;
        LocationKind kind;
        RemoteLocation remote;  // when kRemote
        const char* error;      // a part of the message when kInvalid
    };
    const Case cases[] = {
        {"/home/a/b", LocationKind::kLocal, {}, ""},
        {"relative/dir", LocationKind::kLocal, {}, ""},
        {"./a:b", LocationKind::kLocal, {}, ""},
        {"/x:y", LocationKind::kLocal, {}, ""},
        {"dir/with:colon", LocationKind::kLocal, {}, ""},
        {":path", LocationKind::kLocal, {}, ""},
        {"C:\\Daten", LocationKind::kLocal, {}, ""},
        {"d:", LocationKind::kLocal, {}, ""},
        {"host:", LocationKind::kRemote, {"", "host", 0, ""}, ""},
        {"host:path/x", LocationKind::kRemote, {"", "host", 0, "path/x"}, ""},
        {"host:/abs:olute", LocationKind::kRemote, {"", "host", 0, "/abs:olute"}, ""},
        {"anna@nas.local:/srv/backup",
         LocationKind::kRemote,
         {"anna", "nas.local", 0, "/srv/backup"},
         ""},
        {"u@x@host:p", LocationKind::kRemote, {"u@x", "host", 0, "p"}, ""},
        {"[::1]:/tmp", LocationKind::kRemote, {"", "::1", 0, "/tmp"}, ""},
        {"c@C:dir", LocationKind::kRemote, {"c", "C", 0, "dir"}, ""},
        {"ssh://host/srv/a", LocationKind::kRemote, {"", "host", 0, "/srv/a"}, ""},
        {"ssh://bob@host:2222/srv", LocationKind::kRemote, {"bob", "host", 2222, "/srv"}, ""},
        {"ssh://host", LocationKind::kRemote, {"", "host", 0, "/"}, ""},
        {"ssh://host/~/work", LocationKind::kRemote, {"", "host", 0, "work"}, ""},
        {"ssh://host/~", LocationKind::kRemote, {"", "host", 0, ""}, ""},
        {"ssh://[fe80::1]:22/x", LocationKind::kRemote, {"", "fe80::1", 22, "/x"}, ""},
        {"-oProxyCommand=touch x:dir", LocationKind::kInvalid, {}, "beginnt mit \"-\""},
        {"-l:dir", LocationKind::kInvalid, {}, "Rechnername '-l'"},
        {"-oX@host:dir", LocationKind::kInvalid, {}, "Benutzername '-oX'"},
        {"ssh://-oProxyCommand=x/p", LocationKind::kInvalid, {}, "Rechnername"},
        {"ssh://host:0/p", LocationKind::kInvalid, {}, "Portnummer"},
        {"ssh://host:70000/p", LocationKind::kInvalid, {}, "Portnummer"},
        {"ssh://host:x/p", LocationKind::kInvalid, {}, "Portnummer"},
        {"ssh:///p", LocationKind::kInvalid, {}, "fehlt der Rechnername"},
        {"user@:p", LocationKind::kInvalid, {}, "fehlt der Rechnername"},
    };
    for (const Case& c : cases) {
        RemoteLocation remote;
        std::string error;
        const LocationKind kind = ParseLocation(c.text, remote, error);
        EXPECT_EQ(kind, c.kind) << c.text;
        // Fields are compared only when both the parser and the table say kRemote. A wrong kind is
        // then reported once, by the check above, and not again as a mismatch against an empty
        // location.
        if (kind == LocationKind::kRemote && c.kind == kind) {
            EXPECT_EQ(remote, c.remote) << c.text;
        }
        // Only a part of the message is checked, as a substring. For valid texts the error string
        // is not looked at.
        if (c.kind == LocationKind::kInvalid) {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
        }
    }
}

// Machine joins user, host and port as "anna@nas:2222". Text puts brackets around an IPv6 host so
// that the colon before the path still separates: "::1" and "/x" give "[::1]:/x".
TEST(RemoteLocation, MachineNamesUserHostAndPort) {
    EXPECT_EQ((RemoteLocation{"anna", "nas", 2222, "/x"}).Machine(), "anna@nas:2222");
    EXPECT_EQ((RemoteLocation{"", "::1", 0, "/x"}).Text(), "[::1]:/x");
}

// The setting is split into words as a shell would, with its quotes removed. Port and user follow
// "-T" as "-p 2222 -l anna", and "--" comes before the host so the host is never read as an
// option. The program with " --serve" travels as the single last word.
TEST(SshCommand, ArgumentsPutTheHostAfterTheOptionsAndTheRemoteProgramInOneWord) {
    struct Case {
        RemoteLocation where;
        std::string setting;
        std::string program;
        bool askPass;
        std::vector<std::string> expected;
    };
    // An empty program gives "dolvanik-cli". A program with shell characters is single-quoted,
    // with each inner quote written as '\'' (the third case).
    const Case cases[] = {
        {{"", "nas", 0, "/srv"},
         "",
         "",
         false,
         {"ssh", "-o", "BatchMode=yes", "-T", "--", "nas", "dolvanik-cli --serve"}},
        {{"anna", "nas", 2222, "/srv"},
         "ssh -i '/home/a/my key' -o \"ConnectTimeout=5\"",
         "/opt/dolvanik/bin/dolvanik-cli",
         true,
         {"ssh", "-i", "/home/a/my key", "-o", "ConnectTimeout=5", "-T", "-p", "2222", "-l", "anna",
          "--", "nas", "/opt/dolvanik/bin/dolvanik-cli --serve"}},
        {{"", "h", 0, ""},
         "",
         "/opt/my tools/it's; rm -rf ~",
         false,
         {"ssh", "-o", "BatchMode=yes", "-T", "--", "h",
          "'/opt/my tools/it'\\''s; rm -rf ~' --serve"}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto arguments = SshArguments(c.where, c.setting, c.program, c.askPass, error);
        ASSERT_TRUE(arguments) << error;
        EXPECT_EQ(*arguments, c.expected);
    }
    std::string error;
    // An unclosed quote in the setting yields no arguments, and the error names SshProgramm.
    EXPECT_FALSE(SshArguments({"", "h", 0, ""}, "ssh 'unclosed", "", false, error));
    EXPECT_NE(error.find("SshProgramm"), std::string::npos) << error;
}

// A remote shell must read the quoted program back as the one word it was.
TEST(SshCommand, TheRemoteShellReadsTheProgramBackWordForWord) {
    // The empty word is included: it must come back as an empty argument, not as no argument at
    // all.
    const std::string words[] = {
        "plain-name", "/with space/x",     "it's", "$(touch /tmp/no)", "a\"b\\c",
        "`x`;|&<>*?", "-starts-with-dash", ""};
    for (const std::string& word : words) {
        // printf '%s' prints its argument as it is, with no newline and no escapes interpreted. So
        // the output equals the word only if the shell kept it as one unchanged word, a leading
        // dash included.
        const auto done = test::RunProcess({"/bin/sh", "-c", "printf '%s' " + ShellQuoted(word)});
        EXPECT_EQ(done.out, word) << ShellQuoted(word);
    }
}

}  // namespace
}  // namespace dolvanik::remote
