/*
 * Runs the near end of a connection to the far-end program over one channel: the channel of a
 * child ssh process, or a socket the caller hands in. Begin sends the greeting and the root, then
 * waits for the kOpened answer. A reader thread (ReadAnswers) parses incoming frames and checks
 * each one in Dispatch. Under mutex_, it files each frame either in the walk's listing queue or in
 * the pending_ entry of the request id that asked for it. Callers on other threads send asks
 * through Ask, Request or Send under sendMutex_, and small asks may be held back and batched.
 * Those callers block in WaitFor on changed_ until their answer arrives, they are cancelled, or
 * Fail records the connection's first failure. Walks and reads are paced by windows that the near
 * end refills with kCredit frames.
 */
#include "remote/remote_tree.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "engine/compare_document.h"
#include "platform/child_process.h"
#include "platform/system_error.h"
#include "platform/tree_reader.h"
#include "remote/ssh_command.h"
#include "remote/write_wire.h"
#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik::remote {
namespace {

using Clock = std::chrono::steady_clock;

// The window of a read: the bytes the far end may send before the near end has taken them.
constexpr uint32_t kReadWindow = 4 * 1024 * 1024;
// The asks held back go out at the latest when they are this many bytes.
constexpr size_t kHeldBytes = 32 * 1024;
// How much of the far end's standard error is kept for a message.
constexpr size_t kMaxFarEndText = 4096;
// How often a waiting call asks its poll, and the reader looks at the clock.
constexpr auto kPollInterval = std::chrono::milliseconds(40);

// Milliseconds of the steady clock, so silence limits and the stderr wait do not jump when the
// wall clock is set.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

// The first paragraph of what the far end (ssh, or the program there) wrote on its standard
// error, in one line: that is where ssh and a shell say what went wrong; a usage text follows.
std::string FirstParagraph(const std::string& text) {
    std::string out;
    size_t lines = 0;
    size_t start = 0;
    // Joins at most five non-empty lines with spaces. Blank lines before the first text are
    // skipped, and the first blank line after text ends the paragraph. For "\nHost key
    // verification failed.\r\n\nusage: ..." only the second line, trimmed of "\r" and passed
    // through Escaped, is kept.
    while (start < text.size() && lines < 5) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        // When no newline was found, end is the size, so start passes it and the loop ends.
        start = end + 1;
        if (line.empty()) {
            if (!out.empty()) break;
            continue;
        }
        if (!out.empty()) out += ' ';
        out += Escaped(line, 300);
        ++lines;
    }
    return out;
}

}  // namespace

std::string FileFailureText(const DigestAnswer& answer, const std::string& path,
                            const std::string& path1, const std::string& path2) {
    // Open and read failures share the two-path read message with the code's detail. kNone and
    // kCancelled give an empty text: nothing to report.
    switch (answer.failure) {
        case FileFailure::kOpen:
        case FileFailure::kRead: {
            return res::Format<res::IDS_READ_ERROR>(path1, path2, ReadFailureDetail(answer.code));
        }
        case FileFailure::kNotRegular:
            return res::Format<res::IDS_NOT_REGULAR_FILE>(path);
        case FileFailure::kChanged:
            return res::Format<res::IDS_FILE_CHANGED>(path);
        case FileFailure::kNone:
        case FileFailure::kCancelled:
            break;
    }
    return {};
}

// Packs the five attribute switches of the settings into one byte, one kTake bit for each switch
// that is nonzero. The same byte goes with the walk and with each later list request.
uint8_t TakeFilter(const AppSettings& settings) {
    return static_cast<uint8_t>(
        (settings.Archiv != 0 ? kTakeArchive : 0) | (settings.RDOnly != 0 ? kTakeReadOnly : 0) |
        (settings.Hidden != 0 ? kTakeHidden : 0) | (settings.System != 0 ? kTakeSystem : 0) |
        (settings.Normal != 0 ? kTakeNormal : 0));
}

RemoteTree::RemoteTree(std::string machine, std::string root, const ConnectOptions& options)
    : machine_(std::move(machine)), root_(std::move(root)), options_(options) {}

RemoteTree::~RemoteTree() {
    // Set first: Fail ignores everything once closing_ is true, so the shutdown's own end of
    // channel is not recorded as a failure. The reader checks closing_ on every pass, at least
    // once per 40 ms poll, so the join below returns.
    closing_ = true;
    // The far end reads the end of its input and stops; ssh passes that on and ends.
    if (channel_.IsOpen()) ::shutdown(channel_.Get(), SHUT_WR);
    if (reader_.joinable()) reader_.join();
    int status = 0;
    // Only Start sets pid_; a tree made by OverSocket has no child to end.
    if (pid_ > 0) platform::EndChild(pid_, 2000, status);
}

std::unique_ptr<RemoteTree> RemoteTree::Connect(const RemoteLocation& location,
                                                const ConnectOptions& options, const Poll& poll,
                                                std::string& error) {
    auto arguments = SshArguments(location, options.sshProgram, options.remoteProgram,
                                  options.askPassSet, error);
    // When SshArguments gives nothing, it has already put the reason in `error`.
    if (!arguments) return nullptr;
    return Start(*arguments, location.Machine(), location.path, options, poll, error);
}

std::unique_ptr<RemoteTree> RemoteTree::Start(const std::vector<std::string>& arguments,
                                              const std::string& machine, const std::string& root,
                                              const ConnectOptions& options, const Poll& poll,
                                              std::string& error) {
    platform::ChildProcess child;
    const int code = platform::StartChildProcess(arguments, options.ownProcessGroup, child);
    if (code != 0) {
        // The message names the program (the first argument, or empty when there are none) and the
        // system error text of the start failure.
        error = res::Format<res::IDS_SSH_START_FAILED>(arguments.empty() ? "" : arguments[0],
                                                       platform::SystemErrorText(code));
        return nullptr;
    }
    std::unique_ptr<RemoteTree> tree(new RemoteTree(machine, root, options));
    tree->pid_ = child.pid;
    // The child's standard error, read by ReadAnswers and FarEndWords for the far end's own words
    // on failure.
    tree->errors_ = std::move(child.errors);
    // Returning nullptr destroys the tree, and its destructor shuts the channel, joins the reader
    // and ends the child.
    if (!tree->Begin(std::move(child.channel), poll, error)) return nullptr;
    return tree;
}

std::unique_ptr<RemoteTree> RemoteTree::OverSocket(platform::UniqueFd socket,
                                                   const std::string& machine,
                                                   const std::string& root,
                                                   const ConnectOptions& options, const Poll& poll,
                                                   std::string& error) {
    std::unique_ptr<RemoteTree> tree(new RemoteTree(machine, root, options));
    // The same handshake as Start, but with no child process: pid_ and errors_ stay as
    // constructed.
    if (!tree->Begin(std::move(socket), poll, error)) return nullptr;
    return tree;
}

bool RemoteTree::Begin(platform::UniqueFd channel, const Poll& poll, std::string& error) {
    channel_ = std::move(channel);
    lastHeardMs_ = NowMs();
    // The reader runs before anything is sent, so the far end's greeting and its kOpened are
    // parsed as they come.
    reader_ = std::thread([this] { ReadAnswers(); });
    // The greeting and the root go out together: the connection's time is paid once.
    std::string hello = Greeting(DOLVANIK_REMOTE_VERSION);
    FrameWriter open(Message::kOpen, 0);
    open.Text(root_);
    hello += open.Finish();
    Send(hello);
    std::unique_lock<std::mutex> lock(mutex_);
    const auto deadline = Clock::now() + std::chrono::seconds(options_.connectSeconds);
    // openCode_ stays -2 until Dispatch stores the kOpened code, and Dispatch refuses -2 as a
    // code, so -2 means no answer yet. With connectSeconds 20, no kOpened within 20 s gives
    // IDS_REMOTE_SILENT; the loop looks again every 40 ms.
    while (failure_.empty() && openCode_ == -2) {
        if (Clock::now() >= deadline) {
            failure_ = res::Format<res::IDS_REMOTE_SILENT>(machine_, options_.connectSeconds);
            break;
        }
        changed_.wait_for(lock, kPollInterval);
        if (poll && failure_.empty() && openCode_ == -2) {
            // The poll runs without the lock, so the reader is not held up while it works.
            lock.unlock();
            const bool cancel = poll();
            lock.lock();
            // No failure is recorded on cancel. The caller gets the cancel message, and the tree
            // is destroyed by Start or OverSocket returning nullptr.
            if (cancel) {
                error = res::LoadString(res::IDS_CANCELLED);
                return false;
            }
        }
    }
    if (!failure_.empty()) {
        error = failure_;
        return false;
    }
    // A nonzero kOpened code means the far end could not open the root; it is shown as a system
    // error number.
    if (openCode_ != 0) {
        error = res::Format<res::IDS_REMOTE_ROOT_FAILED>(root_, machine_,
                                                         platform::SystemErrorText(openCode_));
        return false;
    }
    return true;
}

std::string RemoteTree::Failure() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

void RemoteTree::Fail(std::string text) {
    // With the lock held. The first failure is the one told.
    if (!failure_.empty() || closing_.load()) return;
    failure_ = std::move(text);
    changed_.notify_all();
}

std::string RemoteTree::FarEndWords() {
    // What the far end wrote until it ended: ssh's reason, or the shell's there. The pipe ends
    // when ssh does; a moment is enough.
    if (errors_.IsOpen()) {
        // Waits up to one second in 50 ms polls for ssh's last words, stopping at the end of the
        // pipe or a read error. Whole chunks are appended while the text is still under
        // kMaxFarEndText, so it may end up to one buffer longer.
        const int64_t until = NowMs() + 1000;
        char buffer[4096];
        while (NowMs() < until) {
            pollfd wait{errors_.Get(), POLLIN, 0};
            if (::poll(&wait, 1, 50) <= 0) continue;
            const ssize_t got = ::read(errors_.Get(), buffer, sizeof buffer);
            if (got <= 0) break;
            if (farEndText_.size() < kMaxFarEndText)
                farEndText_.append(buffer, static_cast<size_t>(got));
        }
    }
    std::string words = FirstParagraph(farEndText_);
    return words.empty() ? res::LoadString(res::IDS_REMOTE_ENDED) : words;
}

void RemoteTree::FailFromEnd() {
    // The words are gathered before the lock is taken, so the one-second wait does not block other
    // threads. Before the greeting the failure is a failed connect; after it, a lost connection.
    std::string words = FarEndWords();
    std::lock_guard<std::mutex> lock(mutex_);
    Fail(greeted_ ? res::Format<res::IDS_REMOTE_LOST>(machine_, words)
                  : res::Format<res::IDS_REMOTE_CONNECT_FAILED>(machine_, words));
}

void RemoteTree::ReadAnswers() {
    FrameParser parser;
    // One 128 KiB buffer serves both the channel and the error stream.
    std::vector<char> buffer(1 << 17);
    bool channelOpen = true;
    while (!closing_.load()) {
        pollfd waits[2] = {{channel_.Get(), POLLIN, 0}, {errors_.Get(), POLLIN, 0}};
        const int ready =
            ::poll(waits, errors_.IsOpen() ? 2 : 1, static_cast<int>(kPollInterval.count()));
        // A poll error other than EINTR ends the loop with the channel still counted open, so the
        // generic ended message is recorded below.
        if (ready < 0 && errno != EINTR) break;
        // POLLHUP is included so that the final read returns 0 and errors_ is reset, which keeps a
        // closed pipe from waking poll again.
        if (errors_.IsOpen() && (waits[1].revents & (POLLIN | POLLHUP)) != 0) {
            const ssize_t got = ::read(errors_.Get(), buffer.data(), buffer.size());
            if (got > 0 && farEndText_.size() < kMaxFarEndText) {
                farEndText_.append(buffer.data(), static_cast<size_t>(got));
            }
            if (got == 0) errors_.Reset();
        }
        if ((waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            // MSG_DONTWAIT keeps a wakeup without data (POLLHUP or POLLERR) from blocking. EINTR
            // and EAGAIN go back to poll, while 0 or any other error means the far end is gone.
            const ssize_t got = ::recv(channel_.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) {
                channelOpen = false;
                break;
            }
            received_ += got;
            parser.Append(buffer.data(), static_cast<size_t>(got));
            std::lock_guard<std::mutex> lock(mutex_);
            lastHeardMs_ = NowMs();
            // The greeting must be complete before any frame is taken. On kNeedMore, continue ends
            // the lock_guard's scope and waits for more bytes.
            if (!greeted_) {
                uint32_t version = 0;
                std::string what;
                const FrameParser::Result state = parser.Greeting(version, farVersion_, what);
                if (state == FrameParser::Result::kNeedMore) continue;
                if (state == FrameParser::Result::kGarbage) {
                    Fail(res::Format<res::IDS_REMOTE_GARBAGE>(machine_, what));
                    break;
                }
                if (version != kProtocolVersion) {
                    // The far program is named with its own version string, or "?" when it sent
                    // none.
                    const std::string program =
                        "dolvanik " + (farVersion_.empty() ? std::string("?") : farVersion_);
                    Fail(res::Format<res::IDS_REMOTE_VERSION_MISMATCH>(
                        machine_, program, static_cast<int>(version),
                        static_cast<int>(kProtocolVersion), machine_));
                    break;
                }
                greeted_ = true;
            }
            Frame frame;
            std::string what;
            bool garbage = false;
            // Takes every complete frame from this read. A failure recorded by Dispatch stops both
            // this loop and the reader.
            for (;;) {
                const FrameParser::Result state = parser.Next(frame, what);
                if (state == FrameParser::Result::kNeedMore) break;
                if (state == FrameParser::Result::kGarbage) {
                    garbage = true;
                    break;
                }
                Dispatch(frame);
                if (!failure_.empty()) break;
            }
            if (garbage) Fail(res::Format<res::IDS_REMOTE_GARBAGE>(machine_, what));
            if (!failure_.empty()) break;
            // Waiters are woken once per read, after all of its frames are filed.
            changed_.notify_all();
            continue;
        }
        // Silence counts only while an answer is awaited.
        std::lock_guard<std::mutex> lock(mutex_);
        // Something is awaited before the greeting, before kOpened, while any request is pending,
        // or while a walk runs. Any received bytes, keep-alives included, refresh lastHeardMs_.
        const bool awaiting = !greeted_ || openCode_ == -2 || !pending_.empty() || !walkDone_;
        // Before the greeting, Begin's connectSeconds deadline applies instead. With
        // silenceSeconds 30, more than 30000 ms without a byte while awaiting fails the tree.
        if (awaiting && greeted_ && NowMs() - lastHeardMs_ > options_.silenceSeconds * 1000LL) {
            Fail(res::Format<res::IDS_REMOTE_SILENT>(machine_, options_.silenceSeconds));
            break;
        }
    }
    // The far end closed the channel: its standard error is read for the reason.
    if (!channelOpen && !closing_.load()) FailFromEnd();
    std::lock_guard<std::mutex> lock(mutex_);
    // Every other way out of the loop still records a failure unless closing, so no waiter waits
    // forever.
    if (failure_.empty() && !closing_.load()) Fail(res::LoadString(res::IDS_REMOTE_ENDED));
    changed_.notify_all();
}

bool RemoteTree::TakeListing(FieldReader& fields, Listing& into, bool& more) {
    // The header is read first: directory, code, whether more parts follow, and the entry count.
    // Entries are appended to `into`, so repeated calls can fill one Listing.
    const std::string_view dir = fields.Text();
    const int32_t code = fields.I32();
    more = fields.U8() != 0;
    const uint32_t count = fields.U32();
    // Every entry takes at least 28 bytes: a count beyond the frame is garbage.
    if (!fields.Ok() || count > fields.Left() / 28) return false;
    into.relativeDir = std::string(dir);
    into.code = code;
    // The check above bounds this reserve to one entry per 28 bytes left in the frame.
    into.entries.reserve(into.entries.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        platform::DirEntryInfo entry;
        entry.name = std::string(fields.Text());
        entry.attributes = fields.U32();
        entry.lastWriteNanoseconds = fields.U32();
        entry.size = fields.I64();
        entry.lastWriteTime = fields.I64();
        // A name the scan would join into a path must be one component.
        if (entry.name.empty() || entry.name.find('/') != std::string::npos ||
            entry.name.find('\0') != std::string::npos || entry.name == "." || entry.name == "..") {
            return false;
        }
        into.entries.push_back(std::move(entry));
    }
    return fields.Complete();
}

void RemoteTree::Dispatch(Frame& frame) {
    // With the lock held. The write half's answers go to their request whole; it checks them.
    if (IsWriteAnswer(frame.type)) {
        // Write answers are not decoded here; they are queued whole in the request's answers for
        // the write half. An answer for an id already forgotten is dropped.
        auto it = pending_.find(frame.id);
        if (it == pending_.end()) return;  // an answer to a request forgotten meanwhile
        if (!IsWriteRequest(it->second.kind)) {
            Fail(res::Format<res::IDS_REMOTE_GARBAGE>(
                machine_,
                res::Format<res::IDS_REMOTE_FRAME_MALFORMED>(static_cast<int>(frame.type))));
            return;
        }
        it->second.answers.push_back(std::move(frame));
        return;
    }
    // Every frame is taken apart and checked before anything is done with it, whether a request
    // still waits for it or not: garbage is garbage either way.
    FieldReader fields(frame.fields);
    // Each return of malformed() records a garbage failure naming the frame type, and the reader
    // then stops.
    auto malformed = [&] {
        Fail(res::Format<res::IDS_REMOTE_GARBAGE>(
            machine_, res::Format<res::IDS_REMOTE_FRAME_MALFORMED>(static_cast<int>(frame.type))));
    };
    Listing piece;
    bool more = false;
    int32_t code = 0;
    std::string text;
    platform::DirEntryInfo info;
    int64_t number = 0;
    DigestAnswer answer;
    // First every frame is decoded and checked by its type; only then is it routed by its id.
    switch (frame.type) {
        case Message::kKeepAlive:
            if (!fields.Complete()) return malformed();
            return;
        case Message::kFatal:
            text = Escaped(fields.Text(), 300);
            // The far end's fatal text is escaped and cut at 300, then reported as a lost
            // connection.
            Fail(res::Format<res::IDS_REMOTE_LOST>(
                machine_, res::Format<res::IDS_REMOTE_FAR_END_SAYS>(text)));
            return;
        case Message::kOpened:
            code = fields.I32();
            // kOpened is taken exactly once and never with -2, the value Begin waits on.
            if (!fields.Complete() || code == -2 || openCode_ != -2) return malformed();
            openCode_ = code;
            return;
        case Message::kListing:
            if (!TakeListing(fields, piece, more)) return malformed();
            break;
        case Message::kEntered: {
            piece.relativeDir = std::string(fields.Text());
            more = fields.U8() != 0;
            const uint32_t count = fields.U32();
            // Each name takes at least 4 bytes, so 100 bytes left allow at most 25 names.
            if (!fields.Ok() || count > fields.Left() / 4) return malformed();
            piece.enter.reserve(count);
            for (uint32_t i = 0; i < count; ++i) piece.enter.emplace_back(fields.Text());
            if (!fields.Complete()) return malformed();
            break;
        }
        case Message::kDone:
            code = fields.I32();
            text = std::string(fields.Text());
            if (!fields.Complete()) return malformed();
            break;
        case Message::kStatAnswer:
            code = fields.I32();
            info.attributes = fields.U32();
            info.lastWriteNanoseconds = fields.U32();
            info.size = fields.I64();
            info.lastWriteTime = fields.I64();
            if (!fields.Complete()) return malformed();
            break;
        case Message::kProgress:
            number = fields.I64();
            if (!fields.Complete()) return malformed();
            break;
        case Message::kData:
            text = std::string(fields.Text());
            if (!fields.Complete()) return malformed();
            break;
        case Message::kDigestAnswer:
        case Message::kReadEnd: {
            const uint8_t failure = fields.U8();
            answer.code = fields.I32();
            answer.bytes = fields.I64();
            const std::string_view digest = fields.Raw(kDigestSize);
            // The failure byte must lie within FileFailure up to kLastFileFailure. The digest is
            // kDigestSize raw bytes, marked as SHA-256.
            if (!fields.Complete() || failure > static_cast<uint8_t>(kLastFileFailure)) {
                return malformed();
            }
            answer.failure = static_cast<FileFailure>(failure);
            std::memcpy(answer.digest.data(), digest.data(), kDigestSize);
            answer.digest.kind = platform::DigestKind::kSha256;
            break;
        }
        default:
            return malformed();
    }

    // Frames with the walk's nonzero id belong to the walk. kDone ends it and clears walkId_, so
    // later frames with that id are looked up in pending_ and dropped.
    if (frame.id != 0 && frame.id == walkId_) {
        if (frame.type == Message::kDone) {
            walkDone_ = true;
            walkId_ = 0;
            return;
        }
        if (frame.type != Message::kListing && frame.type != Message::kEntered) {
            return malformed();
        }
        // After a fallback, the walk's late frames are still checked, then dropped.
        if (walkAbandoned_) return;
        if (frame.type == Message::kEntered) {
            // The walk's choice comes after the directory's last listing part, and only then.
            if (!partOpen_ || !partListed_ || piece.relativeDir != part_.relativeDir) {
                return malformed();
            }
            for (auto& name : piece.enter) part_.enter.push_back(std::move(name));
            if (!more) {
                listings_.push_back(std::move(part_));
                part_ = Listing();
                partOpen_ = false;
                partListed_ = false;
            }
            return;
        }
        // The first part opens part_ and later parts of the same directory append to it. A part
        // after the last one, or for another directory, is garbage.
        if (!partOpen_) {
            part_ = std::move(piece);
            partOpen_ = true;
        } else if (partListed_ || piece.relativeDir != part_.relativeDir) {
            return malformed();
        } else {
            for (auto& entry : piece.entries) part_.entries.push_back(std::move(entry));
        }
        if (!more) partListed_ = true;
        return;
    }
    auto it = pending_.find(frame.id);
    if (it == pending_.end()) return;  // an answer to a request cancelled meanwhile
    Pending& pending = it->second;
    // The answer must be one the request can have.
    const Message kind = pending.kind;
    // Each request kind has a fixed set of answers. For example, kList takes kListing parts and
    // then kDone, and kRead takes kData chunks and then kReadEnd.
    const bool fits =
        (frame.type == Message::kListing && kind == Message::kList) ||
        (frame.type == Message::kDone && (kind == Message::kList || kind == Message::kPatterns ||
                                          kind == Message::kSubdirectories)) ||
        (frame.type == Message::kStatAnswer && kind == Message::kStat) ||
        (frame.type == Message::kProgress && kind == Message::kDigest) ||
        (frame.type == Message::kDigestAnswer && kind == Message::kDigest) ||
        ((frame.type == Message::kData || frame.type == Message::kReadEnd) &&
         kind == Message::kRead);
    // Nothing may follow the answer that finished a request.
    if (!fits || pending.finished) return malformed();
    switch (frame.type) {
        case Message::kListing:
            // Listing parts accumulate; the kDone that follows finishes the list request.
            pending.listing.code = piece.code;
            for (auto& entry : piece.entries) pending.listing.entries.push_back(std::move(entry));
            return;
        case Message::kDone:
            pending.code = code;
            pending.message = std::move(text);
            pending.finished = true;
            return;
        case Message::kStatAnswer:
            pending.code = code;
            pending.info = info;
            pending.finished = true;
            return;
        case Message::kProgress:
            pending.progress = number;
            return;
        case Message::kData:
            pending.data.push_back(std::move(text));
            return;
        default:
            // Reached only for kDigestAnswer and kReadEnd, which both carry a DigestAnswer and end
            // their request.
            pending.answer = answer;
            pending.finished = true;
            return;
    }
}

bool RemoteTree::Send(std::string& frame) {
    std::lock_guard<std::mutex> lock(sendMutex_);
    // After the asks held, which were made before.
    std::string_view bytes = frame;
    // Held asks go out first, so the far end sees asks in the order they were made. held_ is
    // emptied whether or not the write succeeded.
    if (!held_.empty()) {
        held_ += frame;
        bytes = held_;
    }
    const int code = SendAll(channel_.Get(), bytes);
    if (code == 0) sent_ += static_cast<int64_t>(bytes.size());
    held_.clear();
    // When the far end is gone, the reader finds out why and says so.
    return code == 0;
}

// Sends the held asks now; WaitDigest calls this so a digest it waits for has surely gone out.
void RemoteTree::SendAsked() {
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (held_.empty()) return;
    if (SendAll(channel_.Get(), held_) == 0) sent_ += static_cast<int64_t>(held_.size());
    held_.clear();
}

// 0 is never handed out, since id 0 marks no walk and unaddressed frames such as kOpen and the
// general kCancel. When the counter wraps to 0, the next value is taken instead.
uint32_t RemoteTree::NewId() {
    uint32_t id = nextId_.fetch_add(1);
    if (id == 0) id = nextId_.fetch_add(1);
    return id;
}

// Returns 0 when ready, ECANCELED when the request's flag is set or the poll asks to stop, and
// kConnectionFailed after a failure. Readiness is checked first, so an answer that already arrived
// wins over a later failure. The poll runs unlocked because Cancel takes mutex_ itself.
int RemoteTree::WaitFor(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
                        const Poll& poll, const bool* cancelled) {
    for (;;) {
        if (ready()) return 0;
        if (cancelled != nullptr && *cancelled) return ECANCELED;
        if (!failure_.empty()) return kConnectionFailed;
        changed_.wait_for(lock, kPollInterval);
        if (ready()) return 0;
        if (poll) {
            lock.unlock();
            const bool cancel = poll();
            if (cancel) Cancel();
            lock.lock();
            if (cancel) return ECANCELED;
        }
    }
}

// The pending entry exists before anything is sent, so the reader cannot meet the answer first.
// After a failure the result is 0, which is never a valid id.
uint32_t RemoteTree::Ask(FrameWriter& frame, uint32_t id, Message kind, bool hold) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_.empty()) return 0;
        pending_[id].kind = kind;
    }
    if (!hold) {
        Send(frame.Finish());
        return id;
    }
    // A held ask waits in held_ until 32 KiB gather, or until the next Send or SendAsked.
    std::lock_guard<std::mutex> lock(sendMutex_);
    held_ += frame.Finish();
    if (held_.size() >= kHeldBytes) {
        if (SendAll(channel_.Get(), held_) == 0) sent_ += static_cast<int64_t>(held_.size());
        held_.clear();
    }
    return id;
}

// One round trip. The answer is taken out under the lock, and the entry is erased whatever the
// outcome.
int RemoteTree::Request(Message kind, const std::function<void(FrameWriter&)>& fields,
                        const std::function<void(Pending&)>& take, const Poll& poll) {
    const uint32_t id = NewId();
    FrameWriter frame(kind, id);
    fields(frame);
    if (Ask(frame, id, kind) == 0) return kConnectionFailed;
    std::unique_lock<std::mutex> lock(mutex_);
    // A reference, not an iterator: other requests' entries may rehash the table meanwhile.
    Pending& pending = pending_[id];
    const int code = WaitFor(
        lock, [&] { return pending.finished; }, poll, &pending.cancelled);
    if (code == 0) take(pending);
    pending_.erase(id);
    return code;
}

// Cancels any walk still running, then sends the patterns, the pattern lists and directory 1's
// subdirectories. Each of these is a request that waits for its kDone, and only then is kWalk
// sent.
int RemoteTree::StartWalk(const WalkOptions& options, std::string& error) {
    // A walk still under way ends first: the far end walks one tree at a time.
    uint32_t unfinished = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!walkDone_) unfinished = walkId_;
        walkDone_ = true;
        // Marked abandoned meanwhile, so frames of the old walk that still arrive are dropped.
        walkAbandoned_ = true;
        walkId_ = 0;
        listings_.clear();
    }
    if (unfinished != 0) {
        FrameWriter cancel(Message::kCancel, unfinished);
        Send(cancel.Finish());
    }
    auto request = [&](const std::function<void(FrameWriter&)>& fields) {
        std::string message;
        int answer = 0;
        const int code = Request(Message::kPatterns, fields,
                                 [&](Pending& pending) {
                                     answer = pending.code;
                                     message = pending.message;
                                 },
                                 {});
        if (code != 0) return code;
        if (answer != 0) {
            // The far end's own message is preferred; without one, the code's system error text is
            // used.
            error = message.empty() ? platform::SystemErrorText(answer) : message;
            return answer;
        }
        return 0;
    };
    // The patterns go as they are; a list text in pieces that end at a line's end.
    const size_t room = kMaxFrame - 64;
    std::vector<std::string> batch;
    size_t batchBytes = 0;
    auto flush = [&] {
        if (batch.empty()) return 0;
        const int code = request([&](FrameWriter& frame) {
            // The leading byte tells the kinds apart: 0 for a batch of patterns, 1 for a piece of
            // list text.
            frame.U8(0).U32(static_cast<uint32_t>(batch.size()));
            for (const std::string& pattern : batch) frame.Text(pattern);
        });
        batch.clear();
        batchBytes = 0;
        return code;
    };
    for (const std::string& pattern : options.patterns) {
        if (batchBytes + pattern.size() + 4 > room) {
            if (const int code = flush(); code != 0) return code;
        }
        batch.push_back(pattern);
        batchBytes += pattern.size() + 4;
    }
    if (const int code = flush(); code != 0) return code;
    for (const std::string& list : options.patternLists) {
        std::string_view rest = list;
        while (!rest.empty()) {
            size_t cut = rest.size();
            // A piece longer than room is cut after the last newline within room, so each piece
            // ends at a line's end.
            if (cut > room) {
                cut = rest.rfind('\n', room);
                // A line longer than a frame is no pattern anyone writes; it goes cut.
                cut = cut == std::string_view::npos ? room : cut + 1;
            }
            const std::string_view piece = rest.substr(0, cut);
            rest.remove_prefix(cut);
            if (const int code = request([&](FrameWriter& frame) { frame.U8(1).Text(piece); });
                code != 0) {
                return code;
            }
        }
    }
    uint8_t switches = options.withSubdirectories ? kWalkSubdirectories : 0;
    if (options.onlyPairedWith != nullptr) {
        switches |= kWalkOnlyPaired;
        // Directory 1's subdirectories, in frames of whole directories.
        std::vector<const Dir1Subdirectories::value_type*> all;
        // Pointers let whole directories be grouped into frames without copying them.
        for (const auto& item : *options.onlyPairedWith) all.push_back(&item);
        size_t next = 0;
        while (next < all.size()) {
            FrameWriter probe(Message::kSubdirectories, 0);
            size_t end = next;
            size_t bytes = 0;
            for (; end < all.size(); ++end) {
                size_t size = 8 + all[end]->first.size();
                for (const std::string& name : all[end]->second) size += 4 + name.size();
                // The first directory of a frame is always taken, even when larger than room, so
                // each pass makes progress.
                if (end > next && bytes + size > room) break;
                bytes += size;
            }
            const int code = Request(
                Message::kSubdirectories,
                [&](FrameWriter& frame) {
                    frame.U32(static_cast<uint32_t>(end - next));
                    for (size_t i = next; i < end; ++i) {
                        frame.Text(all[i]->first).U32(static_cast<uint32_t>(all[i]->second.size()));
                        for (const std::string& name : all[i]->second) frame.Text(name);
                    }
                },
                [](Pending&) {}, {});
            if (code != 0) return code;
            next = end;
        }
    }
    const uint32_t id = NewId();
    FrameWriter frame(Message::kWalk, id);
    // Stored before the walk, so a fallback List sends the same attribute filter.
    walkFilter_ = TakeFilter(options.settings);
    // An aheadEntries of 0 becomes a window of 1.
    const uint32_t window = std::max<uint32_t>(options.aheadEntries, 1);
    frame.U8(switches).U8(walkFilter_.load()).U32(window);
    {
        // State is reset under the lock before kWalk goes out, so the first answers find walkId_
        // already set.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_.empty()) return kConnectionFailed;
        walkId_ = id;
        walkDone_ = false;
        walkAbandoned_ = false;
        partOpen_ = false;
        partListed_ = false;
        walkSubdirectories_ = options.withSubdirectories;
        listings_.clear();
        walkWindow_ = window;
        walkTaken_ = 0;
    }
    if (!Send(frame.Finish())) return kConnectionFailed;
    return 0;
}

// Hands the scan the next queued listing, which must be for the directory the scan asks for, since
// both ends walk in the same order. Otherwise it falls back to listing directories one by one.
int RemoteTree::Take(const std::string& relativeDir, std::vector<platform::DirEntryInfo>& listing,
                     std::vector<std::string>& enter, const Poll& poll) {
    listing.clear();
    enter.clear();
    std::unique_lock<std::mutex> lock(mutex_);
    if (!walkAbandoned_) {
        const int code = WaitFor(
            lock, [this] { return !listings_.empty() || walkDone_; }, poll, nullptr);
        if (code != 0) return code;
        if (!listings_.empty() && listings_.front().relativeDir == relativeDir) {
            Listing next = std::move(listings_.front());
            listings_.pop_front();
            // The room taken goes back to the far end a quarter of the window at a time: it
            // waits for it only when the scan has taken all it sent.
            walkTaken_ += next.entries.size() + 1;
            if (walkTaken_ >= walkWindow_ / 4 && !walkDone_) {
                FrameWriter credit(Message::kCredit, walkId_);
                credit.U32(static_cast<uint32_t>(std::min<uint64_t>(walkTaken_, UINT32_MAX)));
                walkTaken_ -= std::min<uint64_t>(walkTaken_, UINT32_MAX);
                lock.unlock();
                Send(credit.Finish());
            }
            listing = std::move(next.entries);
            enter = std::move(next.enter);
            return next.code;
        }
        // Cannot happen while both ends follow the same rules; the scan stays right regardless,
        // and the tests, which count these, fail.
        platform::TreeReader::CountFallback();
        // The walk is dropped for good: the queue is emptied, and the far end is told to stop if
        // it is still walking.
        walkAbandoned_ = true;
        listings_.clear();
        if (!walkDone_) {
            const uint32_t walk = walkId_;
            lock.unlock();
            FrameWriter cancel(Message::kCancel, walk);
            Send(cancel.Finish());
            lock.lock();
        }
    }
    const bool subdirectories = walkSubdirectories_;
    lock.unlock();
    // The lock was released first: List waits on the lock itself, through Request.
    const int code = List(relativeDir, listing, poll);
    // The choice has no walk behind it any more: every subdirectory listed.
    if (code == 0 && subdirectories) {
        for (const platform::DirEntryInfo& entry : listing) {
            if ((entry.attributes & platform::kAttrDirectory) != 0) enter.push_back(entry.name);
        }
    }
    return code;
}

// One kList request. The result is the transport code if nonzero, otherwise the listing's own
// code.
int RemoteTree::List(const std::string& relativeDir, std::vector<platform::DirEntryInfo>& listing,
                     const Poll& poll) {
    listing.clear();
    int listed = 0;
    const int code = Request(
        Message::kList,
        [&](FrameWriter& frame) {
            // The attribute switches of the walk: a listing follows one set of rules.
            frame.Text(relativeDir).U8(walkFilter_.load());
        },
        [&](Pending& pending) {
            listed = pending.listing.code;
            listing = std::move(pending.listing.entries);
        },
        poll);
    return code != 0 ? code : listed;
}

int RemoteTree::Stat(const std::string& name, platform::DirEntryInfo& info, const Poll& poll) {
    int answer = 0;
    const int code = Request(
        Message::kStat, [&](FrameWriter& frame) { frame.Text(name); },
        [&](Pending& pending) {
            answer = pending.code;
            info = pending.info;
            // The name becomes its last component: "a/b/c" gives "c".
            const size_t slash = name.find_last_of('/');
            info.name = slash == std::string::npos ? name : name.substr(slash + 1);
        },
        poll);
    return code != 0 ? code : answer;
}

// With hold, the ask may sit in held_ until SendAsked, WaitDigest or 32 KiB gather. The result is
// 0 after a failure.
uint32_t RemoteTree::AskDigest(const std::string& name, int64_t size, bool hold) {
    const uint32_t id = NewId();
    FrameWriter frame(Message::kDigest, id);
    frame.Text(name).I64(size);
    return Ask(frame, id, Message::kDigest, hold);
}

int RemoteTree::WaitDigest(uint32_t ticket, DigestAnswer& answer, const Poll& poll) {
    SendAsked();
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = pending_.find(ticket);
    // An unknown ticket was cancelled or forgotten, unless the connection has failed.
    if (it == pending_.end()) return failure_.empty() ? ECANCELED : kConnectionFailed;
    Pending& pending = it->second;
    const int code = WaitFor(
        lock, [&] { return pending.finished; }, poll, &pending.cancelled);
    if (code == 0) answer = pending.answer;
    pending_.erase(ticket);
    return code;
}

// Bytes digested so far according to the far end's progress frames; 0 for an unknown ticket.
int64_t RemoteTree::DigestProgress(uint32_t ticket) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pending_.find(ticket);
    return it == pending_.end() ? 0 : it->second.progress;
}

uint32_t RemoteTree::AskRead(const std::string& name, int64_t size) {
    const uint32_t id = NewId();
    FrameWriter frame(Message::kRead, id);
    // The far end may send up to 4 MiB ahead before it needs credit.
    frame.Text(name).I64(size).U32(kReadWindow);
    return Ask(frame, id, Message::kRead);
}

int RemoteTree::ReadNext(uint32_t ticket, std::string& chunk, bool& finished, DigestAnswer& end,
                         const Poll& poll) {
    chunk.clear();
    finished = false;
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = pending_.find(ticket);
    if (it == pending_.end()) return failure_.empty() ? ECANCELED : kConnectionFailed;
    Pending& pending = it->second;
    const int code = WaitFor(
        lock, [&] { return !pending.data.empty() || pending.finished; }, poll, &pending.cancelled);
    if (code != 0) {
        pending_.erase(ticket);
        return code;
    }
    // Each chunk taken is returned as credit of its own size, so up to kReadWindow stays in
    // flight. The lock is released before sending.
    if (!pending.data.empty()) {
        chunk = std::move(pending.data.front());
        pending.data.pop_front();
        lock.unlock();
        // Room for as much again.
        FrameWriter credit(Message::kCredit, ticket);
        credit.U32(static_cast<uint32_t>(chunk.size()));
        Send(credit.Finish());
        return 0;
    }
    // The kReadEnd answer ends the read, and its entry is erased.
    finished = true;
    end = pending.answer;
    pending_.erase(ticket);
    return 0;
}

// Every pending request is marked cancelled, so its waiters return ECANCELED, and a running walk
// is abandoned. A kCancel with id 0 goes to the far end.
void RemoteTree::Cancel() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [id, pending] : pending_) pending.cancelled = true;
        if (!walkDone_) {
            walkAbandoned_ = true;
            walkDone_ = true;
            walkId_ = 0;
            listings_.clear();
        }
        changed_.notify_all();
    }
    FrameWriter cancel(Message::kCancel, 0);
    Send(cancel.Finish());
}

// For the write half: registers the ticket under its kind and sends at once, never held. Dispatch
// then queues whole answer frames for it.
bool RemoteTree::AskOwn(FrameWriter& frame, Message kind, uint32_t ticket) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_.empty()) return false;
        pending_[ticket].kind = kind;
    }
    return Send(frame.Finish());
}

bool RemoteTree::SendOwn(FrameWriter& frame) {
    return Send(frame.Finish());
}

// Gives one answer frame at a time and keeps the entry, since a write request may have several
// answers; Forget ends it.
int RemoteTree::NextAnswer(uint32_t ticket, Frame& answer, const Poll& poll) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = pending_.find(ticket);
    if (it == pending_.end()) return failure_.empty() ? ECANCELED : kConnectionFailed;
    Pending& pending = it->second;
    const int code = WaitFor(
        lock, [&] { return !pending.answers.empty(); }, poll, &pending.cancelled);
    if (code != 0) return code;
    answer = std::move(pending.answers.front());
    pending.answers.pop_front();
    return 0;
}

// After this, Dispatch drops any answers still arriving for the ticket.
void RemoteTree::Forget(uint32_t ticket) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.erase(ticket);
}

// The write half found an answer malformed; the connection fails the same way Dispatch fails it.
void RemoteTree::Garbled(const Frame& answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    Fail(res::Format<res::IDS_REMOTE_GARBAGE>(
        machine_, res::Format<res::IDS_REMOTE_FRAME_MALFORMED>(static_cast<int>(answer.type))));
}

ConnectOptions FrontEndConnectOptions(const std::string& sshProgram,
                                      const std::string& remoteProgram, bool onTerminal) {
    ConnectOptions options;
    options.sshProgram = sshProgram;
    options.remoteProgram = remoteProgram;
    const char* askPass = std::getenv("SSH_ASKPASS");
    // askPassSet is true on a terminal or when SSH_ASKPASS is set and not empty. Away from a
    // terminal, the child gets its own process group.
    options.askPassSet = onTerminal || (askPass != nullptr && *askPass != '\0');
    options.ownProcessGroup = !onTerminal;
    return options;
}

}  // namespace dolvanik::remote
