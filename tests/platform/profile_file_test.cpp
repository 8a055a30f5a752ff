// The profile (INI) file: how values are read, written and kept.
#include "platform/profile_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <map>

#include "tests/support/fixture_tree.h"
#include "tests/support/subprocess.h"

namespace dolvanik::test {
namespace {

using namespace std::string_literals;
using platform::ParseProfileInt;
using platform::ProfileFile;

TEST(ProfileInt, Readings) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"42", 42},
        {"  42  ", 42},
        {"+7", 7},
        {"-1", -1},
        {"12abc", 12},
        {"12 34", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"--5", 0},
        {"0x10", 0},
        {"\"5\"", 5},
        {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},  // the low 32 bits of the number read
        {"4294967295", -1},
        {"4294967296", 0},
        {"-2147483648", INT32_MIN},
        {"99999999999999999999999", -159383553},  // 99999999999999999999999 mod 2^32
    };
    for (const auto& c : cases) EXPECT_EQ(ParseProfileInt(c.text), c.value) << c.text;
}

struct ReadCase {
    const char* label;
    std::string content;
    const char* key;
    std::string expectedString;  // GetString with default "default"
    int32_t expectedInt;         // GetInt with default -77
};

class ProfileReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileReading, Values) {
    const ReadCase& c = GetParam();
    TempDir temp;
    WriteFile(temp / "p.INI", c.content);
    ProfileFile profile(temp / "p.INI");
    EXPECT_EQ(profile.GetString("Parameter", c.key, "default"), c.expectedString);
    EXPECT_EQ(profile.GetInt("Parameter", c.key, -77), c.expectedInt);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProfileReading,
    ::testing::Values(
        ReadCase{"plain", "[Parameter]\nKey=12\n", "Key", "12", 12},
        ReadCase{"section_and_key_case", "[pArAmEtEr]\nkEy=5\n", "KEY", "5", 5},
        ReadCase{"blanks_trimmed", "  [ Parameter ]  \n  Key  =  some value  \n", "Key",
                 "some value", 0},
        ReadCase{"quoted_value_keeps_blanks", "[Parameter]\nKey=\"  padded  \"\n", "Key",
                 "  padded  ", 0},
        ReadCase{"one_quote_stays", "[Parameter]\nKey=\"open\n", "Key", "\"open", 0},
        ReadCase{"crlf_lines", "[Parameter]\r\nKey=9\r\nOther=1\r\n", "Key", "9", 9},
        ReadCase{"no_final_line_end", "[Parameter]\nKey=9", "Key", "9", 9},
        ReadCase{"empty_value", "[Parameter]\nKey=\n", "Key", "", 0},
        ReadCase{"key_without_equals_is_missing", "[Parameter]\nKey\n", "Key", "default", -77},
        ReadCase{"missing_key", "[Parameter]\nOther=1\n", "Key", "default", -77},
        ReadCase{"other_section", "[Layout]\nKey=1\n", "Key", "default", -77},
        ReadCase{"key_before_any_section", "Key=1\n[Parameter]\n", "Key", "default", -77},
        ReadCase{"comment_line", "[Parameter]\n;Key=1\n", "Key", "default", -77},
        ReadCase{"duplicate_key_first_wins", "[Parameter]\nKey=1\nKey=2\nkey=3\n", "Key", "1", 1},
        ReadCase{"negative", "[Parameter]\nKey=-1\n", "Key", "-1", -1},
        ReadCase{"value_with_equals", "[Parameter]\nKey=a=b\n", "Key", "a=b", 0},
        ReadCase{"empty_file", "", "Key", "default", -77},
        ReadCase{"binary_junk", "\x00\xff[\x01\n=\x00=\n[]]\n\xfe\xfe"s, "Key", "default", -77},
        ReadCase{"junk_around_a_good_key", "\x00\x01\x02\n[Parameter]\n\xff\xfe\nKey=3\n\x00"s,
                 "Key", "3", 3},
        ReadCase{"unclosed_section_header", "[Parameter\nKey=4\n", "Key", "4", 4},
        // Some editors begin a UTF-8 file with a byte order mark.
        ReadCase{"byte_order_mark", "\xef\xbb\xbf[Parameter]\r\nKey=7\r\n", "Key", "7", 7},
        ReadCase{"huge_line_before_the_key",
                 "[Parameter]\nJunk=" + std::string(4 << 20, 'x') + "\nKey=8\n", "Key", "8", 8},
        ReadCase{"huge_value", "[Parameter]\nKey=" + std::string(1 << 20, 'v') + "\n", "Key",
                 std::string(1 << 20, 'v'), 0}),
    [](const auto& info) { return std::string(info.param.label); });

// Where a batch of writes lands in the text, and what the rest of the text keeps.
struct WriteCase {
    const char* label;
    std::string before;
    std::vector<std::array<const char*, 3>> writes;  // section, key, value
    std::string after;
};

class ProfileWriting : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWriting, Text) {
    const WriteCase& c = GetParam();
    TempDir temp;
    const std::string path = temp / "p.INI";
    if (!c.before.empty()) WriteFile(path, c.before);
    ProfileFile profile(path);
    profile.BeginBatch();
    for (const auto& [section, key, value] : c.writes) {
        ASSERT_TRUE(profile.WriteString(section, key, value));
    }
    // Inside the batch every key reads its last value already.
    auto fold = [](std::string text) {
        for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return text;
    };
    std::map<std::pair<std::string, std::string>, std::string> last;
    for (const auto& [section, key, value] : c.writes) last[{fold(section), fold(key)}] = value;
    for (const auto& [section, key, value] : c.writes) {
        EXPECT_EQ(profile.GetString(section, key, "?"), (last[{fold(section), fold(key)}])) << key;
    }
    ASSERT_TRUE(profile.EndBatch());
    EXPECT_EQ(ReadFile(path), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProfileWriting,
    ::testing::Values(
        WriteCase{"key_in_a_later_block",
                  "[A]\nx=1\n[B]\ny=1\n[a]\nz=1\n",
                  {{"A", "z", "2"}},
                  "[A]\nx=1\n[B]\ny=1\n[a]\nz=2\n"},
        WriteCase{"new_key_before_blank_lines",
                  "[A]\nx=1\n\n[B]\n",
                  {{"A", "n", "5"}},
                  "[A]\nx=1\nn=5\n\n[B]\n"},
        WriteCase{"new_key_after_a_comment",
                  "[A]\nx=1\n;c\n\n",
                  {{"a", "n", "5"}},
                  "[A]\nx=1\n;c\nn=5\n\n"},
        WriteCase{
            "new_key_under_a_bare_header", "[A]\n[B]\n", {{"A", "n", "5"}}, "[A]\nn=5\n[B]\n"},
        WriteCase{"new_key_in_the_first_block_only",
                  "[A]\nx=1\n[B]\n[A]\ny=1\n",
                  {{"A", "n", "5"}},
                  "[A]\nx=1\nn=5\n[B]\n[A]\ny=1\n"},
        WriteCase{"new_sections_in_order_of_first_write",
                  "",
                  {{"S1", "a", "1"}, {"S2", "b", "2"}, {"s1", "c", "3"}},
                  "[S1]\na=1\nc=3\n[S2]\nb=2\n"},
        WriteCase{"key_written_twice_keeps_first_place_last_line",
                  "[A]\n",
                  {{"A", "k", "1"}, {"A", "j", "2"}, {"a", "K", "3"}},
                  "[A]\nK=3\nj=2\n"},
        WriteCase{
            "line_ends_made_line_feeds", "[A]\r\nx=1\r\ny=2", {{"A", "x", "3"}}, "[A]\nx=3\ny=2\n"},
        WriteCase{
            "first_of_two_lines_of_a_key", "[A]\nk=1\nk=2\n", {{"A", "k", "3"}}, "[A]\nk=3\nk=2\n"},
        WriteCase{"key_before_any_section", "k=1\n[A]\n", {{"", "K", "2"}}, "K=2\n[A]\n"},
        WriteCase{"new_key_of_the_nameless_section", "[A]\n", {{"", "k", "1"}}, "[A]\n[]\nk=1\n"},
        WriteCase{"byte_order_mark_kept",
                  "\xef\xbb\xbf[A]\nx=1\n",
                  {{"A", "x", "2"}, {"A", "n", "5"}},
                  "\xef\xbb\xbf[A]\nx=2\nn=5\n"},
        WriteCase{"byte_order_mark_before_a_key",
                  "\xef\xbb\xbfk=1\n[A]\n",
                  {{"", "K", "2"}},
                  "\xef\xbb\xbfK=2\n[A]\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ProfileFile, MissingFileReadsDefaults) {
    TempDir temp;
    ProfileFile profile(temp / "none/p.INI");
    EXPECT_EQ(profile.GetString("Parameter", "Logdatei", "x"), "x");
    EXPECT_EQ(profile.GetInt("Parameter", "RefreshTime", 1000), 1000);
}

// A write keeps every other line, quotes values with blanks at their ends, and replaces the file
// as a whole.
TEST(ProfileFile, WriteKeepsTheRestAndQuotes) {
    TempDir temp;
    const std::string path = temp / "p.INI";
    WriteFile(path, "; my settings\n[Layout]\ncol1=350\n\n[parameter]\nnormal=0\nUnknown=keep\n");
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    ProfileFile profile(path);
    ASSERT_TRUE(profile.WriteInt("Parameter", "Normal", 1));
    // A new file took the old one's place (checked after the first write: later files may get
    // the freed inode number again).
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    ASSERT_TRUE(profile.WriteString("Parameter", "Logdatei", " /tmp/log with blank "));
    ASSERT_TRUE(profile.WriteString("Verzeichnis1", "0", "/home/"));
    EXPECT_EQ(ReadFile(path),
              "; my settings\n[Layout]\ncol1=350\n\n[parameter]\nNormal=1\nUnknown=keep\n"
              "Logdatei=\" /tmp/log with blank \"\n[Verzeichnis1]\n0=/home/\n");
    EXPECT_EQ(ListNames(temp.Path()), std::vector<std::string>{"p.INI"});

    ProfileFile again(path);
    EXPECT_EQ(again.GetString("Parameter", "Logdatei", ""), " /tmp/log with blank ");
    EXPECT_EQ(again.GetInt("Parameter", "Normal", 7), 1);
    EXPECT_EQ(again.GetString("Parameter", "Unknown", ""), "keep");
}

// The file that takes the profile's place keeps its permission bits; a new profile is the
// user's alone.
TEST(ProfileFile, WriteKeepsThePermissions) {
    TempDir temp;
    const std::string kept = temp / "kept.INI";
    WriteFile(kept, "[Parameter]\n");
    Chmod(kept, 0644);
    const std::string created = temp / "created.INI";
    for (const std::string& path : {kept, created}) {
        ProfileFile profile(path);
        ASSERT_TRUE(profile.WriteInt("Parameter", "Beep", 0));
    }
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(::stat(created.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(ProfileFile, WriteRefusesLineBreaks) {
    TempDir temp;
    const std::string path = temp / "p.INI";
    ProfileFile profile(path);
    EXPECT_FALSE(profile.WriteString("Parameter", "Logdatei", "a\n[Parameter]\nNormal=0"));
    EXPECT_FALSE(profile.WriteString("Parameter", "Logdatei", "a\rb"));
    EXPECT_EQ(profile.GetInt("Parameter", "Normal", 1), 1);
    EXPECT_EQ(::access(path.c_str(), F_OK), -1);
}

TEST(ProfileFile, WriteIntoMissingDirectory) {
    TempDir temp;
    ProfileFile profile(temp / "config/deeper/p.INI");
    EXPECT_TRUE(profile.WriteInt("Parameter", "Beep", 0));
    EXPECT_EQ(ReadFile(temp / "config/deeper/p.INI"), "[Parameter]\nBeep=0\n");
}

// A profile that is no regular file (a fifo nobody writes to, a device, a link to an endless
// one, a directory) reads as missing and is never written over; nothing waits for it, and
// nothing fills the memory with it.
TEST(ProfileFile, OnlyRegularFilesAreReadOrWritten) {
    TempDir temp;
    MakeFifo(temp / "fifo.INI");
    MakeSymlink("/dev/zero", temp / "zero.INI");
    MakeSymlink("/dev/null", temp / "null.INI");
    MakeDirs(temp / "dir.INI");
    for (const char* name : {"fifo.INI", "zero.INI", "null.INI", "dir.INI"}) {
        SCOPED_TRACE(name);
        const std::string path = temp / name;
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        const auto result = RunInChild(30, [&path] {
// A sanitizer's shadow memory alone exceeds the limit.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
            const struct rlimit limit = {1u << 30, 1u << 30};
            ::setrlimit(RLIMIT_AS, &limit);
#endif
            ProfileFile profile(path);
            std::string text = profile.GetString("Parameter", "Logdatei", "default");
            text += " " + std::to_string(profile.GetInt("Parameter", "Beep", 7));
            text += profile.WriteInt("Parameter", "Beep", 0) ? " written" : " refused";
            return text;
        });
        ASSERT_TRUE(result.has_value()) << "the profile was never done with";
        EXPECT_EQ(*result, "default 7 refused");
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    EXPECT_EQ(ListNames(temp.Path()).size(), 4u);  // no file was left beside them
}

// A profile that is a symbolic link (settings kept in a repository of dotfiles) stays a link:
// the file at the end of its links is replaced, beside itself. A link to a file not there yet
// creates that file; links that go round in a circle are not written.
struct LinkCase {
    const char* label;
    std::vector<std::pair<std::string, std::string>> links;  // name -> what it points to
    std::string target;  // the file written, relative to the test's directory; empty: none
};

class ProfileLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ProfileLink, StaysALink) {
    const LinkCase& c = GetParam();
    TempDir temp;
    MakeDirs(temp / "config");
    MakeDirs(temp / "repo");
    WriteFile(temp / "repo/dolvanik.INI", "[Parameter]\nBeep=1\n");
    for (const auto& [name, pointsTo] : c.links) {
        MakeSymlink(pointsTo == "ABS" ? temp / "repo/dolvanik.INI" : pointsTo, temp / name);
    }
    const std::string path = temp / "config/dolvanik.INI";

    ProfileFile profile(path);
    EXPECT_EQ(profile.WriteInt("Parameter", "Normal", 0), !c.target.empty());

    for (const auto& [name, pointsTo] : c.links) {
        struct stat st {};
        ASSERT_EQ(::lstat((temp / name).c_str(), &st), 0) << name;
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << name << " is no link any more";
    }
    if (!c.target.empty()) {
        const std::string before = c.target == "repo/dolvanik.INI" ? "[Parameter]\nBeep=1\n" : "";
        EXPECT_EQ(ReadFile(temp / c.target),
                  before + (before.empty() ? "[Parameter]\n" : "") + "Normal=0\n");
        EXPECT_EQ(ProfileFile(path).GetInt("Parameter", "Normal", 7), 0);
    }
    // No temporary file stays behind, neither beside the link nor beside the file.
    EXPECT_EQ(ListNames(temp / "config").size(), c.links.size());
    const size_t inRepo = ListNames(temp / "repo").size();
    EXPECT_EQ(inRepo, c.target == "repo/new.INI" ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProfileLink,
    ::testing::Values(
        LinkCase{"absolute", {{"config/dolvanik.INI", "ABS"}}, "repo/dolvanik.INI"},
        LinkCase{
            "relative", {{"config/dolvanik.INI", "../repo/dolvanik.INI"}}, "repo/dolvanik.INI"},
        LinkCase{"chain",
                 {{"config/dolvanik.INI", "second.INI"}, {"config/second.INI", "ABS"}},
                 "repo/dolvanik.INI"},
        // The user made the link first and keeps the settings in the repository: writing
        // through the link creates the file, as the shell's ">" does; refusing would never
        // save them.
        LinkCase{"to_a_file_not_there_yet",
                 {{"config/dolvanik.INI", "../repo/new.INI"}},
                 "repo/new.INI"},
        LinkCase{"circle",
                 {{"config/dolvanik.INI", "other.INI"}, {"config/other.INI", "dolvanik.INI"}},
                 ""}),
    [](const auto& info) { return std::string(info.param.label); });

// Two programs saving at the same time lose nothing: each store re-reads the file under a lock
// and adds its key to what the other wrote.
TEST(ProfileFile, ConcurrentWritersLoseNothing) {
    TempDir temp;
    const std::string path = temp / "p.INI";
    constexpr int kKeys = 300;
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            ProfileFile profile(path);
            bool ok = true;
            for (int i = 0; i < kKeys; ++i) {
                ok = profile.WriteInt("Parameter",
                                      "w" + std::to_string(w) + "_" + std::to_string(i), i) &&
                     ok;
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    for (pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    ProfileFile profile(path);
    int missing = 0;
    for (int w = 0; w < 2; ++w) {
        for (int i = 0; i < kKeys; ++i) {
            missing += profile.GetInt("Parameter",
                                      "w" + std::to_string(w) + "_" + std::to_string(i), -1) != i;
        }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(ListNames(temp.Path()), std::vector<std::string>{"p.INI"});  // no lock file left
}

// What another program wrote since the last read is seen at the next read.
TEST(ProfileFile, SeesChangesMadeByOthers) {
    TempDir temp;
    const std::string path = temp / "p.INI";
    WriteFile(path, "[Parameter]\nBeep=1\n");
    ProfileFile profile(path);
    EXPECT_EQ(profile.GetInt("Parameter", "Beep", 5), 1);
    ProfileFile other(path);
    ASSERT_TRUE(other.WriteInt("Parameter", "Beep", 0));
    EXPECT_EQ(profile.GetInt("Parameter", "Beep", 5), 0);
    ::unlink(path.c_str());
    EXPECT_EQ(profile.GetInt("Parameter", "Beep", 5), 5);
}

// Values written read back as they were written, whatever bytes they hold (the line breaks
// excepted, which are refused).
TEST(ProfileFile, WrittenValuesReadBack) {
    const std::string values[] = {"",      " ",       "\"",       "\"\"",     "\"quoted\"",
                                  " lead", "trail\t", "a;b=c[d]", "\xff\xfe", "\"x",
                                  "x\"",   "=",       "nul\0in"s};
    TempDir temp;
    const std::string path = temp / "p.INI";
    for (const std::string& value : values) {
        ProfileFile writer(path);
        ASSERT_TRUE(writer.WriteString("Parameter", "Logdatei", value));
        ProfileFile reader(path);
        EXPECT_EQ(reader.GetString("Parameter", "Logdatei", "default"), value) << value;
    }
}

TEST(ProfileFile, DefaultPath) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string keptXdg = savedXdg != nullptr ? savedXdg : "";
    const std::string keptHome = savedHome != nullptr ? savedHome : "";

    ::setenv("XDG_CONFIG_HOME", "/cfg/here", 1);
    ::setenv("HOME", "/home/user", 1);
    EXPECT_EQ(platform::DefaultProfilePath("dolvanik"), "/cfg/here/dolvanik.INI");
    ::setenv("XDG_CONFIG_HOME", "/cfg/slash/", 1);
    EXPECT_EQ(platform::DefaultProfilePath("dolvanik"), "/cfg/slash/dolvanik.INI");
    ::setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // not absolute: ignored
    EXPECT_EQ(platform::DefaultProfilePath("dolvanik"), "/home/user/.config/dolvanik.INI");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::DefaultProfilePath("dolvanik"), "/home/user/.config/dolvanik.INI");

    if (savedXdg != nullptr) ::setenv("XDG_CONFIG_HOME", keptXdg.c_str(), 1);
    if (savedHome != nullptr) {
        ::setenv("HOME", keptHome.c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
}

}  // namespace
}  // namespace dolvanik::test
