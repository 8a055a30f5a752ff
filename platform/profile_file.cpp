#include "platform/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/lock_file.h"
#include "platform/replacement_file.h"
#include "platform/unique_fd.h"

namespace dolvanik::platform {
namespace {

// Creates the file's directory and its missing parents, each one the user's alone, as the
// configuration directory should be; failures show later, when the file is written.
void MakeParentDirectories(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> missing;
    for (fs::path dir = fs::path(path).parent_path();
         !dir.empty() && dir != dir.root_path() && !fs::exists(fs::symlink_status(dir, error));
         dir = dir.parent_path()) {
        missing.push_back(dir);
    }
    if (missing.empty()) return;
    fs::create_directories(missing.front(), error);
    for (const fs::path& dir : missing) fs::permissions(dir, fs::perms::owner_all, error);
}

enum class ReadResult { kRead, kMissing, kUnusable };

// Reads the whole profile when it is a regular file. Anything else (a fifo, a device, a link
// to one, a directory) is unusable: it is never even opened when the name shows it, and the
// open does not wait, so that a fifo without a writer or an endless device cannot hold the
// program. `st` describes what was read.
ReadResult ReadRegularFile(const std::string& path, std::string* content, struct stat* st) {
    content->clear();
    if (::stat(path.c_str(), st) != 0) {
        return errno == ENOENT ? ReadResult::kMissing : ReadResult::kUnusable;
    }
    if (!S_ISREG(st->st_mode)) return ReadResult::kUnusable;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kUnusable;
    bool ok = ::fstat(fd, st) == 0 && S_ISREG(st->st_mode);  // still the file that was seen
    // One byte more than the file's size: the read that finds the end needs no larger string.
    if (ok) content->resize(static_cast<size_t>(st->st_size) + 1);
    size_t used = 0;
    while (ok) {
        if (used == content->size()) content->resize(used + 65536);  // the file grew
        const ssize_t n = ::read(fd, content->data() + used, content->size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    content->resize(ok ? used : 0);
    return ok ? ReadResult::kRead : ReadResult::kUnusable;
}

// The file that a store replaces: the profile itself, or, when it is a symbolic link (settings
// kept in a repository of dotfiles), the file at the end of its links, so that the links stay.
// That file need not exist yet: writing through a link to a missing file creates it, as the
// shell's ">" does (the user made the link to keep the settings there). Empty when the links go
// round in a circle or cannot be read.
std::string WriteTarget(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error))) {
            return error && error != std::errc::no_such_file_or_directory ? std::string()
                                                                          : current.string();
        }
        const fs::path pointsTo = fs::read_symlink(current, error);
        if (error) return std::string();
        current = pointsTo.is_absolute() ? pointsTo : current.parent_path() / pointsTo;
    }
    return std::string();
}

bool WriteAll(int fd, std::string_view content) {
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string DefaultProfilePath(std::string_view programBaseName) {
    std::string dir;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        dir = xdg;
    } else {
        const char* home = std::getenv("HOME");
        dir = std::string(home != nullptr ? home : "") + "/.config";
    }
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    return dir + std::string(programBaseName) + ".INI";
}

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

void ProfileFile::LoadIfChanged() {
    if (batchDepth_ > 0 && loaded_) return;  // a batch reads one state of the file
    struct stat st;
    const bool regular = ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (loaded_ && !regular && loadedSize_ == -1) return;
    if (loaded_ && regular && st.st_size == loadedSize_ && st.st_ino == loadedInode_ &&
        st.st_mtim.tv_sec == loadedTime_.tv_sec && st.st_mtim.tv_nsec == loadedTime_.tv_nsec) {
        return;
    }
    std::string content;
    const bool read = regular && ReadRegularFile(path_, &content, &st) == ReadResult::kRead;
    text_.Assign(std::move(content));
    loaded_ = true;
    loadedSize_ = read ? st.st_size : -1;
    loadedInode_ = read ? st.st_ino : 0;
    loadedTime_ = read ? st.st_mtim : timespec{};
}

const std::string* ProfileFile::PendingLine(std::string_view section, std::string_view key) const {
    if (pending_.empty()) return nullptr;
    auto it = pendingIndex_.find(ProfileKey(section, key));
    return it == pendingIndex_.end() ? nullptr : &pending_[it->second].line;
}

std::optional<std::string_view> ProfileFile::FindLine(std::string_view section,
                                                      std::string_view key) {
    LoadIfChanged();
    if (const std::string* line = PendingLine(section, key)) return *line;
    return text_.FindLine(section, key);
}

std::string ProfileFile::GetString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) {
    const auto line = FindLine(section, key);
    return std::string(line ? ProfileLineValue(*line) : defaultValue);
}

int32_t ProfileFile::GetInt(std::string_view section, std::string_view key, int32_t defaultValue) {
    const auto line = FindLine(section, key);
    return line ? ParseProfileInt(line->substr(line->find('=') + 1)) : defaultValue;
}

bool ProfileFile::HasKey(std::string_view section, std::string_view key) {
    return FindLine(section, key).has_value();
}

bool ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    if (value.find_first_of("\r\n") != std::string_view::npos ||
        key.find_first_of("\r\n=") != std::string_view::npos ||
        section.find_first_of("\r\n]") != std::string_view::npos) {
        return false;
    }
    LoadIfChanged();
    pendingIndex_[ProfileKey(section, key)] = pending_.size();
    pending_.push_back({std::string(section), std::string(key), ProfileLine(key, value)});
    return batchDepth_ > 0 || Store();
}

bool ProfileFile::WriteInt(std::string_view section, std::string_view key, int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

void ProfileFile::BeginBatch() {
    if (batchDepth_++ == 0) LoadIfChanged();
}

bool ProfileFile::EndBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return true;
    return pending_.empty() || Store();
}

// Applies the writes not stored yet to the file as it is now, and replaces it. When that fails
// the writes stay pending (reads still see them) and go with the next store.
//
// Under the lock, from the read to the rename, so that two programs saving at once lose nothing:
// each adds its writes to what the other stored. The lock file lies beside the profile under
// its own name (for a profile that is a link, beside the link: every instance of the program
// reaches the profile by that name, and no lock file appears in the directory the link points
// into).
bool ProfileFile::Store() {
    MakeParentDirectories(path_);
    const LockFile lock(path_ + ".lock");
    if (!lock.Held()) return false;
    std::string current;
    struct stat st;
    const ReadResult read = ReadRegularFile(path_, &current, &st);
    if (read == ReadResult::kUnusable) return false;
    // The new file keeps the permission bits of the one it replaces; a new profile is the
    // user's alone.
    const mode_t mode = read == ReadResult::kRead ? (st.st_mode & 07777) : 0600;
    std::string content = ApplyProfileWrites(current, pending_);
    current.clear();
    current.shrink_to_fit();

    const std::string target = WriteTarget(path_);
    if (target.empty()) return false;
    // Replaced whole or not at all, as the copy replaces a target.
    const std::filesystem::path targetPath = target;
    const std::string dirName =
        targetPath.parent_path().empty() ? std::string(".") : targetPath.parent_path().string();
    const UniqueFd dir(::open(dirName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.IsOpen()) return false;
    ReplacementFile replacement;
    if (replacement.Create(dir.Get()) != 0) return false;
    const int fd = replacement.Fd();
    if (!WriteAll(fd, content) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0 ||
        ::fstat(fd, &st) != 0 || replacement.Place(targetPath.filename().string(), true) != 0) {
        return false;
    }
    text_.Assign(std::move(content));
    pending_.clear();
    pendingIndex_.clear();
    loaded_ = true;
    loadedSize_ = st.st_size;
    loadedInode_ = st.st_ino;
    loadedTime_ = st.st_mtim;
    return true;
}

}  // namespace dolvanik::platform
