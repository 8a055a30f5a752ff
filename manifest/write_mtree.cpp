// The mtree of a tree. The lines are those of libarchive's mtree writer (its keywords, its octal
// escapes of names, times with nanoseconds), written here because libarchive of this system
// takes a digest only of bytes written through it: each file would be read a second time, and
// a tree on another machine would have to send its bytes across, where its far end can hash
// them itself. libarchive's reader reads them back (the tests check that it does).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/content_compare.h"
#include "engine/walk_rules.h"
#include "manifest/manifest.h"
#include "platform/path.h"
#include "platform/replacement_file.h"
#include "platform/unique_fd.h"
#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik::manifest {
namespace {

// How far ahead digests are asked: as DigestsInFlight does for a comparison.
constexpr size_t kAskedAhead = 512;
// Caps the bytes of digests asked but not yet waited for at 256 MiB; AskAhead still asks the item
// at hand when this is already spent, so a single larger file never stalls the write.
constexpr int64_t kBytesAhead = int64_t{256} << 20;

// One entry of the manifest, kept in walk order. Its name is a span of the Writer's names_ string
// rather than a string of its own. ticket stays 0 until AskAhead asks its digest, and it is also 0
// when that ask failed.
struct Item {
    size_t nameStart = 0;  // in the names' arena
    size_t nameLength = 0;
    int64_t size = 0;
    int64_t time = platform::kNoTime;
    uint32_t nanoseconds = 0;
    uint32_t attributes = 0;
    uint32_t ticket = 0;

    bool IsDirectory() const { return (attributes & platform::kAttrDirectory) != 0; }
    // Only regular files have content to hash; anything else stands without a digest.
    bool Hashed() const { return !IsDirectory() && (attributes & platform::kAttrSystem) == 0; }
};

// `name` as mtree writes it: every byte outside the printable ones, the blank, "#", "=" and "\"
// as "\" and three octal digits.
void AppendEscaped(std::string& line, std::string_view name) {
    // Each byte is escaped by itself, so a multibyte UTF-8 character becomes several escapes. For
    // example, the blank 0x20 gives "\040" (0, 4, 0) and the byte 0xe9 = 233 gives "\351" (233>>6
    // = 3, (233>>3)&7 = 5, 233&7 = 1).
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7f && byte != '#' && byte != '=' && byte != '\\') {
            line += c;
            continue;
        }
        line += '\\';
        line += static_cast<char>('0' + (byte >> 6));
        line += static_cast<char>('0' + ((byte >> 3) & 7));
        line += static_cast<char>('0' + (byte & 7));
    }
}

// Takes the whole walk into items_ first, then writes the lines in the same order while digests
// are asked ahead of the line being written. asked_, bytesAhead_, done_ and total_ carry that
// state between AskAhead and Write, so Run is meant to be called once.
class Writer {
  public:
    Writer(TreeSource& tree, const WalkRules& rules, std::FILE* out, ProgressSink* sink)
        : tree_(tree), rules_(rules), out_(out), sink_(sink) {}

    // Walks the tree completely, then switches the tree to SHA-256 and writes. unreadable counts
    // the files left out for a failed or wrong digest, and the return is 0 or an error number.
    int Run(std::string& error, int& unreadable) {
        unreadable = 0;
        if (sink_ != nullptr) sink_->PhaseStarted(RunPhase::kReadingDir1);
        std::unique_ptr<TreeWalk> walk = tree_.Walk(rules_, error);
        if (!walk) return kTreeUnreachable;
        const int walked = WalkLevel(*walk, "");
        if (sink_ != nullptr) sink_->FilesRead(files_, 0, true);
        if (walked != 0) {
            // The walk may already have worded the error; tree_.Failure() only fills an empty one.
            if (walked == kTreeUnreachable && error.empty()) error = tree_.Failure();
            return walked;
        }
        if (sink_ != nullptr) sink_->PhaseStarted(RunPhase::kContents);
        // Digests asked from here on are SHA-256, and Write still checks the kind of each answer.
        tree_.UseDigest(platform::DigestKind::kSha256);
        const int written = Write(error, unreadable);
        // Cancels the digests AskAhead asked beyond the item where writing stopped.
        if (written != 0) tree_.Cancel();
        if (sink_ != nullptr) sink_->ContentsDone(done_, total_);
        return written;
    }

  private:
    bool Cancelled() { return sink_ != nullptr && sink_->CancelRequested(); }

    void Add(const std::string& name, const platform::DirEntryInfo& info) {
        Item item;
        item.nameStart = names_.size();
        item.nameLength = name.size();
        names_ += name;
        item.size = info.size;
        item.time = info.lastWriteTime;
        item.nanoseconds = info.lastWriteNanoseconds;
        item.attributes = info.attributes;
        // total_ sums only the sizes of hashed items, counting a negative size as 0, so it matches
        // what done_ reaches.
        if (item.Hashed()) total_ += item.size > 0 ? item.size : 0;
        items_.push_back(item);
    }

    // One directory of the walk, as the scan takes it: excluded names out, the files the
    // attribute switches take, the subdirectories the walk enters.
    int WalkLevel(TreeWalk& walk, const std::string& relativeDir) {
        if (Cancelled()) return ECANCELED;
        std::vector<platform::DirEntryInfo> listing;
        std::vector<std::string> enter;
        // An unreachable tree or a cancel ends the whole walk. Any other error only skips this
        // directory after reporting it, and the walk goes on with its siblings.
        const int code = walk.Take(relativeDir, listing, enter);
        if (code == kTreeUnreachable || code == ECANCELED) return code;
        if (code != 0) {
            if (sink_ != nullptr) sink_->DirectoryUnreadable(relativeDir, code);
            return 0;
        }
        // DropExcluded returns false only when the cancel callback asked it to stop.
        if (rules_.exclusions != nullptr && !rules_.exclusions->Empty() &&
            !DropExcluded(*rules_.exclusions, relativeDir, listing,
                          [this] { return Cancelled(); })) {
            return ECANCELED;
        }
        // enter is matched as a cursor in listing order, so it must name the subdirectories in the
        // order the listing holds them. A directory that is not the next name in enter gets no
        // line and is not walked.
        size_t entered = 0;
        for (const platform::DirEntryInfo& item : listing) {
            const std::string name = JoinRelative(relativeDir, item.name);
            if ((item.attributes & platform::kAttrDirectory) == 0) {
                if (!FileIsTaken(item.attributes, rules_.settings)) continue;
                Add(name, item);
                ++files_;
                if (sink_ != nullptr) sink_->FilesRead(files_, 0, false);
            } else if (entered < enter.size() && enter[entered] == item.name) {
                ++entered;
                // The directory is added before its contents, so every directory's line comes
                // before the lines of the entries beneath it.
                Add(name, item);
                const int inner = WalkLevel(walk, name);
                if (inner != 0) return inner;
            }
        }
        return 0;
    }

    std::string_view NameOf(const Item& item) const {
        return std::string_view(names_).substr(item.nameStart, item.nameLength);
    }

    void AskAhead(size_t at) {
        // Stops at kAskedAhead items past `at` (items without a digest count too), or past `at`
        // once the byte cap is reached. For example, at 0 with a first file of 300 MiB, only that
        // file is asked until Write waits for it and subtracts its size.
        while (asked_ < items_.size() && asked_ < at + kAskedAhead &&
               (asked_ <= at || bytesAhead_ < kBytesAhead)) {
            Item& item = items_[asked_++];
            if (!item.Hashed()) continue;
            item.ticket = tree_.AskDigest(std::string(NameOf(item)), item.size);
            bytesAhead_ += item.size;
            // A ticket of 0 ends the asking. Write reaches that item and reports the tree as
            // unreachable.
            if (item.ticket == 0) break;
        }
    }

    // For a 5-byte file "a b" with time 100 and 7 ns, this gives "./a\040b type=file size=5
    // time=100.000000007 sha256digest=…". Directories and negative sizes get no size, and kNoTime
    // gets no time.
    std::string Line(const Item& item, const TreeDigest* digest) const {
        std::string line = "./";
        AppendEscaped(line, NameOf(item));
        line += item.IsDirectory() ? " type=dir" : " type=file";
        char number[64];
        if (!item.IsDirectory() && item.size >= 0) {
            std::snprintf(number, sizeof number, " size=%" PRId64, item.size);
            line += number;
        }
        if (item.time != platform::kNoTime) {
            std::snprintf(number, sizeof number, " time=%" PRId64 ".%09u", item.time,
                          item.nanoseconds);
            line += number;
        }
        if (digest != nullptr) line += " sha256digest=" + digest->digest.Hex();
        line += '\n';
        return line;
    }

    // The reason a file could not be hashed, as the comparison words it.
    std::string FailureText(const std::string& path, const TreeDigest& answer) {
        // The sink may reshape the path for messages; without a sink the path stands as it is.
        const std::string shown = sink_ != nullptr ? sink_->PathInMessage(path) : path;
        switch (answer.failure) {
            case platform::FileFailure::kOpen:
                return res::Format<res::IDS_OPEN_ERROR>(shown);
            case platform::FileFailure::kNotRegular:
                return res::Format<res::IDS_NOT_REGULAR_FILE>(shown);
            case platform::FileFailure::kRead:
                return res::Format<res::IDS_READ_ERROR>(shown, "", ReadFailureDetail(answer.code));
            // Any other failure is worded as a file that changed while it was read.
            default:
                return res::Format<res::IDS_FILE_CHANGED>(shown);
        }
    }

    int Write(std::string& error, int& unreadable) {
        // The header and the root's own line come first; every item after it is written relative
        // to "./".
        if (std::fputs("#mtree\n. type=dir\n", out_) == EOF) return errno != 0 ? errno : EIO;
        for (size_t at = 0; at < items_.size(); ++at) {
            if (Cancelled()) return ECANCELED;
            AskAhead(at);
            const Item& item = items_[at];
            TreeDigest answer;
            const TreeDigest* digest = nullptr;
            if (item.Hashed()) {
                // AskAhead always asks the item at hand before this point, so a ticket of 0 here
                // means the ask itself failed.
                if (item.ticket == 0) {
                    error = tree_.Failure();
                    return kTreeUnreachable;
                }
                if (sink_ != nullptr) sink_->PairStarted(NameOf(item));
                // Progress within the file is reported as before plus the bytes hashed so far.
                // After the wait, done_ is set to exactly before plus the size, whatever the last
                // progress said.
                const int64_t before = done_;
                const int code = tree_.WaitDigest(item.ticket, answer, [&] {
                    const int64_t now = before + tree_.DigestProgress(item.ticket);
                    if (sink_ != nullptr && now != done_) {
                        done_ = now;
                        sink_->BytesDone(done_, total_, false);
                    }
                    // The callback's result passes a cancel request through to the wait.
                    return Cancelled();
                });
                if (code != 0) {
                    if (code == kTreeUnreachable) error = tree_.Failure();
                    return code;
                }
                // Frees this file's share of the byte cap, so the next AskAhead can ask further
                // ahead.
                bytesAhead_ -= item.size;
                done_ = before + (item.size > 0 ? item.size : 0);
                if (sink_ != nullptr) sink_->BytesDone(done_, total_, true);
                if (answer.failure != platform::FileFailure::kNone ||
                    answer.digest.kind != platform::DigestKind::kSha256) {
                    // Left out: a manifest states only what was read.
                    ++unreadable;
                    if (sink_ != nullptr) {
                        sink_->Failure(FailureText(std::string(NameOf(item)), answer), true);
                    }
                    continue;
                }
                digest = &answer;
            }
            const std::string line = Line(item, digest);
            if (std::fwrite(line.data(), 1, line.size(), out_) != line.size()) {
                return errno != 0 ? errno : EIO;
            }
        }
        // Buffered lines may only fail here, so a run succeeds only after the flush does.
        if (std::fflush(out_) != 0) return errno != 0 ? errno : EIO;
        return 0;
    }

    TreeSource& tree_;
    const WalkRules& rules_;
    std::FILE* out_;
    ProgressSink* sink_;
    std::string names_;
    std::deque<Item> items_;
    int32_t files_ = 0;
    size_t asked_ = 0;
    int64_t bytesAhead_ = 0;
    int64_t total_ = 0;
    int64_t done_ = 0;
};

}  // namespace

// out stays open; closing it is the caller's part.
int WriteMtree(TreeSource& tree, const WalkRules& rules, std::FILE* out, ProgressSink* sink,
               std::string& error, int& unreadable) {
    Writer writer(tree, rules, out, sink);
    return writer.Run(error, unreadable);
}

// The manifest goes into a replacement file in the target's directory and takes the name only
// after it is complete, closed and synced; on any failure Place is not called. For example, "m"
// has the parent ".", "/m" has the parent "/", and "a/" has an empty leaf, which gives EISDIR.
int WriteMtreeFile(TreeSource& tree, const WalkRules& rules, const std::string& path,
                   ProgressSink* sink, std::string& error, int& unreadable) {
    unreadable = 0;
    const size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") return EISDIR;
    const platform::UniqueFd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) return errno;
    platform::ReplacementFile replacement;
    if (const int code = replacement.Create(dir.Get())) return code;
    // The duplicate lets fclose close only the copy, keeping replacement's descriptor open for
    // fsync and Place. A failed dup makes fdopen fail, and its errno is returned.
    std::FILE* out = ::fdopen(::dup(replacement.Fd()), "w");
    if (out == nullptr) return errno;
    int code = WriteMtree(tree, rules, out, sink, error, unreadable);
    // fclose flushes as well; its error counts only when nothing failed before it.
    if (std::fclose(out) != 0 && code == 0) code = errno;
    if (code == 0 && ::fsync(replacement.Fd()) != 0) code = errno;
    if (code == 0) code = replacement.Place(leaf, true);
    return code;
}

WalkRules ManifestRules(const CompareRequest& request, const ExclusionFilter* exclusions) {
    WalkRules rules;
    rules.withSubdirectories = request.withSubdirectories;
    rules.settings = request.settings;
    rules.exclusions = exclusions;
    // The patterns of the settings come first, followed by the request's own exclusions.
    rules.patterns = SplitPatternList(request.settings.Ausschliessen);
    rules.patterns.insert(rules.patterns.end(), request.exclusions.begin(),
                          request.exclusions.end());
    rules.patternLists = request.exclusionLists;
    return rules;
}

}  // namespace dolvanik::manifest
