/*
 * Keeps a manifest's records in a deque and indexes them by full name and by parent directory, so
 * a walk can list one directory and a lookup can find one name without a scan. Add checks a
 * record's name, then makes each missing directory on its way through Directory, which reaches the
 * top before inserting anything. Insert files the record into both indexes and counts its digest
 * kind. The indexes hold views into the names kept in the deque, so entries are only appended and
 * their names are never changed.
 */
#include "manifest/manifest_content.h"

#include <sys/stat.h>

#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik::manifest {
namespace {

// The directory part of a name, empty for a top-level name: "a/b/c" gives "a/b" and "c" gives "",
// which is the key of the top in children_.
std::string_view Parent(std::string_view name) {
    const size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
}

// The last component: "a/b/c" gives "c"; a name without a slash is its own leaf.
std::string_view Leaf(std::string_view name) {
    const size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

// Each component between slashes is checked in turn. A slash at the end or two in a row make an
// empty component, so "a/", "a//b", "./a" and "a/../b" are refused while "a/b" passes.
bool NameStaysBeneath(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) {
        return false;
    }
    size_t start = 0;
    for (;;) {
        const size_t slash = name.find('/', start);
        const std::string_view part =
            name.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

// Example: "x/.cache" with mode 0555 as a directory gives directory, read-only and hidden. A mode
// of -1 never sets read-only, since no mode is known.
uint32_t AttributesOf(std::string_view name, int mode, bool directory, bool regular) {
    using namespace platform;
    uint32_t attributes = directory ? kAttrDirectory : regular ? kAttrArchive : kAttrSystem;
    if (mode >= 0 && (mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
    const std::string_view leaf = Leaf(name);
    if (!leaf.empty() && leaf.front() == '.') attributes |= kAttrHidden;
    return attributes;
}

// The index is the position the entry takes in entries_. Both maps key on views of kept.name, the
// copy inside the deque, not of the moved-from argument. The mask keeps the count's index within
// its 8 slots, and directories are left out, so DigestKinds weighs files only.
void ManifestContent::Insert(ManifestEntry entry) {
    const auto index = static_cast<uint32_t>(entries_.size());
    entries_.push_back(std::move(entry));
    const ManifestEntry& kept = entries_.back();
    byName_.emplace(kept.name, index);
    children_[Parent(kept.name)].push_back(index);
    if ((kept.attributes & platform::kAttrDirectory) == 0) {
        ++kindCounts_[static_cast<unsigned>(kept.digest.kind) & 7];
    }
}

// Recurses to the parent before inserting. For "a/b" with nothing known, "a" is inserted first and
// then "a/b", each marked implied and without a time. A name already held as a file ends the chain
// with an error that Add passes on.
bool ManifestContent::Directory(std::string_view name, std::string& error) {
    const auto it = byName_.find(name);
    if (it != byName_.end()) {
        if ((entries_[it->second].attributes & platform::kAttrDirectory) != 0) return true;
        error = res::Format<res::IDS_MANIFEST_FILE_AND_DIR>(std::string(name));
        return false;
    }
    const std::string_view parent = Parent(name);
    if (!parent.empty() && !Directory(parent, error)) return false;
    ManifestEntry made;
    made.name = std::string(name);
    made.attributes = AttributesOf(name, -1, true, false);
    made.size = 0;
    made.implied = true;
    Insert(std::move(made));
    return true;
}

bool ManifestContent::Add(ManifestEntry entry, std::string& error) {
    if (!NameStaysBeneath(entry.name)) {
        error = res::Format<res::IDS_MANIFEST_NAME_OUTSIDE>(entry.name);
        return false;
    }
    if (entries_.size() >= static_cast<size_t>(kMostEntries)) {
        error = res::Format<res::IDS_MANIFEST_TOO_MANY>(kMostEntries);
        return false;
    }
    const bool directory = (entry.attributes & platform::kAttrDirectory) != 0;
    const auto it = byName_.find(entry.name);
    if (it != byName_.end()) {
        ManifestEntry& there = entries_[it->second];
        // A directory named on the way before its own line: the line tells its time.
        if (directory && there.implied) {
            there.attributes = entry.attributes;
            there.time = entry.time;
            there.nanoseconds = entry.nanoseconds;
            there.implied = false;
            return true;
        }
        // A name given twice as the same type is refused, and so is a second explicit line of a
        // directory, since the first one cleared implied. A file and a directory of one name get
        // the other message.
        error = (directory != ((there.attributes & platform::kAttrDirectory) != 0))
                    ? res::Format<res::IDS_MANIFEST_FILE_AND_DIR>(entry.name)
                    : res::Format<res::IDS_MANIFEST_NAME_TWICE>(entry.name);
        return false;
    }
    const std::string_view parent = Parent(entry.name);
    // Only a nested name needs its directories; a top-level name is filed under "" in children_.
    if (!parent.empty()) {
        // The parent's name is kept by its own entry: the view must not point into `entry`.
        const std::string parentName(parent);
        if (!Directory(parentName, error)) return false;
    }
    if (directory) entry.size = 0;
    Insert(std::move(entry));
    return true;
}

const ManifestEntry* ManifestContent::Find(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &entries_[it->second];
}

// The listing is cleared first, so a directory without entries, or a name that is no directory,
// yields an empty listing. Names are leaves, in the order they were added.
void ManifestContent::List(std::string_view dir,
                           std::vector<platform::DirEntryInfo>& listing) const {
    listing.clear();
    const auto it = children_.find(dir);
    if (it == children_.end()) return;
    listing.reserve(it->second.size());
    for (uint32_t index : it->second) {
        const ManifestEntry& entry = entries_[index];
        platform::DirEntryInfo& info = listing.emplace_back();
        info.name = std::string(Leaf(entry.name));
        info.attributes = entry.attributes;
        info.size = entry.size;
        info.lastWriteTime = entry.time;
        info.lastWriteNanoseconds = entry.nanoseconds;
    }
}

// Kinds are weighed in the order of platform::kDigestPreference, and only a strictly larger count
// replaces the best, so a tie goes to the kind listed earlier. The result is 0 when every listed
// kind counts zero.
uint32_t ManifestContent::DigestKinds() const {
    platform::DigestKind best = platform::DigestKind::kNone;
    uint64_t most = 0;
    for (platform::DigestKind kind : platform::kDigestPreference) {
        const uint64_t count = kindCounts_[static_cast<unsigned>(kind)];
        if (count > most) {
            most = count;
            best = kind;
        }
    }
    return best == platform::DigestKind::kNone ? 0 : platform::DigestBit(best);
}

}  // namespace dolvanik::manifest
