/*
 * Reads and writes the files of a directory tree on this machine for transfers, with every name
 * resolved under root_. OpenIn hands out a LocalFileIn, which reads the file in data-frame-sized
 * chunks, hashes them, and checks at the end that the file did not change since it was opened.
 * OpenOut opens the parent directory beneath the root and hands out a LocalFileOut, which writes
 * through a StreamedWrite while hashing. Its Finish completes the file with the head's mode and
 * times only when the digest matches the one sent. Remove deletes a file only when it is still the
 * one the head identifies.
 */
#include "transfer/local_tree_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/beneath.h"
#include "platform/dir_search.h"
#include "platform/file_transfer.h"
#include "platform/sha256.h"
#include "platform/streamed_file.h"
#include "platform/unique_fd.h"
#include "remote/wire.h"

namespace dolvanik {
namespace {

class LocalFileIn : public TreeFileIn {
  public:
    // The sequential-access hint only tunes read-ahead; its result is not checked.
    LocalFileIn(platform::UniqueFd fd, const struct stat& atOpen)
        : fd_(std::move(fd)), atOpen_(atOpen), head_(FileHeadOf(atOpen)) {
        ::posix_fadvise(fd_.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    const FileHead& Head() const override { return head_; }

    int Next(std::string& chunk) override {
        chunk.clear();
        // Once the end has been reached, every further call gives an empty chunk and 0.
        if (ended_) return 0;
        // The size of a data frame: a chunk read is a chunk sent.
        chunk.resize(remote::kDataChunk);
        for (;;) {
            const ssize_t got = ::read(fd_.Get(), chunk.data(), chunk.size());
            // A read interrupted by a signal is retried; any other error returns errno with an
            // empty chunk.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                chunk.clear();
                return errno;
            }
            chunk.resize(static_cast<size_t>(got));
            break;
        }
        // A zero-byte read marks the end: the open file is checked against its stat at open, and
        // the digest is finalised exactly once.
        if (chunk.empty()) {
            ended_ = true;
            endCode_ = platform::CheckUnchanged(fd_.Get(), atOpen_);
            digest_ = hash_.Final();
            return 0;
        }
        hash_.Update(chunk);
        return 0;
    }

    int End(platform::Digest& digest) override {
        // Called before Next has reached the end, End gives EINVAL; otherwise it gives the digest
        // and the code from CheckUnchanged.
        if (!ended_) return EINVAL;
        digest = digest_;
        return endCode_;
    }

  private:
    platform::UniqueFd fd_;
    const struct stat atOpen_;
    FileHead head_;
    platform::Sha256 hash_;
    bool ended_ = false;
    int endCode_ = 0;
    platform::Digest digest_{};
};

class LocalFileOut : public TreeFileOut {
  public:
    explicit LocalFileOut(const FileHead& head) : head_(head) {}
    platform::StreamedWrite& File() { return file_; }

    int Write(std::string_view bytes) override {
        if (const int code = file_.Write(bytes)) return code;
        hash_.Update(bytes);
        return 0;
    }

    int Finish(const platform::Digest& digest) override {
        // On a mismatch, Complete is never called, so the mode and times are not applied.
        if (hash_.Final() != digest) return kDigestMismatch;
        return file_.Complete(head_.mode, head_.accessed, head_.modified);
    }

    // Always reports success, whatever StreamedWrite does.
    int TakeBack() override {
        file_.TakeBack();
        return 0;
    }

  private:
    const FileHead head_;
    platform::StreamedWrite file_;
    platform::Sha256 hash_;
};

}  // namespace

bool LocalTreeWrite::IsDirectory(const std::string& name) {
    struct stat st;
    // Unlike Kind, this is a plain stat on root_ plus name, so it follows symbolic links.
    return ::stat((root_ + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

platform::NodeKind LocalTreeWrite::Kind(const std::string& name) {
    return platform::KindBeneath(root_, name);
}

int LocalTreeWrite::Subdirectories(const std::string& name, std::vector<std::string>& names) {
    names.clear();
    std::vector<platform::DirEntryInfo> listing;
    if (const int code = platform::ListDirectory(root_ + name, listing)) return code;
    for (platform::DirEntryInfo& item : listing) {
        // Only entries with the directory attribute are kept; their names are moved out of the
        // listing.
        if ((item.attributes & platform::kAttrDirectory) != 0)
            names.push_back(std::move(item.name));
    }
    return 0;
}

int LocalTreeWrite::MakeDirectory(const std::string& name) {
    return platform::CreateDirectoryBeneath(root_, name);
}

int LocalTreeWrite::OpenIn(const std::string& name, std::unique_ptr<TreeFileIn>& in) {
    platform::UniqueFd fd;
    struct stat atOpen;
    if (const int code = platform::OpenForCopy(root_ + name, fd, atOpen)) return code;
    in = std::make_unique<LocalFileIn>(std::move(fd), atOpen);
    return 0;
}

int LocalTreeWrite::OpenOut(const std::string& name, const FileHead& head, bool replace,
                            std::unique_ptr<TreeFileOut>& out) {
    platform::UniqueFd parent;
    std::string leaf;
    // The file is begun relative to the parent directory's descriptor, under the leaf name split
    // off by OpenParentBeneath.
    if (const int code = platform::OpenParentBeneath(root_, name, parent, leaf)) return code;
    auto file = std::make_unique<LocalFileOut>(head);
    if (const int code = file->File().Begin(std::move(parent), leaf, replace)) return code;
    // out is set only once Begin has succeeded.
    out = std::move(file);
    return 0;
}

int LocalTreeWrite::Remove(const std::string& name, const FileHead& head) {
    const std::string path = root_ + name;
    // Device and inode both zero means the head carries no identity, and the path is unlinked
    // without a check.
    if (head.device != 0 || head.inode != 0) {
        // The file that was copied, not one that took its name meanwhile.
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) return errno;
        // A different file now under the name gives EAGAIN and is left in place.
        if (st.st_dev != head.device || st.st_ino != head.inode) return EAGAIN;
    }
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace dolvanik
