// Noticing that files changed after they were read, from the notes the system keeps of changes in
// the directories watched (inotify), without a system call per file: the notes come in through a
// submission ring (io_uring) that the owning thread looks at in memory, or, where there is no
// ring, with one read per look. Used by one thread.
//
// What the notes tell: a file written, cut, given other rights or times, created, removed or
// renamed through the directory watched, and the directory itself removed or moved. What they
// do not: a change through another hard link in another directory, or a write through a memory
// mapping. Directories on file systems of other machines (NFS, SMB, FUSE and the like), whose
// changes made there leave no note here, are not watched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

struct io_uring;

namespace dolvanik::platform {

class ChangeWatch {
  public:
    // Watches nothing yet. Works() is false when the system gives no notes.
    ChangeWatch();
    ~ChangeWatch();
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    bool Works() const { return fd_ >= 0; }

    // Starts watching the directory `dir`; a change to a file in it from now on leaves a note.
    // Returns the watch's number, or -1 when the directory cannot be watched (it is on another
    // machine's file system, it is gone, or the system allows no more watches).
    int Watch(const std::string& dir);
    // Stops watching; its notes go.
    void Unwatch(int watch);
    // A number that grows when the system lost notes (too many at once), as far as the notes
    // taken in so far tell: whatever was watched before it grew may have changed unnoticed.
    uint64_t LossesSeen() const { return losses_; }
    // Whether a note came for the file `name` of the directory watched as `watch` (or for that
    // directory itself) since the watch began or since the last Forget of that name. Takes in
    // the notes the system has first.
    bool Changed(int watch, std::string_view name);
    void Forget(int watch, std::string_view name);

  private:
    struct Notes {
        int uses = 0;            // Watch calls not yet undone by Unwatch
        bool directory = false;  // the directory itself was removed or moved
        std::unordered_set<std::string> names;
    };
    // Takes in the notes the system has for us.
    void Drain();
    void ReadNotes();
    void ArmRing();

    int fd_ = -1;
    std::unique_ptr<io_uring> ring_;  // nullptr: each look reads
    bool armed_ = false;
    uint64_t losses_ = 0;
    std::unordered_map<int, Notes> notes_;  // by watch, for each watch held
};

}  // namespace dolvanik::platform
