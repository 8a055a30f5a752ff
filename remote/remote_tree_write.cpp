/*
 * Carries out the write half's calls over a shared RemoteTree, each under a fresh ticket: a
 * request goes out with AskOwn, its answers come from NextAnswer, and Forget drops whatever still
 * arrives once the call is done. Single exchanges (kind, make directory, remove) go through
 * Exchange. A fetch hands its ticket to RemoteFileIn, which grants credit for every chunk it
 * takes. A write hands its ticket to RemoteFileOut, which sends data only within the window the
 * far end granted, then the digest and byte count, and waits for kWriteDone. An answer of the
 * wrong type or with bad fields ends the connection through Garbled.
 */
#include "remote/remote_tree_write.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/dir_search.h"
#include "platform/path.h"
#include "remote/write_wire.h"

namespace dolvanik::remote {
namespace {

// The bytes of a fetch the far end may send before the near end has taken them, as for a read.
constexpr uint32_t kFetchWindow = 4 * 1024 * 1024;

// A call's answer as the write half gives it: a connection that is gone is kConnectionLost.
int Told(int code) {
    // Only kConnectionFailed is mapped; 0, ECANCELED and the far end's error numbers pass
    // unchanged.
    return code == kConnectionFailed ? kConnectionLost : code;
}

// A request that could not be sent: the connection is gone, and its reader says why once it has
// seen the end (the answers still on their way to `ticket` are passed over).
int Broken(RemoteTree& tree, uint32_t ticket) {
    // Drains answers already queued for the ticket until NextAnswer returns non-zero, with no
    // poll, then forgets the ticket.
    Frame answer;
    while (tree.NextAnswer(ticket, answer) == 0) {
    }
    tree.Forget(ticket);
    return kConnectionLost;
}

// Every trailing separator goes, so "a/b//" becomes "a/b"; a name made only of separators becomes
// empty.
std::string WithoutTrailingSeparators(std::string name) {
    while (!name.empty() && name.back() == platform::kPathSeparator) name.pop_back();
    return name;
}

// A view over the digest's own bytes, valid only while `digest` lives.
std::string_view DigestBytes(const platform::Digest& digest) {
    return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

// One request and its one answer of the type `expected`, whose fields `take` reads; the
// connection ends as garbled when they are not what that answer holds.
int Exchange(RemoteTree& tree, Message kind, const std::function<void(FrameWriter&)>& fields,
             Message expected, const std::function<void(FieldReader&)>& take) {
    // The ticket is forgotten right after the first answer, so any later answer with this id is
    // dropped.
    const uint32_t ticket = tree.NewTicket();
    FrameWriter frame(kind, ticket);
    fields(frame);
    if (!tree.AskOwn(frame, kind, ticket)) return Broken(tree, ticket);
    Frame answer;
    const int code = tree.NextAnswer(ticket, answer);
    tree.Forget(ticket);
    if (code != 0) return Told(code);
    FieldReader reader(answer.fields);
    // `take` reads fields only from an answer of the expected type; any other type falls through
    // to Garbled unread.
    if (answer.type == expected) take(reader);
    if (answer.type != expected || !reader.Complete()) {
        tree.Garbled(answer);
        return kConnectionLost;
    }
    return 0;
}

// Each chunk taken is answered with credit of its size, so the far end never has more than
// kFetchWindow unacknowledged: after three 1 MiB chunks, 3 MiB of credit has gone back.
class RemoteFileIn : public TreeFileIn {
  public:
    RemoteFileIn(RemoteTree& tree, uint32_t ticket, const FileHead& head)
        : tree_(tree), ticket_(ticket), head_(head) {}
    // Without the end frame, the far end is told to stop the fetch; forgetting always drops chunks
    // still on their way.
    ~RemoteFileIn() override {
        if (!ended_) {
            FrameWriter abort(kAbort, ticket_);
            tree_.SendOwn(abort);
        }
        tree_.Forget(ticket_);
    }

    const FileHead& Head() const override { return head_; }

    int Next(std::string& chunk) override {
        chunk.clear();
        // Data chunks are never empty (checked below), so 0 with an empty chunk tells the caller
        // the file has ended.
        if (ended_) return 0;
        Frame answer;
        if (const int code = tree_.NextAnswer(ticket_, answer)) return Told(code);
        FieldReader fields(answer.fields);
        if (answer.type == kFetchData) {
            chunk = std::string(fields.Text());
            // An empty data chunk is refused, which keeps the empty chunk meaning the end.
            if (!fields.Complete() || chunk.empty()) return Garbled(answer);
            received_ += static_cast<int64_t>(chunk.size());
            // Room for as much again.
            FrameWriter credit(kFetchCredit, ticket_);
            credit.U32(static_cast<uint32_t>(chunk.size()));
            tree_.SendOwn(credit);
            return 0;
        }
        if (answer.type == kFetchEnd) {
            endCode_ = fields.I32();
            const int64_t bytes = fields.I64();
            const std::string_view digest = fields.Raw(kDigestSize);
            // On success the far end's byte count must match what arrived: 5 MiB received against
            // 6 MiB announced is garbled. On failure the counts are not compared.
            if (!fields.Complete() || (endCode_ == 0 && bytes != received_)) {
                return Garbled(answer);
            }
            std::memcpy(digest_.data(), digest.data(), kDigestSize);
            ended_ = true;
            tree_.Forget(ticket_);
            return 0;
        }
        return Garbled(answer);
    }

    int End(platform::Digest& digest) override {
        // Only valid once the end frame came; before that, EINVAL.
        if (!ended_) return EINVAL;
        digest = digest_;
        return endCode_;
    }

  private:
    int Garbled(const Frame& answer) {
        tree_.Garbled(answer);
        return kConnectionLost;
    }

    RemoteTree& tree_;
    const uint32_t ticket_;
    const FileHead head_;
    bool ended_ = false;
    int endCode_ = 0;
    int64_t received_ = 0;
    platform::Digest digest_{};
};

// The window is at least kDataChunk, so one piece always fits even when the far end granted 0 and
// Write cannot wait forever for room that never comes.
class RemoteFileOut : public TreeFileOut {
  public:
    RemoteFileOut(RemoteTree& tree, uint32_t ticket, std::string name, uint32_t window)
        : tree_(tree),
          ticket_(ticket),
          name_(std::move(name)),
          window_(std::max<uint64_t>(window, kDataChunk)) {}
    ~RemoteFileOut() override {
        if (!done_) {
            // The far end drops its temporary: nothing is left of the file.
            FrameWriter abort(kAbort, ticket_);
            tree_.SendOwn(abort);
        }
        tree_.Forget(ticket_);
    }

    int Write(std::string_view bytes) override {
        // Once the write ended, by failure or Finish, every call returns the stored code and sends
        // nothing.
        if (done_) return doneCode_;
        while (!bytes.empty()) {
            const std::string_view piece = bytes.substr(0, kDataChunk);
            bytes.remove_prefix(piece.size());
            // Only as much ahead as the far end has room for.
            while (onTheWay_ + piece.size() > window_) {
                if (const int code = Await()) return code;
                if (done_) return doneCode_;
            }
            FrameWriter data(kWriteData, ticket_);
            data.Text(piece);
            if (!tree_.SendOwn(data)) return Lost();
            onTheWay_ += piece.size();
            // The total goes out with the end frame, so the far end can compare it with what it
            // wrote.
            sent_ += static_cast<int64_t>(piece.size());
        }
        return 0;
    }

    int Finish(const platform::Digest& digest) override {
        if (done_) return doneCode_;
        FrameWriter end(kWriteEnd, ticket_);
        // The digest comes first, then the byte count.
        end.Raw(DigestBytes(digest)).I64(sent_);
        if (!tree_.SendOwn(end)) return Lost();
        endSent_ = true;
        // Credits still arriving after the end are applied until kWriteDone comes.
        while (!done_) {
            if (const int code = Await()) return code;
        }
        // Only a successful write can be taken back.
        placed_ = doneCode_ == 0;
        return doneCode_;
    }

    // Takes back at most once: placed_ is cleared before the request, so a second call returns 0
    // even if the first failed. The file is named by path, device and inode from kWriteDone.
    int TakeBack() override {
        if (!placed_) return 0;
        placed_ = false;
        int answer = 0;
        const int code = Exchange(
            tree_, kRemove, [&](FrameWriter& frame) { frame.Text(name_).U64(device_).U64(inode_); },
            kWriteAnswer, [&](FieldReader& fields) { answer = fields.I32(); });
        return code != 0 ? code : answer;
    }

  private:
    // Takes the next answer: room for more, or the end of the write.
    int Await() {
        Frame answer;
        if (const int code = tree_.NextAnswer(ticket_, answer)) return Told(code);
        FieldReader fields(answer.fields);
        if (answer.type == kWriteCredit) {
            const uint32_t bytes = fields.U32();
            // Credit beyond what is on the way is refused, which keeps onTheWay_ from wrapping
            // below zero.
            if (!fields.Complete() || bytes > onTheWay_) return Garbled(answer);
            onTheWay_ -= bytes;
            return 0;
        }
        if (answer.type == kWriteDone) {
            doneCode_ = fields.I32();
            device_ = fields.U64();
            inode_ = fields.U64();
            // Before the end was sent, only a failure ends a write.
            if (!fields.Complete() || (doneCode_ == 0 && !endSent_)) return Garbled(answer);
            // Later answers for the ticket are dropped from here on.
            done_ = true;
            tree_.Forget(ticket_);
            return 0;
        }
        return Garbled(answer);
    }
    int Garbled(const Frame& answer) {
        tree_.Garbled(answer);
        return Lost();
    }
    int Lost() {
        // A write already done has forgotten its ticket, so there is nothing to drain; afterwards
        // every call returns kConnectionLost.
        if (!done_) Broken(tree_, ticket_);
        done_ = true;
        doneCode_ = kConnectionLost;
        return doneCode_;
    }

    RemoteTree& tree_;
    const uint32_t ticket_;
    const std::string name_;
    const uint64_t window_;
    uint64_t onTheWay_ = 0;
    int64_t sent_ = 0;
    bool endSent_ = false;
    bool done_ = false;
    int doneCode_ = 0;
    bool placed_ = false;
    uint64_t device_ = 0;
    uint64_t inode_ = 0;
};

}  // namespace

RemoteTreeWrite::RemoteTreeWrite(std::shared_ptr<RemoteTree> tree, std::string shownRoot)
    : tree_(std::move(tree)), shownRoot_(std::move(shownRoot)) {}

// Any failure of Stat, a lost connection included, reads as "not a directory"; a link to a
// directory within the tree counts as one.
bool RemoteTreeWrite::IsDirectory(const std::string& name) {
    platform::DirEntryInfo info;
    return tree_->Stat(WithoutTrailingSeparators(name), info) == 0 &&
           (info.attributes & platform::kAttrDirectory) != 0;
}

// A failed exchange, a non-zero answer and a kind byte beyond kOther all become kNone.
platform::NodeKind RemoteTreeWrite::Kind(const std::string& name) {
    uint8_t kind = 0;
    int answer = 0;
    const int code = Exchange(
        *tree_, kKind, [&](FrameWriter& frame) { frame.Text(name); }, kKindAnswer,
        [&](FieldReader& fields) {
            answer = fields.I32();
            kind = fields.U8();
        });
    if (code != 0 || answer != 0 || kind > static_cast<uint8_t>(platform::NodeKind::kOther)) {
        return platform::NodeKind::kNone;
    }
    return static_cast<platform::NodeKind>(kind);
}

// List follows the last walk's attribute switches and patterns, so a subdirectory they leave out
// is not named here.
int RemoteTreeWrite::Subdirectories(const std::string& name, std::vector<std::string>& names) {
    names.clear();
    std::vector<platform::DirEntryInfo> listing;
    if (const int code = tree_->List(WithoutTrailingSeparators(name), listing)) {
        return Told(code);
    }
    for (platform::DirEntryInfo& entry : listing) {
        if ((entry.attributes & platform::kAttrDirectory) != 0) {
            names.push_back(std::move(entry.name));
        }
    }
    return 0;
}

// kConnectionLost when the connection is gone, otherwise the far end's error number for the
// directory.
int RemoteTreeWrite::MakeDirectory(const std::string& name) {
    int answer = 0;
    const int code = Exchange(
        *tree_, kMakeDirectory, [&](FrameWriter& frame) { frame.Text(name); }, kWriteAnswer,
        [&](FieldReader& fields) { answer = fields.I32(); });
    return code != 0 ? code : answer;
}

// The window goes with the request. The head is parsed even when the code reports a failure, so a
// failing kFetchHead must still be well formed. On success RemoteFileIn owns the ticket; every
// other path forgets it.
int RemoteTreeWrite::OpenIn(const std::string& name, std::unique_ptr<TreeFileIn>& in) {
    const uint32_t ticket = tree_->NewTicket();
    FrameWriter frame(kFetch, ticket);
    frame.Text(name).U32(kFetchWindow);
    if (!tree_->AskOwn(frame, kFetch, ticket)) return Broken(*tree_, ticket);
    Frame answer;
    if (const int code = tree_->NextAnswer(ticket, answer)) {
        tree_->Forget(ticket);
        return Told(code);
    }
    FieldReader fields(answer.fields);
    const int code = fields.I32();
    FileHead head;
    if (answer.type != kFetchHead || !TakeHead(fields, head) || !fields.Complete()) {
        tree_->Forget(ticket);
        tree_->Garbled(answer);
        return kConnectionLost;
    }
    // The far end's error number for the file, returned as it came.
    if (code != 0) {
        tree_->Forget(ticket);
        return code;
    }
    in = std::make_unique<RemoteFileIn>(*tree_, ticket, head);
    return 0;
}

// The replace flag travels as one byte before the head. kWriteReady brings the code and the window
// RemoteFileOut keeps to.
int RemoteTreeWrite::OpenOut(const std::string& name, const FileHead& head, bool replace,
                             std::unique_ptr<TreeFileOut>& out) {
    const uint32_t ticket = tree_->NewTicket();
    FrameWriter frame(kWriteBegin, ticket);
    frame.Text(name).U8(replace ? 1 : 0);
    PutHead(frame, head);
    if (!tree_->AskOwn(frame, kWriteBegin, ticket)) return Broken(*tree_, ticket);
    Frame answer;
    if (const int code = tree_->NextAnswer(ticket, answer)) {
        tree_->Forget(ticket);
        return Told(code);
    }
    FieldReader fields(answer.fields);
    const int code = fields.I32();
    const uint32_t window = fields.U32();
    if (answer.type != kWriteReady || !fields.Complete()) {
        tree_->Forget(ticket);
        tree_->Garbled(answer);
        return kConnectionLost;
    }
    if (code != 0) {
        tree_->Forget(ticket);
        return code;
    }
    out = std::make_unique<RemoteFileOut>(*tree_, ticket, name, window);
    return 0;
}

// Device and inode from `head` go with the name.
int RemoteTreeWrite::Remove(const std::string& name, const FileHead& head) {
    int answer = 0;
    const int code = Exchange(
        *tree_, kRemove,
        [&](FrameWriter& frame) { frame.Text(name).U64(head.device).U64(head.inode); },
        kWriteAnswer, [&](FieldReader& fields) { answer = fields.I32(); });
    return code != 0 ? code : answer;
}

}  // namespace dolvanik::remote
