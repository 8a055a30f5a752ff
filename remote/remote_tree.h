// A directory tree on another machine, read where it lives.
//
// How the pieces work together:
//
//   location.h     turns what the user typed ("host:path", "ssh://user@host:2222/path") into a
//                  RemoteLocation; a local path stays local.
//   ssh_command.h  makes the argument vector that starts the far end through the system's ssh
//                  (settings SshProgramm and EntferntesProgramm): `ssh ... -- host 'dolvanik-cli'
//                  --serve`. No shell of this machine sees it, and no name of a file is on it.
//   wire.h         the protocol: a greeting with the protocol version from each end, then
//                  frames (length, type, request id, fields), each field checked against the
//                  frame's length before it is taken.
//   server.h       the far end, `dolvanik-cli --serve`: serves the tree the first request names,
//                  opens nothing that is not beneath it, walks it by the scan's own rules
//                  (engine/walk_rules.h) ahead of the scan and streams the listings, hashes files
//                  (file_digest.h: SHA-256, with the checks of the local content comparison) on a
//                  few threads, streams a file's bytes within a window the near end grants.
//   RemoteTree     (this file) the near end: starts the far end, greets it, opens the tree, and
//                  offers the calls a tree source needs: the walk's listings in the scan's order,
//                  list, stat, digests (many in flight at once) and reads. A thread of its own
//                  reads every answer as it comes, so that the far end never waits on the scan,
//                  and watches for silence: a far end that says nothing for too long, dies or
//                  sends garbage ends the connection with a German message (Failure()), never a
//                  hang.
//   remote_source.h  the tree source of the comparison (engine/tree_source.h) on a RemoteTree, and
//                  OpenTree, which the front ends give the run: a local path, or a far end
//                  connected to.
//   write_wire.h   the write half of the protocol, for the copy and the move: make a directory,
//                  fetch a file, write a file (put in place only when its digest agrees), remove
//                  a file; write_server.h serves it at the far end, remote_tree_write.h is its
//                  near end (engine/tree_write.h), on a RemoteTree that a tree source of the
//                  same directory may share.
//   connections.h  the connections of work that reaches a far directory more than once, each
//                  made once and kept.
//
// Every call returns 0, the far end's error number for the file or directory it concerns
// (ENOENT, EACCES, EXDEV for a name outside the tree ...), ECANCELED when it was cancelled, or
// kConnectionFailed when the connection is gone: the run then ends as a cancelled one and shows
// Failure().
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/app_settings.h"
#include "engine/tree_source.h"
#include "engine/walk_rules.h"
#include "platform/dir_search.h"
#include "platform/unique_fd.h"
#include "remote/location.h"
#include "remote/wire.h"

namespace dolvanik::remote {

// The answer of a call whose connection is gone; RemoteTree::Failure() says why.
inline constexpr int kConnectionFailed = kTreeUnreachable;

struct ConnectOptions {
    std::string sshProgram;     // the setting SshProgramm; empty: "ssh"
    std::string remoteProgram;  // the setting EntferntesProgramm; empty: "dolvanik-cli"
    bool askPassSet = false;    // SSH_ASKPASS is set: ssh may ask for a password itself
    // How long the far end may stay silent while an answer is awaited (it sends a sign of life
    // every second while it works), and how long the connection may take to be made.
    int silenceSeconds = 60;
    int connectSeconds = 60;
    // The far end's ssh in a process group of its own, so that a Ctrl-C on the terminal reaches
    // only this program, which ends the far end in order. Off where ssh must ask on the terminal.
    bool ownProcessGroup = true;

    bool operator==(const ConnectOptions&) const = default;
};

// How a front end reaches a far end: by the programs of the settings (SshProgramm,
// EntferntesProgramm). On a terminal ssh may ask for a password there and shares the program's
// process group, so that a Ctrl-C ends it too; elsewhere (the window, a terminal front end
// without a terminal) it asks only through SSH_ASKPASS, or not at all.
ConnectOptions FrontEndConnectOptions(const std::string& sshProgram,
                                      const std::string& remoteProgram, bool onTerminal);

// The rules of a walk, as the scan reads a tree: the attribute switches of the settings, the
// exclusion patterns (checked at the near end before; the far end leaves out what they match and
// never reads an excluded directory), and the subdirectories to enter.
struct WalkOptions {
    bool withSubdirectories = true;
    // Pass 2 with "only directory 1's subdirectories": enter only those that pair with these.
    const Dir1Subdirectories* onlyPairedWith = nullptr;
    AppSettings settings;                   // only the attribute switches count
    std::vector<std::string> patterns;      // as ExclusionFilter::Add takes them
    std::vector<std::string> patternLists;  // texts of one pattern a line, as AddLines takes them
    // The most entries of listings the far end sends ahead of the scan, each listing counting one
    // more for itself: what the near end holds while the scan reads directory 1 is bounded.
    uint32_t aheadEntries = 100000;
};

// The answer to a digest or the end of a read: the tree source's own.
using DigestAnswer = TreeDigest;

// Asked while a call waits, about every 40 ms, on the waiting thread: true cancels (Cancel()).
using Poll = std::function<bool()>;

// The text the local content comparison reports for a file of the pair (`path1`, `path2`) that
// could not be read to its end: `path` is the failing one, as it is shown (a far end's file
// with its machine, "host:/dir/name"). A name outside the tree is said to be so. Empty when
// `answer` tells of no failure.
std::string FileFailureText(const DigestAnswer& answer, const std::string& path,
                            const std::string& path1, const std::string& path2);

// The byte of attribute switches the far end takes files by.
uint8_t TakeFilter(const AppSettings& settings);

class RemoteTree {
  public:
    // Starts the far end of `location` through ssh and opens its path. Nothing, with the
    // German message in `error`, when it cannot be started, connected or opened.
    static std::unique_ptr<RemoteTree> Connect(const RemoteLocation& location,
                                               const ConnectOptions& options, const Poll& poll,
                                               std::string& error);
    // The same with the far end started by `arguments` (ssh, or the program itself where no ssh
    // is wanted); `machine` names it in messages, `root` is the tree there.
    static std::unique_ptr<RemoteTree> Start(const std::vector<std::string>& arguments,
                                             const std::string& machine, const std::string& root,
                                             const ConnectOptions& options, const Poll& poll,
                                             std::string& error);
    // The same over a socket already connected to a far end (no process of ours).
    static std::unique_ptr<RemoteTree> OverSocket(platform::UniqueFd socket,
                                                  const std::string& machine,
                                                  const std::string& root,
                                                  const ConnectOptions& options, const Poll& poll,
                                                  std::string& error);
    // Ends the connection: the far end sees it closed and stops what it does.
    ~RemoteTree();
    RemoteTree(const RemoteTree&) = delete;
    RemoteTree& operator=(const RemoteTree&) = delete;

    const std::string& Machine() const { return machine_; }
    const std::string& Root() const { return root_; }
    // The far end's program version, from its greeting.
    const std::string& FarVersion() const { return farVersion_; }
    // Why the connection failed (German); empty while it works.
    std::string Failure() const;
    // The bytes that crossed the connection each way.
    int64_t BytesReceived() const { return received_.load(); }
    int64_t BytesSent() const { return sent_.load(); }
    // The far end's process (ssh), -1 over a socket.
    pid_t Process() const { return pid_; }

    // Starts the walk of the whole tree by `options`; its listings then come ahead of the scan.
    // EINVAL with the far end's message in `error` when a pattern is not valid there.
    int StartWalk(const WalkOptions& options, std::string& error);
    // The listing of `relativeDir` ("" for the root), the next directory of the walk as the scan
    // asks for it (TreeReader::Take), and the subdirectories the far end's walk enters into
    // `enter`. A directory asked out of the walk's order is listed by a request of its own, and
    // so is every one after it (counted as TreeReader counts its fallbacks).
    int Take(const std::string& relativeDir, std::vector<platform::DirEntryInfo>& listing,
             std::vector<std::string>& enter, const Poll& poll = {});
    int Take(const std::string& relativeDir, std::vector<platform::DirEntryInfo>& listing,
             const Poll& poll = {}) {
        std::vector<std::string> enter;
        return Take(relativeDir, listing, enter, poll);
    }
    // One directory by the rules of the last walk (its attribute switches and patterns).
    int List(const std::string& relativeDir, std::vector<platform::DirEntryInfo>& listing,
             const Poll& poll = {});
    // What `name` leads to (links followed within the tree).
    int Stat(const std::string& name, platform::DirEntryInfo& info, const Poll& poll = {});

    // Asks for the digest of `name`, which the scan saw with `size` bytes (-1: any); returns at
    // once, so that many are in flight. The ticket, 0 when the connection is gone. With `hold`
    // the ask waits until SendAsked(), any other request, a wait for a digest, or until enough
    // are held: many asks then cross the link (and ssh at both ends) in one write.
    uint32_t AskDigest(const std::string& name, int64_t size, bool hold = false);
    void SendAsked();
    // Waits for the answer to `ticket` (each ticket is waited for once); sends the asks held.
    int WaitDigest(uint32_t ticket, DigestAnswer& answer, const Poll& poll = {});
    // The bytes of `ticket`'s file hashed so far, as the far end last told.
    int64_t DigestProgress(uint32_t ticket) const;

    // Asks for the bytes of `name` (`size` as for AskDigest); they come in chunks, within a
    // window of a few megabytes that the far end does not exceed.
    uint32_t AskRead(const std::string& name, int64_t size);
    // The next chunk of `ticket` into `chunk`; at the end `finished` is set and `end` holds
    // whether the whole file came and the digest of what was sent.
    int ReadNext(uint32_t ticket, std::string& chunk, bool& finished, DigestAnswer& end,
                 const Poll& poll = {});

    // Cancels every request in flight: the far end stops them (within a fraction of a second)
    // and every waiting call returns ECANCELED. Any thread may call it. Later requests work.
    void Cancel();

    // The write half (remote_tree_write.h) has frames of its own (write_wire.h), which pass
    // through here: a request sent by AskOwn gets every answer of those kinds with its id, whole
    // and in order, from NextAnswer, until it is forgotten.
    uint32_t NewTicket() { return NewId(); }
    // Sends `frame`, a request of the kind `kind` and id `ticket`; false when the connection is
    // gone.
    bool AskOwn(FrameWriter& frame, Message kind, uint32_t ticket);
    // Sends `frame`, which gets no answer of its own (bytes, credit, an abort).
    bool SendOwn(FrameWriter& frame);
    // The next answer to `ticket`; 0, ECANCELED or kConnectionFailed.
    int NextAnswer(uint32_t ticket, Frame& answer, const Poll& poll = {});
    // Answers that still come for `ticket` are dropped.
    void Forget(uint32_t ticket);
    // An answer the write half cannot take: the far end is not to be trusted any more, and the
    // connection ends as with any frame that is not valid.
    void Garbled(const Frame& answer);

  private:
    struct Listing {
        std::string relativeDir;
        int code = 0;
        std::vector<platform::DirEntryInfo> entries;
        std::vector<std::string> enter;  // a walk's: the subdirectories it enters
    };
    struct Pending {
        Message kind{};
        bool finished = false;
        bool cancelled = false;
        Listing listing;  // kList
        platform::DirEntryInfo info;
        DigestAnswer answer;
        int64_t progress = 0;
        std::deque<std::string> data;  // kRead
        std::deque<Frame> answers;     // the write half's
        int code = 0;
        std::string message;
    };

    RemoteTree(std::string machine, std::string root, const ConnectOptions& options);
    bool Begin(platform::UniqueFd channel, const Poll& poll, std::string& error);
    void ReadAnswers();
    void Dispatch(Frame& frame);
    bool TakeListing(FieldReader& fields, Listing& into, bool& more);
    void Fail(std::string text);
    void FailFromEnd();
    std::string FarEndWords();
    bool Send(std::string& frame);
    uint32_t NewId();
    // Waits, with the lock held, until `ready` or a failure, a cancel or a poll that cancels.
    int WaitFor(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
                const Poll& poll, const bool* cancelled);
    uint32_t Ask(FrameWriter& frame, uint32_t id, Message kind, bool hold = false);
    int Request(Message kind, const std::function<void(FrameWriter&)>& fields,
                const std::function<void(Pending&)>& take, const Poll& poll);

    const std::string machine_;
    const std::string root_;
    const ConnectOptions options_;
    std::string farVersion_;
    pid_t pid_ = -1;
    platform::UniqueFd channel_;
    platform::UniqueFd errors_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string failure_;
    std::string farEndText_;  // the start of what the far end wrote on its standard error
    bool greeted_ = false;
    int openCode_ = -2;  // the answer to kOpen, -2 until it comes
    std::unordered_map<uint32_t, Pending> pending_;
    // The walk: its id, the listings that came in order, the one still coming in parts.
    uint32_t walkId_ = 0;
    bool walkDone_ = true;
    bool walkAbandoned_ = false;
    bool partOpen_ = false;
    bool partListed_ = false;  // its entries are all there; the walk's choice is still coming
    bool walkSubdirectories_ = true;
    Listing part_;
    std::deque<Listing> listings_;
    uint32_t walkWindow_ = 0;
    uint64_t walkTaken_ = 0;  // entries of listings taken and not yet given back as credit
    int64_t lastHeardMs_ = 0;

    std::mutex sendMutex_;
    std::string held_;  // asks not yet sent, with sendMutex_
    std::atomic<uint32_t> nextId_{1};
    std::atomic<int64_t> received_{0};
    std::atomic<int64_t> sent_{0};
    std::atomic<bool> closing_{false};
    // The attribute switches of the last walk, which a listing asked for by itself follows too;
    // every file until a walk has set them.
    std::atomic<uint8_t> walkFilter_{0x1f};
    std::thread reader_;
};

}  // namespace dolvanik::remote
