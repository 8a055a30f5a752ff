// The write half of a tree source: what the copy and the move do with a tree, on this machine
// (transfer/local_tree_write.h) or on another one (remote/remote_tree_write.h). A copy between
// two machines reads the file as a stream at its source (TreeFileIn) and writes it as one at its
// target (TreeFileOut); the target puts the file in place only when the SHA-256 digest of what
// it wrote is the digest of what the source read, and a move deletes its source only after that.
//
// Names are relative to the tree's root, with "/" between directories; nothing is ever reached
// outside the tree. Calls return 0 or the system's error number; besides those, kDigestMismatch
// and kConnectionLost (with the reason in Failure()).
#pragma once

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/beneath.h"
#include "platform/sha256.h"

namespace dolvanik {

// The bytes written are not those the source read: the copy is not put in place.
inline constexpr int kDigestMismatch = EBADMSG;
// The connection to the tree's machine is gone (or was never made).
inline constexpr int kConnectionLost = ECONNABORTED;

// What a copy takes over from its source besides the bytes, and which file the source is.
struct FileHead {
    uint32_t mode = 0;  // the permission bits
    int64_t size = 0;   // at the open
    timespec accessed{};
    timespec modified{};
    // The file that was opened: a move deletes its source only while the name still names it.
    uint64_t device = 0;
    uint64_t inode = 0;
};

// The head of the file `st` describes.
inline FileHead FileHeadOf(const struct stat& st) {
    FileHead head;
    head.mode = st.st_mode & 07777;
    head.size = st.st_size;
    head.accessed = st.st_atim;
    head.modified = st.st_mtim;
    head.device = st.st_dev;
    head.inode = st.st_ino;
    return head;
}

// A file read for a copy.
class TreeFileIn {
  public:
    virtual ~TreeFileIn() = default;
    virtual const FileHead& Head() const = 0;
    // The next bytes into `chunk`; `chunk` empty at the end of the file. Then `End` tells
    // whether all of it was read, unchanged (EAGAIN when it changed while it was read).
    virtual int Next(std::string& chunk) = 0;
    // After the end: the SHA-256 digest of the bytes read.
    virtual int End(platform::Digest& digest) = 0;
};

// A copy being written. Destroyed before Finish succeeded, it leaves nothing behind.
class TreeFileOut {
  public:
    virtual ~TreeFileOut() = default;
    virtual int Write(std::string_view bytes) = 0;
    // Puts the file in place with the source's rights and times, when the digest of the bytes
    // written is `digest` (else kDigestMismatch, and nothing is left).
    virtual int Finish(const platform::Digest& digest) = 0;
    // Takes the file put in place away again (a move whose source could not be deleted).
    virtual int TakeBack() = 0;
};

class TreeWrite {
  public:
    virtual ~TreeWrite() = default;
    // `name` as messages and the log show it: the tree's directory (with its machine) and name.
    virtual std::string Shown(const std::string& name) const = 0;
    // Why the connection failed (German), for kConnectionLost; empty otherwise.
    virtual std::string Failure() const { return {}; }

    // Whether `name` is a directory, links followed.
    virtual bool IsDirectory(const std::string& name) = 0;
    // What stands at `name`, reached without following any link.
    virtual platform::NodeKind Kind(const std::string& name) = 0;
    // The names of the subdirectories of the directory `name` ("" for the root).
    virtual int Subdirectories(const std::string& name, std::vector<std::string>& names) = 0;
    // Creates the directory `name`; its parent must exist, reached without following a link.
    virtual int MakeDirectory(const std::string& name) = 0;

    // Opens the regular file `name` to read a copy of it.
    virtual int OpenIn(const std::string& name, std::unique_ptr<TreeFileIn>& in) = 0;
    // Begins the copy `name` of a file described by `head`: with `replace` an existing file is
    // replaced (not a read-only one), without it nothing is (EEXIST).
    virtual int OpenOut(const std::string& name, const FileHead& head, bool replace,
                        std::unique_ptr<TreeFileOut>& out) = 0;
    // Deletes the file `name` (a link: the link) while it is still the file `head` describes
    // (EAGAIN when it is another by now).
    virtual int Remove(const std::string& name, const FileHead& head) = 0;
};

}  // namespace dolvanik
