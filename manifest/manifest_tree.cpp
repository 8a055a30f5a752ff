// The tree source over a manifest's records: its walk lists each directory as the manifest holds
// it and enters the subdirectories by the walk's own rules; its digests are the manifest's, given
// at once. Nothing beneath the tree's names is ever opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "manifest/manifest.h"
#include "manifest/manifest_content.h"
#include "platform/unique_fd.h"
#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik::manifest {

// Parses one line of a checksum list; here it only probes the first line of a file to choose the
// reader.
bool ParseChecksumLine(std::string_view line, ManifestEntry& entry, std::string& error);

namespace {

// A walk over the records: it reads nothing, so each Take returns 0. It keeps a reference to the
// content, so it must not outlive the ManifestTree that owns it.
class ManifestWalk final : public TreeWalk {
  public:
    ManifestWalk(const ManifestContent& content, const WalkRules& rules)
        : content_(content),
          withSubdirectories_(rules.withSubdirectories),
          enter_(SubdirectoriesEntered(rules.onlyPairedWith, rules.exclusions, rules.stop)) {}

    int Take(const std::string& relativeDir, std::vector<platform::DirEntryInfo>& listing,
             std::vector<std::string>& enter) override {
        content_.List(relativeDir, listing);
        // Without subdirectories `enter` stays empty and the walk ends at the top. Otherwise the
        // filter built from the walk rules chooses among the listed entries.
        enter.clear();
        if (withSubdirectories_) enter = enter_(relativeDir, listing);
        return 0;
    }

  private:
    const ManifestContent& content_;
    const bool withSubdirectories_;
    platform::TreeReader::EnterFilter enter_;
};

// The manifest as a tree source. Stat and listings answer from the records, and each digest is
// answered at once and stored under a ticket until WaitDigest takes it.
class ManifestTree final : public TreeSource {
  public:
    explicit ManifestTree(std::unique_ptr<ManifestContent> content)
        : content_(std::move(content)) {}

    bool IsLocal() const override { return false; }
    bool IsRecord() const override { return true; }

    std::unique_ptr<TreeWalk> Walk(const WalkRules& rules, std::string&) override {
        return std::make_unique<ManifestWalk>(*content_, rules);
    }

    // Example: "a/b.txt" gives info.name "b.txt". Size and time are passed on as recorded, so a
    // checksum list yields kSizeUnknown and kNoTime.
    int Stat(const std::string& name, platform::DirEntryInfo& info) override {
        const ManifestEntry* entry = content_->Find(name);
        if (entry == nullptr) return ENOENT;
        const size_t slash = name.rfind('/');
        info.name = slash == std::string::npos ? name : name.substr(slash + 1);
        info.attributes = entry->attributes;
        info.size = entry->size;
        info.lastWriteTime = entry->time;
        info.lastWriteNanoseconds = entry->nanoseconds;
        return 0;
    }

    // The answer is complete before the ticket is returned. A missing name fails as kOpen with
    // ENOENT, a directory as kNotRegular with code 0, and an unknown size (-1) reports 0 bytes.
    uint32_t AskDigest(const std::string& name, int64_t) override {
        TreeDigest answer;
        const ManifestEntry* entry = content_->Find(name);
        if (entry == nullptr || (entry->attributes & platform::kAttrDirectory) != 0) {
            answer.failure = entry == nullptr ? platform::FileFailure::kOpen
                                              : platform::FileFailure::kNotRegular;
            answer.code = entry == nullptr ? ENOENT : 0;
        } else {
            answer.bytes = entry->size > 0 ? entry->size : 0;
            // A digest of another kind than the run's tells nothing: the pair is not checked.
            if (entry->digest.kind == kind_) answer.digest = entry->digest;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        uint32_t ticket = ++lastTicket_;
        // Ticket 0 is skipped: after 4294967295 the counter wraps to 0 and the next increment
        // gives 1.
        if (ticket == 0) ticket = ++lastTicket_;
        answers_.emplace(ticket, answer);
        return ticket;
    }

    // Nothing is awaited, so the poll is not used. Each ticket is answered once and then erased,
    // so a second wait, or one after Cancel, returns ECANCELED.
    int WaitDigest(uint32_t ticket, TreeDigest& answer, const TreePoll&) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = answers_.find(ticket);
        if (it == answers_.end()) return ECANCELED;
        answer = it->second;
        answers_.erase(it);
        return 0;
    }

    // The bytes of an answer not yet taken; 0 once WaitDigest or Cancel has removed it.
    int64_t DigestProgress(uint32_t ticket) const override {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = answers_.find(ticket);
        return it == answers_.end() ? 0 : it->second.bytes;
    }

    void Cancel() override {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_.clear();
    }

    uint32_t DigestKinds() const override { return content_->DigestKinds(); }
    // The kind is compared when a digest is asked, so a call after AskDigest does not change
    // answers already stored.
    void UseDigest(platform::DigestKind kind) override { kind_ = kind; }

  private:
    std::unique_ptr<ManifestContent> content_;
    // The default kind, compared with each entry's digest until UseDigest sets another.
    platform::DigestKind kind_ = platform::DigestKind::kSha256;
    mutable std::mutex mutex_;
    std::unordered_map<uint32_t, TreeDigest> answers_;
    uint32_t lastTicket_ = 0;
};

// A manifest's path as given, without the separator a directory bar adds.
std::string Bare(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

// stat follows symbolic links, so a link to a regular file counts. A trailing slash is stripped
// first, and "/" stays as it is.
bool IsManifestPath(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(Bare(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::unique_ptr<TreeSource> OpenManifest(const std::string& given, std::string& error) {
    const std::string path = Bare(given);
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer before fstat refuses it as not
    // regular.
    platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st;
    // errno is that of whichever of open and fstat failed.
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0) {
        error = res::Format<res::IDS_MANIFEST_UNREADABLE>(path, std::strerror(errno));
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = res::Format<res::IDS_MANIFEST_NOT_RECOGNISED>(path);
        return nullptr;
    }
    // The format by the first line: "#mtree", a line of a checksum list, or what libarchive's
    // mtree reader recognises.
    char head[4096];
    // pread leaves the file offset at 0, so the reader chosen below reads from the start.
    const ssize_t got = ::pread(fd.Get(), head, sizeof head, 0);
    if (got < 0) {
        error = res::Format<res::IDS_MANIFEST_UNREADABLE>(path, std::strerror(errno));
        return nullptr;
    }
    std::string_view first(head, static_cast<size_t>(got));
    // The first line ends at its line feed, or at 4096 bytes when none comes sooner.
    first = first.substr(0, first.find('\n'));
    auto content = std::make_unique<ManifestContent>();
    bool read = false;
    // An "#mtree" head goes straight to the mtree reader, whose own error is kept as it is.
    if (first.substr(0, 6) == "#mtree") {
        read = ReadMtree(fd.Get(), path, *content, error);
    } else {
        ManifestEntry probe;
        std::string reason;
        // The probe's reason is dropped: a first line that is no checksum line only sends the file
        // on to the mtree reader.
        if (ParseChecksumLine(first, probe, reason)) {
            read = ReadChecksums(fd.Get(), path, *content, error);
        } else {
            read = ReadMtree(fd.Get(), path, *content, error);
            // With no "#mtree" head and no checksum line, the reader's message is replaced and the
            // file is reported as not recognised.
            if (!read) error = res::Format<res::IDS_MANIFEST_NOT_RECOGNISED>(path);
        }
    }
    if (!read) return nullptr;
    return std::make_unique<ManifestTree>(std::move(content));
}

}  // namespace dolvanik::manifest
