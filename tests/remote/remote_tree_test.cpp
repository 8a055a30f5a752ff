// A tree read at its far end: `dolvanik-cli --serve` in a process of its own, or the server
// function on a socket, talking to the near end without ssh.
#include "remote/remote_tree.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/dir_search.h"
#include "platform/tree_reader.h"
#include "platform/unique_fd.h"
#include "remote/file_digest.h"
#include "remote/server.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/subprocess.h"

namespace dolvanik::remote {
namespace {

using Clock = std::chrono::steady_clock;
using platform::DirEntryInfo;

// Whole milliseconds elapsed on the steady clock since `start`. The steady clock is used so that a
// change to the wall clock cannot stretch or shrink the time limits that the tests check.
long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The far end as `dolvanik-cli --serve` in its own process, started by `wrap` (as another user).
std::unique_ptr<RemoteTree> StartFarEnd(const std::string& root, std::string& error,
                                        bool unprivileged = false, int silenceSeconds = 20) {
    // The far end is the built CLI binary, whose path comes in as DOLVANIK_CLI_PATH and which runs
    // with --serve. This argument vector is what RemoteTree::Start runs, with "testhost" as the
    // machine name that appears in its messages.
    std::vector<std::string> arguments = {DOLVANIK_CLI_PATH, "--serve"};
    // The test helper wraps the arguments so the far end runs as another user. Tests that make
    // directories or files mode 0 need this, because root would read them anyway.
    if (unprivileged) arguments = test::AsUnprivilegedUser(arguments);
    ConnectOptions options;
    // The near end waits this long for an answer before it fails. The hang test passes 1 so the
    // timeout shows up quickly, while connectSeconds of 20 gives a slow start enough room.
    options.silenceSeconds = silenceSeconds;
    options.connectSeconds = 20;
    return RemoteTree::Start(arguments, "testhost", root, options, {}, error);
}

// The far end as the server function on a thread of this process.
struct InProcessFarEnd {
    // Builds a connected pair of Unix stream sockets. The near half is kept for Open, or for raw
    // bytes that a test sends. Serve on a new thread gets the far half as both its input and its
    // output.
    explicit InProcessFarEnd(ServeOptions options = {}) {
        int pair[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        near.Reset(pair[0]);
        far.Reset(pair[1]);
        // The thread captures `this`, so the object must outlive it, and the destructor joins it.
        // `status` stays -1 until Serve returns, so tests read `status` and `error` only after the
        // thread is joined.
        thread =
            std::thread([this, options] { status = Serve(far.Get(), far.Get(), options, error); });
    }
    // The order matters. Destroying the tree and closing the near socket first gives Serve
    // end-of-stream, so it returns and the join cannot block forever. Tests that already joined
    // the thread are skipped here through joinable.
    ~InProcessFarEnd() {
        tree.reset();
        near.Reset();
        if (thread.joinable()) thread.join();
    }
    // The near end on the socket; false when it did not open `root`.
    bool Open(const std::string& root, std::string& failure) {
        // `near` is moved into the tree, so after Open that field is empty and the socket lives as
        // long as the tree does. `failure` gets the reason when the handshake or the opening of
        // `root` fails.
        tree = RemoteTree::OverSocket(std::move(near), "testhost", root, ConnectOptions(), {},
                                      failure);
        return tree != nullptr;
    }
    platform::UniqueFd near;
    platform::UniqueFd far;
    std::thread thread;
    // Stays -1 until Serve has returned. The protocol tests expect 2 once Serve has met bytes it
    // cannot accept.
    int status = -1;
    std::string error;
    std::unique_ptr<RemoteTree> tree;
};

// Flattens each entry into one line, name|attributes|size|seconds.nanoseconds. Two listings then
// compare as a single string, with order included, and a mismatch prints readably.
std::string Describe(const std::vector<DirEntryInfo>& entries) {
    std::string text;
    for (const DirEntryInfo& e : entries) {
        text += e.name + "|" + std::to_string(e.attributes) + "|" + std::to_string(e.size) + "|" +
                std::to_string(e.lastWriteTime) + "." + std::to_string(e.lastWriteNanoseconds) +
                "\n";
    }
    return text;
}

TEST(RemoteTree, TheWalkListsEveryByteOfANameAndCaseTwinsAsTheLocalListingDoes) {
    test::TempDir dir;
    const std::string root = dir / "tree/";
    // Bytes 1 to 255 without '/', so 254 one-byte names, each prefixed with "n". NUL is left out
    // because the loop starts at 1, and '/' is skipped because it cannot be part of a name.
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '/') continue;
        test::WriteFile(root + "n" + std::string(1, static_cast<char>(byte)), "x");
    }
    test::WriteFile(root + "a.txt", "lower");
    // a.txt and A.txt, like Sub and SUB below, are distinct entries on a case-sensitive
    // filesystem. Both twins must come through the walk instead of being folded into one.
    test::WriteFile(root + "A.txt", "upper!");
    test::WriteFile(root + "Sub/in.txt", "1");
    test::WriteFile(root + "SUB/in.txt", "22");
    test::WriteFile(root + "Sub/deeper/x", "333");
    // A fixed mtime with a nonzero nanosecond part checks that sub-second precision survives the
    // trip over the connection.
    test::SetMtime(root + "a.txt", 1700000000, 123456789);

    std::string error;
    auto tree = StartFarEnd(root, error);
    ASSERT_TRUE(tree) << error;
    WalkOptions walk;
    ASSERT_EQ(tree->StartWalk(walk, error), 0) << error;
    // The listings come by themselves: nothing is asked per directory.
    const int64_t sentForTheWalk = tree->BytesSent();
    // The order of a depth-first scan entering each subdirectory as its listing has it.
    std::vector<std::string> order;
    // Recomputes the expected order from local listings. Each directory is recorded first, then
    // its subdirectories are visited recursively in the order the local listing gives them.
    std::function<void(const std::string&)> visit = [&](const std::string& relative) {
        order.push_back(relative);
        std::vector<DirEntryInfo> local;
        ASSERT_EQ(platform::ListDirectory(root + relative, local), 0);
        for (const DirEntryInfo& e : local) {
            if ((e.attributes & platform::kAttrDirectory) != 0)
                visit(relative.empty() ? e.name : relative + "/" + e.name);
        }
    };
    visit("");
    // The root, Sub, SUB and Sub/deeper make four directories. How Sub and SUB are ordered depends
    // only on the listing.
    ASSERT_EQ(order.size(), 4u);
    for (const std::string& relative : order) {
        std::vector<DirEntryInfo> local;
        std::vector<DirEntryInfo> far;
        ASSERT_EQ(platform::ListDirectory(root + relative, local), 0);
        // Asked in scan order, each Take is served from what the walk already sent, so it adds no
        // request.
        ASSERT_EQ(tree->Take(relative, far), 0) << relative;
        EXPECT_EQ(Describe(far), Describe(local)) << relative;
    }
    // A floor on the received bytes, 255 * 30 = 7650, which shows that the byte-named listings
    // really crossed the connection.
    EXPECT_GT(tree->BytesReceived(), 255 * 30);
    // No bytes have been sent since StartWalk, which shows that Take never asks the far end for a
    // directory.
    EXPECT_EQ(tree->BytesSent(), sentForTheWalk);
}

TEST(RemoteTree, TheWalkRunsAheadOnlyAsFarAsTheNearEndHoldsListings) {
    test::TempDir dir;
    const std::string root = dir / "tree/";
    // 300 directories of 10 files each, so the walk has 300 + 3000 entries to send.
    for (int d = 0; d < 300; ++d) {
        for (int f = 0; f < 10; ++f) {
            test::WriteFile(root + "d" + std::to_string(d) + "/f" + std::to_string(f), "x");
        }
    }
    std::string error;
    auto tree = StartFarEnd(root, error);
    ASSERT_TRUE(tree) << error;
    WalkOptions walk;
    // A limit that is tiny next to the tree's 3300 entries, so what arrives during the pause is a
    // small share of the total.
    walk.aheadEntries = 40;  // the root's listing, then a few of the directories
    ASSERT_EQ(tree->StartWalk(walk, error), 0) << error;
    // A scan busy with directory 1 takes nothing for a while: the far end stops ahead.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // What arrived while nothing was taken. The final check requires it to be less than a fifth of
    // everything received.
    const int64_t heldWhileWaiting = tree->BytesReceived();
    // Fallbacks is a process-wide counter in TreeReader. It must not rise during this test, which
    // shows that every directory came from the walk and none was asked for separately.
    const uint64_t fallbacks = platform::TreeReader::Fallbacks();
    std::vector<DirEntryInfo> listing;
    std::vector<std::string> enter;
    // The three-argument Take also fills `enter` with the relative paths the walk will go into, in
    // its order. Here that is all 300 subdirectories.
    ASSERT_EQ(tree->Take("", listing, enter), 0);
    EXPECT_EQ(listing.size(), 300u);
    ASSERT_EQ(enter.size(), 300u);
    // Then it goes on as the scan takes the listings, to the end.
    for (const std::string& sub : enter) {
        ASSERT_EQ(tree->Take(sub, listing), 0) << sub;
        EXPECT_EQ(listing.size(), 10u) << sub;
    }
    EXPECT_EQ(platform::TreeReader::Fallbacks(), fallbacks);
    // For example, if 100 KB arrived in total, at most 20 KB of it may have come during the
    // half-second pause.
    EXPECT_LT(heldWhileWaiting * 5, tree->BytesReceived());
}

TEST(RemoteTree, TheWalksChoiceComesWithEachListingAndADirectoryAskedOutOfOrderIsAFallback) {
    test::TempDir dir;
    const std::string root = dir / "tree/";
    test::WriteFile(root + "keep/a", "a");
    test::WriteFile(root + "build/b", "b");
    test::WriteFile(root + "also/c", "c");
    // In a process of its own: the count of fallbacks is the process's.
    const auto outcome = test::RunInChild(30, [&] {
        std::string error;
        auto tree = StartFarEnd(root, error);
        if (!tree) return "no far end: " + error;
        WalkOptions walk;
        // "build/" keeps the walk out of build, so only keep and also are entered.
        walk.patterns = {"build/"};
        if (tree->StartWalk(walk, error) != 0) return "no walk: " + error;
        const uint64_t before = platform::TreeReader::Fallbacks();
        std::string text;
        std::vector<DirEntryInfo> listing;
        std::vector<std::string> enter;
        // The root's Take returns the two directories to enter, and no fallback is counted yet.
        tree->Take("", listing, enter);
        for (const std::string& name : enter) text += name + " ";
        text += "| fallbacks " + std::to_string(platform::TreeReader::Fallbacks() - before);
        // The walk comes to the first directory it enters next; another one is asked instead.
        const std::string other = enter.empty() ? "" : enter.back();
        tree->Take(other, listing, enter);
        text += " | " + std::to_string(listing.size()) + " in " + other + ", fallbacks " +
                std::to_string(platform::TreeReader::Fallbacks() - before);
        return text;
    });
    ASSERT_TRUE(outcome);
    // The expected text is built from the local listing order without build. For example, if also
    // came first it reads "also keep | fallbacks 0 | 1 in keep, fallbacks 1".
    std::vector<std::string> local;
    for (const std::string& name : test::ListNames(root)) {
        if (name != "build") local.push_back(name);
    }
    ASSERT_EQ(local.size(), 2u);
    EXPECT_EQ(*outcome,
              local[0] + " " + local[1] + " | fallbacks 0 | 1 in " + local[1] + ", fallbacks 1");
}

TEST(RemoteTree, ARootThatCannotBeOpenedIsToldWithItsMachine) {
    test::TempDir dir;
    test::WriteFile(dir / "file", "x");
    // Start must fail both for a path that does not exist and for a regular file. The error must
    // name the root together with the host given to Start.
    for (const std::string& root : {dir / "missing", dir / "file"}) {
        std::string error;
        EXPECT_FALSE(StartFarEnd(root, error));
        EXPECT_NE(error.find("Das Verzeichnis '" + root + "' auf testhost kann nicht gelesen"),
                  std::string::npos)
            << error;
    }
}

TEST(RemoteTree, ExcludedDirectoriesAreNeverReadAtTheFarEnd) {
    test::TempDir dir;
    const std::string root = dir / "tree/";
    test::WriteFile(root + "keep/a.c", "a");
    test::WriteFile(root + "keep/a.o", "o");
    test::WriteFile(root + "build/x", "x");
    test::WriteFile(root + "secret/y", "y");
    // With mode 0 an unprivileged far end cannot read build or secret, so any attempt to list them
    // fails with EACCES.
    test::Chmod(root + "build", 0);
    test::Chmod(root + "secret", 0);
    std::string error;
    auto tree = StartFarEnd(root, error, true);
    // An empty wrapper means no way was found to drop privileges while running as root. The test
    // is then skipped instead of failed.
    if (!tree && test::AsUnprivilegedUser({"x"}).empty()) GTEST_SKIP() << "no setpriv as root";
    ASSERT_TRUE(tree) << error;

    // Without patterns the unreadable directories are read, and fail.
    auto unreadable = [&](WalkOptions walk) {
        std::string failed;
        EXPECT_EQ(tree->StartWalk(walk, error), 0) << error;
        // `order` starts at the root and grows as listings arrive. `failed` collects "path:errno "
        // for each failed Take and flags any a.o entry, which the *.o pattern should have removed.
        std::vector<std::string> order = {""};
        for (size_t i = 0; i < order.size(); ++i) {
            std::vector<DirEntryInfo> listing;
            const int code = tree->Take(order[i], listing);
            if (code != 0) failed += order[i] + ":" + std::to_string(code) + " ";
            // The subdirectories next, in the listing's order: the scan's depth-first walk.
            std::vector<std::string> subdirectories;
            for (const DirEntryInfo& e : listing) {
                if ((e.attributes & platform::kAttrDirectory) != 0) {
                    subdirectories.push_back(order[i].empty() ? e.name : order[i] + "/" + e.name);
                }
                if (e.name == "a.o") failed += "a.o listed ";
            }
            // Inserting at i + 1 puts a directory's children before its later siblings, which
            // gives a depth-first order. For example, ["", build, keep, secret] becomes ["",
            // build, …children of build, keep, secret] once build is taken.
            order.insert(order.begin() + static_cast<long>(i) + 1, subdirectories.begin(),
                         subdirectories.end());
        }
        return failed;
    };
    // With no patterns, both locked directories are listed and fail with EACCES, and the walk
    // carries on past them.
    const std::string before = unreadable(WalkOptions());
    EXPECT_NE(before.find("build:" + std::to_string(EACCES)), std::string::npos) << before;
    EXPECT_NE(before.find("secret:" + std::to_string(EACCES)), std::string::npos) << before;
    WalkOptions excluding;
    excluding.patterns = {"build/", "*.o"};
    // patternLists carries the text of a pattern file. The comment line is ignored, and the line
    // /secret excludes the secret directory.
    excluding.patternLists = {"# a pattern file\n/secret\n"};
    // An empty result means no directory failed and no a.o entry appeared.
    EXPECT_EQ(unreadable(excluding), "");
    // A directory listed by itself follows the last walk's patterns.
    std::vector<DirEntryInfo> keep;
    // List after a walk applies that walk's patterns. keep therefore shows a.c only, because a.o
    // is filtered out by *.o.
    EXPECT_EQ(tree->List("keep", keep), 0);
    ASSERT_EQ(keep.size(), 1u);
    EXPECT_EQ(keep[0].name, "a.c");

    // A pattern the far end cannot take is told with its own message.
    WalkOptions wrong;
    wrong.patterns = {"[unclosed"};
    // A malformed glob is refused at StartWalk with EINVAL, and the error quotes the pattern.
    EXPECT_EQ(tree->StartWalk(wrong, error), EINVAL);
    EXPECT_NE(error.find("[unclosed"), std::string::npos) << error;
}

TEST(RemoteTree, OnlyThePairedSubdirectoriesAreEnteredInPassTwo) {
    test::TempDir dir;
    const std::string root = dir / "tree/";
    test::WriteFile(root + "sub/a", "a");
    test::WriteFile(root + "only2/b", "b");
    // The first tree has "Sub" at its root, while the directory on disk is "sub". The test expects
    // sub to be entered even so.
    Dir1Subdirectories dir1 = {{"", {"Sub"}}};
    std::string error;
    auto tree = StartFarEnd(root, error);
    ASSERT_TRUE(tree) << error;
    WalkOptions walk;
    walk.onlyPairedWith = &dir1;
    ASSERT_EQ(tree->StartWalk(walk, error), 0) << error;
    std::vector<DirEntryInfo> listing;
    EXPECT_EQ(tree->Take("", listing), 0);
    // The root listing still holds both sub and only2. Pairing limits which directories are
    // entered, not what is listed.
    EXPECT_EQ(listing.size(), 2u);
    EXPECT_EQ(tree->Take("sub", listing), 0);
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing[0].name, "a");
}

TEST(RemoteTree, NoRequestReachesOutsideTheTree) {
    test::TempDir dir;
    const std::string root = dir / "tree/";
    test::WriteFile(root + "in.txt", "inside");
    test::WriteFile(root + "sub/deep.txt", "deep");
    test::WriteFile(dir / "outside.txt", "secret");
    test::MakeSymlink("in.txt", root + "link-in");
    test::MakeSymlink("../in.txt", root + "sub/link-up-in");
    test::MakeSymlink("../outside.txt", root + "link-out");
    test::MakeSymlink(dir.Path(), root + "dirlink-out");
    test::MakeSymlink("sub", root + "dirlink-in");
    test::MakeSymlink("/etc/passwd", root + "link-absolute");
    std::string error;
    auto tree = StartFarEnd(root, error);
    ASSERT_TRUE(tree) << error;

    struct Case {
        std::string name;
        // Each case gives the expected errno of a Stat and of a List. A path that leaves the tree
        // by "..", by an absolute name or through a link gives EXDEV. A listing through any
        // symlink gives ELOOP, and a listing of a file gives ENOTDIR.
        int stat;  // the error number of a stat
        int list;  // of a listing of it as a directory
    };
    const Case cases[] = {
        {"in.txt", 0, ENOTDIR},
        {"link-in", 0, ELOOP},
        {"sub/link-up-in", 0, ELOOP},
        {"sub", 0, 0},
        {"sub/../in.txt", 0, ENOTDIR},
        {"../outside.txt", EXDEV, EXDEV},
        {"sub/../../outside.txt", EXDEV, EXDEV},
        {"/etc/passwd", EXDEV, EXDEV},
        {"link-out", EXDEV, ELOOP},
        {"link-absolute", EXDEV, ELOOP},
        {"dirlink-out/outside.txt", EXDEV, ELOOP},
        {"dirlink-in/deep.txt", 0, ELOOP},
        {"dirlink-in", 0, ELOOP},
        {std::string("in.txt\0/../../x", 15), EINVAL, EINVAL},
    };
    for (const Case& c : cases) {
        DirEntryInfo info;
        EXPECT_EQ(tree->Stat(c.name, info), c.stat) << c.name;
        std::vector<DirEntryInfo> listing;
        EXPECT_EQ(tree->List(c.name, listing), c.list) << c.name;
        DigestAnswer answer;
        // A digest asked for the same path must fail at open with the stat's errno whenever the
        // stat fails. When the stat succeeds, the digest either hashes the file or reports that it
        // is not a regular file, as sub and dirlink-in are not.
        ASSERT_EQ(tree->WaitDigest(tree->AskDigest(c.name, -1), answer), 0);
        if (c.stat == 0) {
            EXPECT_TRUE(answer.failure == FileFailure::kNone ||
                        answer.failure == FileFailure::kNotRegular)
                << c.name;
        } else {
            EXPECT_EQ(answer.failure, FileFailure::kOpen) << c.name;
            EXPECT_EQ(answer.code, c.stat) << c.name;
            if (c.stat == EXDEV) {
                // For an EXDEV open failure, FileFailureText produces the message saying that the
                // path lies outside the compared directory.
                EXPECT_NE(FileFailureText(answer, "h:x", "x", "h:x")
                              .find("liegt außerhalb des verglichenen Verzeichnisses"),
                          std::string::npos);
            }
        }
    }
    // The listing shows links as what they lead to inside the tree, and leaves out the links that
    // lead out of it as it leaves out dangling ones; links to directories are never entered.
    std::vector<DirEntryInfo> listing;
    // Of the root's links, only link-in remains in the listing. link-out, link-absolute,
    // dirlink-out and dirlink-in are all absent. The names are sorted first so that the listing's
    // order does not matter.
    ASSERT_EQ(tree->List("", listing), 0);
    std::vector<std::string> names;
    for (const DirEntryInfo& e : listing) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"in.txt", "link-in", "sub"}));
}

TEST(RemoteTree, DigestsAreThoseOfSha256sumAndManyAreInFlight) {
    test::TempDir dir;
    const std::string root = dir / "tree/";
    // Sizes around kDataChunk exercise the chunk boundaries: one byte under, exactly one chunk and
    // one byte over. The list also has an empty file, a one-byte file and a multi-megabyte file.
    const size_t sizes[] = {0, 1, kDataChunk - 1, kDataChunk, kDataChunk + 1, 3 * 1000 * 1000};
    std::vector<std::string> names;
    for (size_t size : sizes) {
        names.push_back("f" + std::to_string(size));
        test::WriteFile(root + names.back(), test::PatternContent(size));
    }
    for (int i = 0; i < 300; ++i) {
        names.push_back("small/" + std::to_string(i));
        test::WriteFile(root + names.back(), "content " + std::to_string(i));
    }
    std::string error;
    auto tree = StartFarEnd(root, error);
    ASSERT_TRUE(tree) << error;
    std::vector<uint32_t> tickets;
    // All 306 digests are asked for before any is awaited, so many are in flight at once. Each
    // passes the file's real size, so none should come back as changed.
    for (const std::string& name : names) {
        tickets.push_back(
            tree->AskDigest(name, static_cast<int64_t>(test::ReadFile(root + name).size())));
    }
    for (size_t i = 0; i < names.size(); ++i) {
        DigestAnswer answer;
        ASSERT_EQ(tree->WaitDigest(tickets[i], answer), 0) << names[i];
        EXPECT_EQ(answer.failure, FileFailure::kNone) << names[i];
        // The six sized files and every 50th name (50, 100 … 300) are checked against the first 64
        // characters of sha256sum's output. The rest are compared with DigestOf, which keeps the
        // test fast.
        if (i < std::size(sizes) || i % 50 == 0) {
            const auto sum = test::RunProcess({"/usr/bin/sha256sum", root + names[i]});
            EXPECT_EQ(answer.digest.Hex(), sum.out.substr(0, 64)) << names[i];
        } else {
            EXPECT_EQ(answer.digest, DigestOf(test::ReadFile(root + names[i]))) << names[i];
        }
    }
    // A read brings the bytes themselves, and the digest of what it sent.
    const std::string big = root + names[std::size(sizes) - 1];
    // AskRead asks for the 3,000,000-byte file itself. ReadNext hands out chunks until `finished`
    // is set, and `end` then holds the failure and the digest of what was sent.
    const uint32_t read = tree->AskRead(names[std::size(sizes) - 1], 3 * 1000 * 1000);
    std::string bytes;
    std::string chunk;
    bool finished = false;
    DigestAnswer end;
    while (!finished) {
        ASSERT_EQ(tree->ReadNext(read, chunk, finished, end), 0);
        bytes += chunk;
    }
    EXPECT_EQ(end.failure, FileFailure::kNone);
    EXPECT_EQ(bytes, test::ReadFile(big));
    EXPECT_EQ(end.digest, DigestOf(bytes));
}

TEST(RemoteTree, FilesThatCannotBeReadAtTheFarEndFailAsTheLocalComparisonSays) {
    test::TempDir dir;
    const std::string root = dir / "tree/";
    test::WriteFile(root + "locked", "no rights");
    test::Chmod(root + "locked", 0);
    test::WriteFile(root + "five", "12345");
    test::MakeFifo(root + "fifo");
    test::MakeDirs(root + "dir");
    std::string error;
    auto tree = StartFarEnd(root, error, true);
    if (!tree && test::AsUnprivilegedUser({"x"}).empty()) GTEST_SKIP() << "no setpriv as root";
    ASSERT_TRUE(tree) << error;
    struct Case {
        const char* name;
        int64_t size;
        FileFailure failure;
        int code;
    };
    // locked fails at open with EACCES and missing with ENOENT. fifo and dir are not regular files
    // and carry code 0. five asked with size 4 counts as changed, while five with its real size 5
    // succeeds.
    const Case cases[] = {
        {"locked", 9, FileFailure::kOpen, EACCES}, {"missing", 1, FileFailure::kOpen, ENOENT},
        {"fifo", 0, FileFailure::kNotRegular, 0},  {"dir", 0, FileFailure::kNotRegular, 0},
        {"five", 4, FileFailure::kChanged, 0},  // not the size the scan saw
        {"five", 5, FileFailure::kNone, 0},
    };
    for (const Case& c : cases) {
        DigestAnswer answer;
        ASSERT_EQ(tree->WaitDigest(tree->AskDigest(c.name, c.size), answer), 0);
        EXPECT_EQ(answer.failure, c.failure) << c.name;
        EXPECT_EQ(answer.code, c.code) << c.name;
        // The message is built from the remote name, a local path and a remote path. For an open
        // failure it lists both paths on their own lines, and for kNone it is empty.
        const std::string text =
            FileFailureText(answer, "nas:/t/" + std::string(c.name), "/here/x", "nas:/t/x");
        const char* expected =
            c.failure == FileFailure::kOpen ? "Fehler beim Lesen der Dateien:\n/here/x\nnas:/t/x"
            : c.failure == FileFailure::kNotRegular ? "keine reguläre Datei"
            : c.failure == FileFailure::kChanged    ? "während des Vergleichs geändert"
                                                    : "";
        EXPECT_NE(text.find(expected), std::string::npos) << text;
        if (c.failure == FileFailure::kNone) {
            EXPECT_EQ(text, "");
        }
        // A read fails the same way.
        const uint32_t read = tree->AskRead(c.name, c.size);
        std::string chunk;
        bool finished = false;
        DigestAnswer end;
        while (!finished) ASSERT_EQ(tree->ReadNext(read, chunk, finished, end), 0);
        EXPECT_EQ(end.failure, c.failure) << c.name;
    }
}

TEST(RemoteTree, AFileWrittenWhileItIsHashedIsChanged) {
    test::TempDir dir;
    const std::string root = dir / "tree/";
    // 4 << 30 = 4294967296 bytes in a sparse file. That is large enough that hashing is still
    // running when the write lands.
    const int64_t size = int64_t{4} << 30;
    test::MakeSparseFile(root + "big", size, 'z');
    std::string error;
    auto tree = StartFarEnd(root, error);
    ASSERT_TRUE(tree) << error;
    const uint32_t ticket = tree->AskDigest("big", size);
    const auto start = Clock::now();
    // Waits up to 10 s for the first progress, so the write comes after hashing has started and
    // not before the file was opened.
    while (tree->DigestProgress(ticket) == 0 && MillisecondsSince(start) < 10000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FILE* file = std::fopen((root + "big").c_str(), "r+");
    ASSERT_NE(file, nullptr);
    // One byte is overwritten in place, so the size stays the same. The far end must still answer
    // kChanged.
    std::fputc('!', file);
    std::fclose(file);
    DigestAnswer answer;
    ASSERT_EQ(tree->WaitDigest(ticket, answer), 0);
    EXPECT_EQ(answer.failure, FileFailure::kChanged);
}

TEST(RemoteTree, AVersionMismatchNamesBothVersionsAndHowToUpdate) {
    // A far end of another version: its greeting, then nothing it could understand.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    platform::UniqueFd far(pair[1]);
    // The byte right after kGreetingMagic is set to 99. The error is then expected to report
    // protocol version 99 next to this side's kProtocolVersion.
    std::string greeting = Greeting("7.0.0.0");
    greeting[kGreetingMagic.size()] = 99;
    ASSERT_EQ(SendAll(far.Get(), greeting), 0);
    std::string error;
    auto tree = RemoteTree::OverSocket(platform::UniqueFd(pair[0]), "nas", "/srv", ConnectOptions(),
                                       {}, error);
    // OverSocket must refuse the far end. The error names the host, the far end's program version,
    // both protocol versions and a hint text.
    EXPECT_FALSE(tree);
    for (const std::string& part :
         {std::string("nas"), std::string("dolvanik 7.0.0.0"), std::string("Protokollversion 99"),
          "Version " + std::to_string(kProtocolVersion), std::string("EntferntesProgramm")}) {
        EXPECT_NE(error.find(part), std::string::npos) << part << " in " << error;
    }

    // The far end meets a near end of another version the same way.
    InProcessFarEnd farEnd;
    std::string ours = Greeting("7.0.0.0");
    ours[kGreetingMagic.size()] = 99;
    // The reverse direction: the same altered greeting goes into Serve, which must return 2 with a
    // message naming both versions. The thread is joined here, so the destructor's joinable check
    // skips the join.
    ASSERT_EQ(SendAll(farEnd.near.Get(), ours), 0);
    farEnd.thread.join();
    EXPECT_EQ(farEnd.status, 2);
    EXPECT_NE(farEnd.error.find("version 99, this one version " + std::to_string(kProtocolVersion)),
              std::string::npos)
        << farEnd.error;
}

TEST(RemoteTree, GarbageEndsTheConnectionWithAMessageAtEitherEnd) {
    // To the far end: a frame that claims far more than any frame may hold.
    {
        InProcessFarEnd farEnd;
        // A valid greeting comes first so that the server gets as far as reading frames.
        std::string bytes = Greeting("x");
        bytes += std::string("\xf0\xff\xff\x7f", 4) + std::string(64, 'A');
        ASSERT_EQ(SendAll(farEnd.near.Get(), bytes), 0);
        farEnd.thread.join();
        EXPECT_EQ(farEnd.status, 2);
        EXPECT_NE(farEnd.error.find("not valid"), std::string::npos) << farEnd.error;
    }
    // To the far end: a request before the tree is named, and a text longer than its frame.
    for (const std::string& fields :
         {std::string("\x05\x00\x00\x00", 4), std::string("\xff\xff\x00\x00"
                                                          "ab",
                                                          6)}) {
        InProcessFarEnd farEnd;
        // The message type follows the field size. The four-byte fields go as kStat before any
        // kOpen, and the six-byte fields go as kOpen.
        FrameWriter frame(fields.size() == 4 ? Message::kStat : Message::kOpen, 1);
        frame.Raw(fields);
        ASSERT_EQ(SendAll(farEnd.near.Get(), Greeting("x") + frame.Finish()), 0);
        farEnd.thread.join();
        EXPECT_EQ(farEnd.status, 2);
        EXPECT_FALSE(farEnd.error.empty());
    }
    // To the near end: what a login script prints, a frame too large, an answer that lies.
    struct Case {
        std::string bytes;
        const char* part;
    };
    // `good` is a greeting plus a kOpened frame with 0, which is enough for OverSocket to succeed.
    // The bad bytes that follow it only show up at the first request.
    FrameWriter opened(Message::kOpened, 0);
    opened.I32(0);
    const std::string good = Greeting("1") + opened.Finish();
    FrameWriter lying(Message::kListing, 1);
    // Claims 1,000,000 entries, none of which follow.
    lying.Text("").I32(0).U8(0).U32(1000000);
    FrameWriter dotdot(Message::kListing, 1);
    // Claims one entry, named "..". The near end must reject it the same way as the lying frame.
    dotdot.Text("").I32(0).U8(0).U32(1).Text("..").U32(0).U32(0).I64(0).I64(0);
    // Each case pairs its bytes with the part of the message expected for them. The login-script
    // case is quoted with its newline escaped as \x0a.
    const Case cases[] = {
        {"Last login: yesterday\n", "statt der Begrüßung kam \"Last login: yesterday\\x0a\""},
        {good + std::string("\x00\x00\x00\x40\x41", 5), "erlaubt sind höchstens 1048576"},
        {good + lying.Finish(), "Datenblock der Art 65"},
        {good + dotdot.Finish(), "Datenblock der Art 65"},
    };
    for (const Case& c : cases) {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        platform::UniqueFd far(pair[1]);
        ASSERT_EQ(SendAll(far.Get(), c.bytes), 0);
        std::string error;
        ConnectOptions options;
        options.connectSeconds = 5;
        options.silenceSeconds = 5;
        auto tree =
            RemoteTree::OverSocket(platform::UniqueFd(pair[0]), "nas", "/srv", options, {}, error);
        // When the handshake passes, the first List must return kConnectionFailed, and the message
        // then comes from Failure().
        if (tree) {
            std::vector<DirEntryInfo> listing;
            EXPECT_EQ(tree->List("", listing), kConnectionFailed);
            error = tree->Failure();
        }
        // Every case shares the common phrase about the protocol and adds its own specific part.
        EXPECT_NE(error.find("nicht im Protokoll von Dolvanik"), std::string::npos) << error;
        EXPECT_NE(error.find(c.part), std::string::npos) << error;
    }
}

TEST(RemoteTree, AFarEndThatDiesOrFallsSilentEndsTheRunWithoutAHang) {
    test::TempDir dir;
    const std::string root = dir / "tree/";
    // A 64 GiB sparse file keeps a digest busy for the whole test.
    test::MakeSparseFile(root + "huge", int64_t{64} << 30, 'z');
    test::WriteFile(root + "small", "s");
    {
        std::string error;
        auto tree = StartFarEnd(root, error);
        ASSERT_TRUE(tree) << error;
        const uint32_t ticket = tree->AskDigest("huge", -1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(tree->Process(), SIGKILL);
        DigestAnswer answer;
        const auto start = Clock::now();
        // After SIGKILL, the wait must end with kConnectionFailed within 5 s, and the failure text
        // must name the host.
        EXPECT_EQ(tree->WaitDigest(ticket, answer), kConnectionFailed);
        EXPECT_LT(MillisecondsSince(start), 5000);
        EXPECT_NE(tree->Failure().find("Die Verbindung zu testhost ist abgebrochen"),
                  std::string::npos)
            << tree->Failure();
        // Once the connection has failed, AskDigest returns ticket 0.
        EXPECT_EQ(tree->AskDigest("small", 1), 0u);  // nothing more is asked of it
    }
    {
        std::string error;
        // silenceSeconds is 1. SIGSTOP freezes the far end, so the socket stays open but silent,
        // and Stat must fail with a message that names the one second.
        auto tree = StartFarEnd(root, error, false, 1);
        ASSERT_TRUE(tree) << error;
        ::kill(tree->Process(), SIGSTOP);
        DirEntryInfo info;
        EXPECT_EQ(tree->Stat("small", info), kConnectionFailed);
        EXPECT_NE(tree->Failure().find("antwortet seit 1 Sekunden nicht"), std::string::npos)
            << tree->Failure();
        ::kill(tree->Process(), SIGCONT);
    }
}

TEST(RemoteTree, CancelStopsTheFarEndAtOnce) {
    test::TempDir dir;
    const std::string root = dir / "tree/";
    test::MakeSparseFile(root + "huge", int64_t{64} << 30, 'z');
    test::WriteFile(root + "small", "s");
    // One worker at the far end: the small file is hashed only once the huge one has stopped.
    ServeOptions options;
    options.workers = 1;
    InProcessFarEnd farEnd(options);
    std::string error;
    ASSERT_TRUE(farEnd.Open(root, error)) << error;
    RemoteTree& tree = *farEnd.tree;
    // With a single worker, small can only be hashed once huge has let go of that worker.
    const uint32_t huge = tree.AskDigest("huge", -1);
    const auto started = Clock::now();
    while (tree.DigestProgress(huge) == 0 && MillisecondsSince(started) < 10000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto start = Clock::now();
    // Cancel must end the huge digest with ECANCELED and free the worker. small's digest then
    // completes, and all of this must happen within 2 s.
    tree.Cancel();
    DigestAnswer answer;
    EXPECT_EQ(tree.WaitDigest(huge, answer), ECANCELED);
    ASSERT_EQ(tree.WaitDigest(tree.AskDigest("small", 1), answer), 0);
    const long long cancelled = MillisecondsSince(start);
    std::printf("far end free again %lld ms after the cancel\n", cancelled);
    EXPECT_EQ(answer.failure, FileFailure::kNone);
    EXPECT_LT(cancelled, 2000);  // a hang, not a speed, is what this catches

    // A far end in its own process ends when the connection closes in the middle of the work.
    auto process = StartFarEnd(root, error);
    ASSERT_TRUE(process) << error;
    const uint32_t again = process->AskDigest("huge", -1);
    // `started` is still the first part's start time, so this 20-second limit counts from there.
    while (process->DigestProgress(again) == 0 && MillisecondsSince(started) < 20000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const pid_t pid = process->Process();
    const auto closing = Clock::now();
    process.reset();  // waits for the far end; it is terminated only after two seconds
    const long long ended = MillisecondsSince(closing);
    std::printf("far end ended %lld ms after the connection closed\n", ended);
    // Under 1500 ms, below the two-second termination, which means the far end ended by itself
    // once the connection closed.
    EXPECT_LT(ended, 1500);
    // kill with signal 0 only checks whether the process exists. It must fail because the process
    // has already ended and been waited for.
    EXPECT_NE(::kill(pid, 0), 0);
}

}  // namespace
}  // namespace dolvanik::remote
