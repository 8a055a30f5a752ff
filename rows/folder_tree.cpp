#include "rows/folder_tree.h"

#include <algorithm>
#include <unordered_map>

#include "platform/ascii_case.h"
#include "rows/row_order.h"

namespace dolvanik {
namespace {

// The order of names within a folder: as the list's name column sorts them, then byte by byte,
// so that names differing only in letter case stand side by side in a fixed order.
bool NameBefore(std::string_view a, std::string_view b) {
    const int folded = CompareFoldingAscii(a, b);
    return folded != 0 ? folded < 0 : a < b;
}

// The first eight bytes of a name with A to Z folded, as one number that ranks as NameBefore
// ranks the names wherever two numbers differ: it decides most comparisons of a long folder
// without a trip to the names.
uint64_t NameKey(std::string_view name) {
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i) {
        const char c = i < name.size() ? platform::AsciiLower(name[i]) : '\0';
        key = key << 8 | static_cast<unsigned char>(c);
    }
    return key;
}

// A folder while the tree is built: numbered in the order it was met.
struct FoundFolder {
    std::string_view path;  // the whole path, "a/b"
    uint32_t parent;
};

std::string_view LastComponent(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ParentPath(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

}  // namespace

bool DiffersFromEqual(uint32_t state) {
    return (state & kFlagMask) != kFlagEqual;
}

void FolderTree::Clear() {
    folders_.assign(1, Folder{});
    files_.clear();
}

void FolderTree::Build(std::span<CompareEntry* const> records) {
    // 1. The folder of each record, found by its path; the records of one folder mostly come one
    // after another (the scan reads a directory at a time), so the last one is tried first.
    std::vector<FoundFolder> found = {{std::string_view(), kRoot}};
    std::unordered_map<std::string_view, uint32_t> byPath;
    const auto folderOf = [&](std::string_view path) {
        // The missing folders of the path, from the deepest up to one already known.
        std::vector<std::string_view> missing;
        uint32_t known = kRoot;
        for (std::string_view at = path; !at.empty(); at = ParentPath(at)) {
            const auto it = byPath.find(at);
            if (it != byPath.end()) {
                known = it->second;
                break;
            }
            missing.push_back(at);
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            found.push_back({*it, known});
            known = static_cast<uint32_t>(found.size() - 1);
            byPath.emplace(*it, known);
        }
        return known;
    };
    std::vector<uint32_t> recordFolder(records.size());
    std::string_view lastPath;
    uint32_t lastFolder = kRoot;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string_view path = ParentPath(records[i]->name);
        if (i == 0 || path != lastPath) {
            lastFolder = path.empty() ? kRoot : folderOf(path);
            lastPath = path;
        }
        recordFolder[i] = lastFolder;
    }
    byPath = {};

    // 2. The subfolders of each found folder (counting sort by parent), then the folders
    // numbered level by level with each folder's subfolders in name order.
    const size_t count = found.size();
    std::vector<uint32_t> childStart(count + 1, 0);
    for (size_t f = 1; f < count; ++f) ++childStart[found[f].parent + 1];
    for (size_t f = 0; f < count; ++f) childStart[f + 1] += childStart[f];
    std::vector<uint32_t> children(count == 0 ? 0 : count - 1);
    {
        std::vector<uint32_t> next(childStart.begin(), childStart.end() - 1);
        for (size_t f = 1; f < count; ++f) {
            children[next[found[f].parent]++] = static_cast<uint32_t>(f);
        }
    }
    std::vector<uint32_t> order;  // new number -> found number
    order.reserve(count);
    order.push_back(kRoot);
    std::vector<uint32_t> number(count, kRoot);  // found number -> new number
    folders_.assign(count, Folder{});
    for (size_t at = 0; at < order.size(); ++at) {
        const uint32_t f = order[at];
        const auto first = children.begin() + childStart[f];
        const auto last = children.begin() + childStart[f + 1];
        std::sort(first, last, [&](uint32_t a, uint32_t b) {
            return NameBefore(LastComponent(found[a].path), LastComponent(found[b].path));
        });
        Folder& folder = folders_[at];
        const std::string_view name = LastComponent(found[f].path);
        folder.name = name.data();
        folder.nameLength = static_cast<uint32_t>(name.size());
        folder.parent = number[found[f].parent];
        folder.firstChild = static_cast<uint32_t>(order.size());
        folder.childCount = static_cast<uint32_t>(last - first);
        for (auto child = first; child != last; ++child) {
            number[*child] = static_cast<uint32_t>(order.size());
            order.push_back(*child);
        }
    }
    folders_[kRoot].parent = kRoot;

    // 3. The files grouped by their folder's number (counting sort), each group in name order.
    for (uint32_t& f : recordFolder) {
        f = number[f];
        ++folders_[f].fileCount;
    }
    uint32_t next = 0;
    for (Folder& folder : folders_) {
        folder.firstFile = next;
        next += folder.fileCount;
    }
    files_.assign(records.size(), nullptr);
    {
        std::vector<uint32_t> place(count);
        for (size_t f = 0; f < count; ++f) place[f] = folders_[f].firstFile;
        for (size_t i = 0; i < records.size(); ++i) files_[place[recordFolder[i]]++] = records[i];
    }
    recordFolder = {};
    std::vector<std::pair<uint64_t, CompareEntry*>> keyed;
    for (size_t f = 0; f < count; ++f) {
        Folder& folder = folders_[f];
        // The files of a folder share the folder's path and a "/" before their own names.
        const size_t skip = f == kRoot ? 0 : found[order[f]].path.size() + 1;
        const auto first = files_.begin() + folder.firstFile;
        keyed.clear();
        for (auto file = first; file != first + folder.fileCount; ++file) {
            keyed.emplace_back(NameKey((*file)->name.substr(skip)), *file);
        }
        std::sort(keyed.begin(), keyed.end(), [skip](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first < b.first;
            return NameBefore(a.second->name.substr(skip), b.second->name.substr(skip));
        });
        for (size_t i = 0; i < keyed.size(); ++i)
            first[static_cast<ptrdiff_t>(i)] = keyed[i].second;
        for (auto file = first; file != first + folder.fileCount; ++file) {
            if (DiffersFromEqual((*file)->state)) ++folder.differing;
        }
        folder.total = folder.fileCount;
    }

    // 4. The counts of each folder include its subfolders': deeper folders have higher numbers.
    for (size_t f = count; f-- > 1;) {
        Folder& parent = folders_[folders_[f].parent];
        parent.total += folders_[f].total;
        parent.differing += folders_[f].differing;
    }
}

std::string FolderTree::Path(uint32_t folder) const {
    std::vector<uint32_t> chain;
    for (uint32_t f = folder; f != kRoot; f = Parent(f)) chain.push_back(f);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += Name(*it);
    }
    return path;
}

uint32_t FolderTree::FolderOfFile(uint32_t position) const {
    // The last folder whose files begin at or before `position`: a folder after the one that
    // holds it begins after it, and an empty folder before it begins before it.
    uint32_t low = 0;
    uint32_t high = FolderCount();
    while (high - low > 1) {
        const uint32_t middle = low + (high - low) / 2;
        if (folders_[middle].firstFile <= position) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low;
}

uint32_t FolderTree::FindChild(uint32_t folder, std::string_view name) const {
    const uint32_t first = FirstChild(folder);
    for (uint32_t child = first; child < first + ChildCount(folder); ++child) {
        if (Name(child) == name) return child;
    }
    return kRoot;
}

size_t FolderTree::ByteSize() const {
    return folders_.capacity() * sizeof(Folder) + files_.capacity() * sizeof(CompareEntry*);
}

}  // namespace dolvanik
