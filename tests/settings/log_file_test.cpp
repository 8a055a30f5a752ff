// The log file: CR LF line ends, a new log at each start, failures that stop nothing but are kept.
#include "settings/log_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "engine/compare_document.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "tests/support/expected_texts.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scripted_host.h"
#include "tests/support/subprocess.h"

namespace dolvanik::test {
namespace {

TEST(LogFile, EntriesEndInCrLf) {
    TempDir temp;
    const std::string path = temp / "d.log";
    WriteFile(path, "old contents of an earlier start\r\n");
    LogFile log;
    ASSERT_TRUE(log.Open(path, false));
    EXPECT_EQ(ReadFile(path), "");  // each start begins a new log
    EXPECT_TRUE(log.Write("one line"));
    EXPECT_TRUE(log.Write("two\nlines"));
    EXPECT_TRUE(log.Write(""));
    // A text ending in a line feed leaves an empty line: a copy's failure text with a path, a
    // code and its reason fills three lines.
    EXPECT_TRUE(
        log.Write(res::Format<res::IDS_COPY_FAILED>("/a/b.txt", 5ul, " (Input/output error)")));
    EXPECT_EQ(ReadFile(path),
              "one line\r\ntwo\r\nlines\r\n\r\n"
              "Datei: /a/b.txt kann nicht kopiert werden.\r\nFehlercode = 5 (Input/output "
              "error)\r\n\r\n");
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    EXPECT_TRUE(log.Write("after close"));
    EXPECT_EQ(ReadFile(path).find("after close"), std::string::npos);
}

TEST(LogFile, AppendKeepsTheContents) {
    TempDir temp;
    const std::string path = temp / "d.log";
    WriteFile(path, "kept\r\n");
    LogFile log;
    ASSERT_TRUE(log.Open(path, true));
    log.Write("added");
    EXPECT_EQ(ReadFile(path), "kept\r\nadded\r\n");
}

// Opening an open log keeps the open file and its position.
TEST(LogFile, OpenWhileOpenKeepsTheFile) {
    TempDir temp;
    LogFile log;
    ASSERT_TRUE(log.Open(temp / "first.log", false));
    log.Write("a");
    EXPECT_TRUE(log.Open(temp / "second.log", false));
    EXPECT_TRUE(log.Open(temp / "first.log", false));
    log.Write("b");
    EXPECT_EQ(ReadFile(temp / "first.log"), "a\r\nb\r\n");
    EXPECT_EQ(::access((temp / "second.log").c_str(), F_OK), -1);
}

TEST(LogFile, NoLogConfigured) {
    LogFile log;
    EXPECT_TRUE(log.Open("", false));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_TRUE(log.Write("nothing"));
}

// A log that cannot be opened is not reported; every write is then skipped.
TEST(LogFile, PathThatCannotBeOpened) {
    TempDir temp;
    MakeDirs(temp / "a_directory");
    LogFile holder;
    ASSERT_TRUE(holder.Open(temp / "held.log", false));
    for (const std::string& path :
         {temp / "missing/dir/d.log", temp / "a_directory", temp / "held.log"}) {
        SCOPED_TRACE(path);
        LogFile log;
        EXPECT_FALSE(log.Open(path, false));
        EXPECT_FALSE(log.IsOpen());
        EXPECT_TRUE(log.Write("skipped"));
    }
    EXPECT_EQ(ReadFile(temp / "held.log"), "");
}

// A log name that is no regular file (a fifo nobody reads, a device, a link to one) gives no
// log, at once: nothing waits for a reader, nothing goes into a device, and the name keeps
// what it was.
TEST(LogFile, OnlyARegularFileIsALog) {
    TempDir temp;
    MakeFifo(temp / "fifo.log");
    MakeSymlink("/dev/zero", temp / "zero.log");
    for (const std::string& path : {temp / "fifo.log", temp / "zero.log", std::string("/dev/full"),
                                    std::string("/dev/null")}) {
        for (bool append : {false, true}) {
            SCOPED_TRACE(path + (append ? " append" : " new"));
            struct stat before {};
            ASSERT_EQ(::lstat(path.c_str(), &before), 0);
            const auto result = RunInChild(30, [&] {
                LogFile log;
                const bool opened = log.Open(path, append);
                return std::string(opened || log.IsOpen() ? "log" : "no log");
            });
            ASSERT_TRUE(result.has_value()) << "the open did not end";
            EXPECT_EQ(*result, "no log");
            struct stat after {};
            ASSERT_EQ(::lstat(path.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
    }
}

// A write the file system refuses (here: the file may not grow) stops nothing, and its reason is
// kept until it is asked for, once.
TEST(LogFile, FailedWriteIsKeptUntilAskedFor) {
    TempDir temp;
    const std::string path = temp / "d.log";
    const auto result = RunInChild(30, [&path] {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        LogFile log;
        if (!log.Open(path, false)) return std::string("not opened");
        std::string text = log.Write("does not fit") ? "written" : "refused";
        text += log.Write("nor this") ? " written" : " refused";
        text += " " + std::to_string(log.TakeWriteError());
        text += " " + std::to_string(log.TakeWriteError());
        return text;
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "refused refused " + std::to_string(EFBIG) + " 0");
}

// A run whose log could not be opened goes on and still shows its read errors.
class LoggingHost : public ScriptedHost {
  public:
    LogFile log;
    void WriteLog(const std::string& text) override {
        ScriptedHost::WriteLog(text);
        log.Write(text);
    }
};

TEST(LogFile, RunGoesOnWithoutLog) {
    TempDir temp;
    WriteFile(temp / "d1/f.txt", "data");
    WriteFile(temp / "d2/f.txt", "data");
    LoggingHost host;
    host.dir1 = temp / "d1/";
    host.dir2 = temp / "d2/";
    EXPECT_FALSE(host.log.Open(temp / "no/such/dir/d.log", false));
    CompareDocument document(&host.texts);
    host.onPaneText = [&](int indicator, const std::string& text) {
        if (indicator == kPaneMessage && text == ReadingFileText("f.txt")) {
            ::unlink((temp / "d2/f.txt").c_str());
        }
    };
    const CompareResult result = host.RunCommand(document);
    EXPECT_EQ(host.messages, std::vector<std::string>{OpenErrorText(temp / "d2/f.txt")});
    EXPECT_EQ(host.summaryCalls, 1);
    ASSERT_EQ(result.entries.size(), 1u);
    // The pair that could not be read is "<>", its content not known to be equal.
    EXPECT_EQ(result.entries[0]->state & kFlagMask, static_cast<uint32_t>(kFlagUnequal));
}

}  // namespace
}  // namespace dolvanik::test
