// A comparison run with a tree on another machine: the far end is `dolvanik-cli --serve` in a
// process of its own (started without ssh), the near end this process. Every verdict, record,
// failure text and count must be what a run over the same trees on this machine gives.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "engine/compare_document.h"
#include "engine/flag_table.h"
#include "platform/tree_reader.h"
#include "remote/remote_source.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/subprocess.h"

namespace dolvanik::remote {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kHost = "testhost:";

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string WithoutHost(std::string text) {
    const std::string host = kHost;
    for (size_t at = text.find(host); at != std::string::npos; at = text.find(host, at)) {
        text.erase(at, host.size());
    }
    return text;
}

// Opens "testhost:PATH" through a far end started by `farEnd` (the program by default), every
// other directory here; the far end's process goes into `process`.
struct FarEnds {
    std::vector<std::string> farEnd = {DOLVANIK_CLI_PATH, "--serve"};
    std::atomic<pid_t> process{-1};
    int silenceSeconds = 20;

    TreeOpener Opener() {
        return [this](const std::string& dir, const TreePoll& poll,
                      std::string& error) -> std::unique_ptr<TreeSource> {
            if (dir.rfind(kHost, 0) != 0) return MakeLocalTree(dir);
            ConnectOptions options;
            options.connectSeconds = 20;
            options.silenceSeconds = silenceSeconds;
            auto tree = RemoteTree::Start(farEnd, "testhost", dir.substr(std::strlen(kHost)),
                                          options, poll, error);
            if (!tree) return nullptr;
            process = tree->Process();
            return std::make_unique<RemoteSource>(std::move(tree));
        };
    }
};

// Everything of a run the user sees but the progress: each record in order with its flag,
// names, sizes, times and failure, the messages, the log and the summary's counts.
std::string Seen(const test::ScriptedHost& host, const CompareResult& result) {
    std::string text;
    for (const CompareEntry* e : result.entries) {
        text += FlagCode(e->state) + std::string("|") + std::string(e->name) + "|" +
                std::string(e->name2()) + "|" + std::to_string(e->state) + "|" +
                std::to_string(e->size1) + "|" + std::to_string(e->time1) + "|" +
                std::to_string(e->size2) + "|" + std::to_string(e->time2) + "|" +
                std::string(result.FailureOf(*e)) + "\n";
    }
    for (const std::string& message : host.messages) text += "message: " + message + "\n";
    for (const std::string& line : host.logLines) text += "log: " + line + "\n";
    for (int count : host.summaryCounts) text += std::to_string(count) + " ";
    text += result.cancelled ? "cancelled\n" : "complete\n";
    return WithoutHost(text);
}

// Trees that give every flag, names of every byte value, letter-case twins, files larger than a
// chunk, a fifo and the things a walk leaves out or enters only by its rules.
void MakeTrees(test::TwoTrees& trees) {
    using test::kFixtureTime;
    trees.PutBoth("same.txt", "same");
    trees.Put(1, "older.txt", "content", kFixtureTime - 100);
    trees.Put(2, "older.txt", "content", kFixtureTime);
    trees.Put(1, "newer.txt", "content", kFixtureTime + 7200);
    trees.Put(2, "newer.txt", "content", kFixtureTime);
    trees.Put(1, "hour.txt", "content", kFixtureTime + 3600);
    trees.Put(2, "hour.txt", "content", kFixtureTime);
    trees.Put(1, "diff.txt", "abcd");
    trees.Put(2, "diff.txt", "abce");
    trees.Put(1, "size.txt", "abc");
    trees.Put(2, "size.txt", "abcd");
    trees.Put(1, "only1.txt", "1");
    trees.Put(2, "only2.txt", "2");
    trees.PutBoth("empty", "");
    trees.PutBoth("big.bin", test::PatternContent(1500000));
    trees.Put(1, "bigdiff.bin", test::PatternContent(1500000, 'a'));
    trees.Put(2, "bigdiff.bin", test::PatternContent(1500000, 'b'));
    trees.PutBoth("a.txt", "lower");
    trees.Put(1, "A.txt", "upper");
    trees.Put(1, "Sub/in.txt", "in");
    trees.Put(2, "SUB/in.txt", "in");
    trees.PutBoth(".hidden", "h");
    trees.PutBoth("deep/er/still/x", "x");
    trees.Put(2, "only2dir/y", "y");
    trees.Put(1, "excluded/e", "1");
    trees.Put(2, "excluded/e", "2");
    trees.Put(1, "skip.skip", "1");
    trees.Put(2, "skip.skip", "2");
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '/') continue;
        const std::string name = "bytes/n" + std::string(1, static_cast<char>(byte));
        if (byte % 7 != 0) trees.Put(1, name, "b");
        if (byte % 5 != 0) trees.Put(2, name, byte % 3 == 0 ? "c" : "b");
    }
    test::WriteFile(trees.Path(1, "fifo"), "");
    test::SetMtime(trees.Path(1, "fifo"), kFixtureTime);
    test::MakeFifo(trees.Path(2, "fifo"));
    test::Chmod(trees.Path(2, "bytes/n!"), 0444);  // read-only
}

struct Variant {
    const char* name;
    std::function<void(test::ScriptedHost&)> set;
};

TEST(RemoteCompare, EveryVerdictIsThatOfALocalRunWithEitherSideOnAnotherMachine) {
    test::TwoTrees trees;
    MakeTrees(trees);
    const Variant variants[] = {
        {"default", [](test::ScriptedHost&) {}},
        {"algorithm 1", [](test::ScriptedHost& h) { h.settings.Vergleichsalgorithmus = 0; }},
        {"no subdirectories", [](test::ScriptedHost& h) { h.withSubdirectories = 0; }},
        {"only directory 1's subdirectories",
         [](test::ScriptedHost& h) { h.onlyDir1Subdirectories = 1; }},
        {"exclusions",
         [](test::ScriptedHost& h) { h.settings.Ausschliessen = "excluded/;*.skip"; }},
        {"time tolerance and daylight saving",
         [](test::ScriptedHost& h) {
             h.settings.Zeittoleranz = 200;
             h.settings.Sommerzeit = 1;
         }},
        {"attribute filter",
         [](test::ScriptedHost& h) {
             h.settings.Normal = 0;
             h.settings.Archiv = 0;
             h.settings.RDOnly = 1;
             h.settings.Hidden = 1;
             h.settings.System = 1;
         }},
    };
    for (const Variant& variant : variants) {
        test::ScriptedHost local;
        variant.set(local);
        local.dir1 = trees.Dir1();
        local.dir2 = trees.Dir2();
        CompareDocument localDocument(&local.texts);
        const CompareResult localResult = local.RunCommand(localDocument);
        const std::string expected = Seen(local, localResult);
        ASSERT_FALSE(localResult.entries.empty()) << variant.name;
        for (int remoteSides : {1, 2, 3}) {
            FarEnds farEnds;
            test::ScriptedHost host;
            variant.set(host);
            host.dir1 = ((remoteSides & 1) != 0 ? kHost : "") + trees.Dir1();
            host.dir2 = ((remoteSides & 2) != 0 ? kHost : "") + trees.Dir2();
            host.openTree = farEnds.Opener();
            CompareDocument document(&host.texts);
            const CompareResult result = host.RunCommand(document);
            EXPECT_EQ(Seen(host, result), expected) << variant.name << ", remote " << remoteSides;
            EXPECT_EQ(result.runDir1, host.dir1);
            // The progress counted the bytes hashed as a local run counts those compared.
            EXPECT_EQ(host.texts.doneBytes, local.texts.doneBytes) << variant.name;
            EXPECT_EQ(host.texts.totalBytes, local.texts.totalBytes) << variant.name;
        }
    }
}

// The far end reads nothing outside its tree: a link that leads out of it is left out of its
// listing as a dangling one is (here it would be followed), and a name that climbs out is refused.
TEST(RemoteCompare, NothingOutsideTheTreeAtTheFarEndIsRead) {
    test::TwoTrees trees;
    trees.PutBoth("in.txt", "inside");
    test::WriteFile(trees.Path(2, "../outside.txt"), "secret");
    trees.Put(1, "out.txt", "secret");
    test::MakeSymlink("../outside.txt", trees.Path(2, "out.txt"));
    test::MakeSymlink("in.txt", trees.Path(2, "link-in.txt"));
    trees.Put(1, "link-in.txt", "inside");
    FarEnds farEnds;
    trees.host.dir2 = kHost + trees.Dir2();
    trees.host.openTree = farEnds.Opener();
    trees.Run();
    const auto flags = trees.Flags();
    EXPECT_EQ(flags.at("in.txt"), "=");
    EXPECT_EQ(flags.at("link-in.txt"), "=");  // a link within the tree counts as its file
    EXPECT_EQ(flags.at("out.txt"), "1");
    EXPECT_TRUE(trees.host.messages.empty());

    // Asked for by a name that climbs out, a digest fails at the far end with its own text.
    FarEnds direct;
    std::string error;
    auto tree = direct.Opener()(kHost + trees.Dir2(), {}, error);
    ASSERT_TRUE(tree) << error;
    TreeDigest answer;
    ASSERT_EQ(tree->WaitDigest(tree->AskDigest("../outside.txt", 6), answer, {}), 0);
    EXPECT_EQ(answer.failure, platform::FileFailure::kOpen);
    EXPECT_EQ(answer.code, EXDEV);
    const std::vector<std::string> texts =
        DigestFailureTexts(false, "/here/x", TreeDigest(), "nas:/t/x", answer);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("liegt außerhalb des verglichenen Verzeichnisses"), std::string::npos)
        << texts[0];
}

TEST(RemoteCompare, EqualTreesOfAHundredThousandFiles) {
    test::TwoTrees trees;
    for (int dir = 0; dir < 100; ++dir) {
        for (int file = 0; file < 1000; ++file) {
            const std::string name =
                "d" + std::to_string(dir) + "/f" + std::to_string(file) + ".txt";
            const std::string content = std::to_string(dir * 1000 + file);
            trees.PutBoth(name, content);
        }
    }
    FarEnds farEnds;
    trees.host.dir2 = kHost + trees.Dir2();
    trees.host.openTree = farEnds.Opener();
    const auto start = Clock::now();
    trees.Run();
    std::printf("100000 pairs, directory 2 at the far end: %lld ms\n", MillisecondsSince(start));
    ASSERT_FALSE(trees.result.cancelled);
    ASSERT_EQ(trees.result.entries.size(), 100000u);
    EXPECT_EQ(trees.host.summaryCounts[0], 100000);
    EXPECT_TRUE(trees.host.messages.empty());
}

// A pair of a huge sparse file: hashed long enough to be cancelled or cut off in the middle.
void MakeHugePair(test::TwoTrees& trees) {
    test::MakeSparseFile(trees.Path(1, "huge"), int64_t{64} << 30, 'z');
    test::MakeSparseFile(trees.Path(2, "huge"), int64_t{64} << 30, 'z');
    trees.PutBoth("small", "s");
}

TEST(RemoteCompare, EscapeStopsTheRunAndTheFarEndAtOnce) {
    test::TwoTrees trees;
    MakeHugePair(trees);
    FarEnds farEnds;
    trees.host.dir2 = kHost + trees.Dir2();
    trees.host.openTree = farEnds.Opener();
    Clock::time_point pressed;
    Clock::time_point since;
    bool inContents = false;
    trees.host.onPaneText = [&](int, const std::string& text) {
        if (text.find("huge") != std::string::npos) inContents = true;
    };
    trees.host.onPoll = [&](int) {
        // Once the huge pair is being hashed for a while.
        if (!inContents || pressed != Clock::time_point()) return;
        if (since == Clock::time_point()) since = Clock::now();
        if (MillisecondsSince(since) > 300) {
            pressed = Clock::now();
            trees.host.PressEscape();
        }
    };
    trees.Run();
    ASSERT_NE(pressed, Clock::time_point());
    const long long stopped = MillisecondsSince(pressed);
    std::printf("run ended %lld ms after Escape\n", stopped);
    EXPECT_TRUE(trees.result.cancelled);
    EXPECT_TRUE(trees.host.messages.empty());
    // The run has closed its connection; the far end had stopped its work and ends with it.
    EXPECT_LT(stopped, 1500);  // a hang, not a speed, is what this catches
    const pid_t far = farEnds.process.load();
    ASSERT_GT(far, 0);
    EXPECT_NE(::kill(far, 0), 0);
}

TEST(RemoteCompare, AFarEndKilledOrSilentEndsTheRunAsACancelledOneWithAMessage) {
    for (const bool killed : {true, false}) {
        test::TwoTrees trees;
        MakeHugePair(trees);
        FarEnds farEnds;
        farEnds.silenceSeconds = 1;
        trees.host.dir1 = kHost + trees.Dir1();
        trees.host.openTree = farEnds.Opener();
        bool done = false;
        Clock::time_point cut;
        trees.host.onPaneText = [&](int, const std::string& text) {
            if (done || text.find("huge") == std::string::npos) return;
            done = true;
            cut = Clock::now();
            ::kill(farEnds.process.load(), killed ? SIGKILL : SIGSTOP);
        };
        trees.Run();
        const long long ended = MillisecondsSince(cut);
        if (!killed) ::kill(farEnds.process.load(), SIGCONT);
        ASSERT_TRUE(done);
        EXPECT_TRUE(trees.result.cancelled);
        EXPECT_TRUE(trees.result.entries.empty());
        ASSERT_EQ(trees.host.messages.size(), 1u);
        EXPECT_NE(trees.host.messages[0].find(killed ? "Die Verbindung zu testhost ist abgebrochen"
                                                     : "antwortet seit 1 Sekunden nicht"),
                  std::string::npos)
            << trees.host.messages[0];
        EXPECT_LT(ended, killed ? 5000 : 8000);
    }
}

TEST(RemoteCompare, AFarEndThatCannotBeReachedOrSpeaksAnotherVersionEndsTheRunWithItsWords) {
    struct Case {
        std::vector<std::string> farEnd;
        std::vector<const char*> parts;
    };
    const Case cases[] = {
        // A far end of protocol version 99.
        {{"/bin/sh", "-c", "printf 'dolvanik remote\\n\\143\\000\\000\\000\\003\\0009.9'; sleep 3"},
         {"testhost", "dolvanik 9.9", "Protokollversion 99", "EntferntesProgramm"}},
        // One whose program is not there: the shell's words.
        {{"/bin/sh", "-c", "echo 'dolvanik-cli: not found' >&2; exit 127"},
         {"Verbindung zu testhost fehlgeschlagen: ", "dolvanik-cli: not found"}},
    };
    for (const Case& c : cases) {
        test::TwoTrees trees;
        trees.PutBoth("a", "a");
        FarEnds farEnds;
        farEnds.farEnd = c.farEnd;
        trees.host.dir2 = kHost + trees.Dir2();
        trees.host.openTree = farEnds.Opener();
        trees.Run();
        EXPECT_TRUE(trees.result.cancelled);
        ASSERT_EQ(trees.host.messages.size(), 1u);
        for (const char* part : c.parts) {
            EXPECT_NE(trees.host.messages[0].find(part), std::string::npos)
                << part << " in " << trees.host.messages[0];
        }
    }
}

}  // namespace
}  // namespace dolvanik::remote
