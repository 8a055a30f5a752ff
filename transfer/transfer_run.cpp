#include "transfer/transfer_run.h"

#include <sys/stat.h>

#include <algorithm>

#include "engine/name_pairing.h"
#include "platform/beneath.h"
#include "platform/dir_search.h"
#include "platform/file_exists.h"
#include "platform/file_transfer.h"
#include "platform/path.h"
#include "platform/system_error.h"
#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik {
namespace {

using platform::kPathSeparator;

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names of the subdirectories of `dir`; none when it cannot be listed.
std::vector<std::string> SubdirectoryNames(const std::string& dir) {
    std::vector<std::string> names;
    std::vector<platform::DirEntryInfo> listing;
    if (platform::ListDirectory(dir, listing) == 0) {
        for (auto& item : listing) {
            if ((item.attributes & platform::kAttrDirectory) != 0)
                names.push_back(std::move(item.name));
        }
    }
    return names;
}

// The subdirectory of `targetParent` that the comparison pairs with the subdirectory `component`
// of `sourceParent` (one differing only in letter case, when each is the only one of its
// letters), else `component`.
std::string SpellingFromListings(const std::string& sourceParent, const std::string& targetParent,
                                 const std::string& component) {
    const std::vector<std::string> targetNames = SubdirectoryNames(targetParent);
    if (targetNames.empty()) return component;
    std::vector<std::string> sourceNames = SubdirectoryNames(sourceParent);
    if (std::find(sourceNames.begin(), sourceNames.end(), component) == sourceNames.end()) {
        sourceNames.push_back(component);
    }
    const std::vector<size_t> partner =
        PairNames(std::vector<std::string_view>(sourceNames.begin(), sourceNames.end()),
                  std::vector<std::string_view>(targetNames.begin(), targetNames.end()));
    for (size_t j = 0; j < partner.size(); ++j) {
        if (partner[j] != kNoPartner && sourceNames[partner[j]] == component) return targetNames[j];
    }
    return component;
}

// The name in `targetParent` of the subdirectory `component` of `sourceParent`: the same
// spelling when the target has it, else the one the listings give.
std::string ExistingSpelling(const std::string& sourceParent, const std::string& targetParent,
                             const std::string& component, SpellingCache* cache) {
    if (IsDirectory(targetParent + component)) return component;
    if (cache == nullptr) return SpellingFromListings(sourceParent, targetParent, component);
    std::string key = sourceParent + '\0' + targetParent + '\0' + component;
    auto known = cache->find(key);
    if (known == cache->end()) {
        known = cache
                    ->emplace(std::move(key),
                              SpellingFromListings(sourceParent, targetParent, component))
                    .first;
    }
    return known->second;
}

// The failure of the file `sourcePath`: its text, with the system's code and its reason, logged
// and shown.
void ReportFailure(const std::string& sourcePath, int code, bool moveFiles, TransferHost& host) {
    const std::string reason = platform::SystemErrorText(code);
    const std::string shownReason = reason.empty() ? reason : " (" + reason + ")";
    const auto shownCode = static_cast<unsigned long>(static_cast<uint32_t>(code));
    const std::string message =
        moveFiles ? res::Format<res::IDS_MOVE_FAILED>(sourcePath, shownCode, shownReason)
                  : res::Format<res::IDS_COPY_FAILED>(sourcePath, shownCode, shownReason);
    host.WriteLog(message);
    host.ShowMessage(message);
}

}  // namespace

int EnsureTargetDirectories(const std::string& targetDir, const std::string& name,
                            TransferHost& host) {
    // Logs and makes one missing directory, named `shown` in the log and the message.
    auto make = [&host](const std::string& shown, const auto& create) {
        host.WriteLog(res::Format<res::IDS_MKDIR_LOG>(shown));
        const int code = create();
        if (code != 0) {
            std::string message = res::Format<res::IDS_MKDIR_FAILED>(shown);
            host.WriteLog(message);
            host.ShowMessage(message);
        }
        return code;
    };
    // Each directory of `path` in turn (the path up to and with its separator), until one fails.
    auto eachDirectory = [](const std::string& path, size_t start, const auto& visit) {
        while (start < path.size()) {
            size_t end = path.find(kPathSeparator, start);
            if (end == std::string::npos) break;  // the rest is the file's own name
            const bool named = end > start;       // a doubled separator names no directory
            start = end + 1;
            if (!named) continue;
            if (const int code = visit(path.substr(0, start))) return code;
        }
        return 0;
    };

    const std::string root = platform::WithTrailingSeparator(targetDir);
    if (!platform::PathExists(root)) {
        // The target directory itself, taken as it stands: from the root of an absolute path.
        const int code = eachDirectory(
            root, root.front() == kPathSeparator ? 1 : 0, [&](const std::string& walk) {
                if (platform::PathExists(walk)) return 0;
                return make(walk, [&] { return platform::CreateDirectory(walk); });
            });
        if (code != 0) return code;
    }
    const size_t lastSeparator = name.rfind(kPathSeparator);
    if (lastSeparator == std::string::npos) return 0;  // the file stands in the target itself
    if (platform::KindBeneath(root, name.substr(0, lastSeparator + 1)) ==
        platform::NodeKind::kDirectory) {
        return 0;
    }
    bool linked = false;
    return eachDirectory(name, 0, [&](const std::string& walk) {
        if (linked) return 0;
        switch (platform::KindBeneath(root, walk)) {
            case platform::NodeKind::kDirectory:
                return 0;
            case platform::NodeKind::kLink:
                linked = true;  // not entered, not replaced
                return 0;
            default:
                return make(root + walk,
                            [&] { return platform::CreateDirectoryBeneath(root, walk); });
        }
    });
}

std::string TargetRelativeName(const std::string& sourceDir, const std::string& targetDir,
                               const CompareEntry& entry, SpellingCache* cache) {
    if ((entry.state & kInDir2) != 0) return std::string(entry.NameInDir2());
    std::string resolved;
    size_t start = 0;
    for (;;) {
        size_t end = entry.name.find(kPathSeparator, start);
        if (end == std::string::npos) break;  // the rest is the file's own name
        resolved += ExistingSpelling(sourceDir + std::string(entry.name.substr(0, start)),
                                     targetDir + resolved,
                                     std::string(entry.name.substr(start, end - start)), cache);
        resolved += kPathSeparator;
        start = end + 1;
    }
    return resolved.append(entry.name.substr(start));
}

std::string TransferResultText(const TransferResult& result, bool moveFiles) {
    const auto copied = result.copiedNames.size();
    const auto failed = result.failedNames.size();
    return moveFiles ? res::Format<res::IDS_MOVE_RESULT>(copied, failed)
                     : res::Format<res::IDS_COPY_RESULT>(copied, failed);
}

TransferResult RunTransfer(const std::vector<const CompareEntry*>& rows,
                           const std::string& sourceDir, const std::string& targetDir,
                           bool moveFiles, TransferHost& host) {
    TransferResult result;
    SpellingCache spellings;
    int done = 0;
    for (const CompareEntry* entry : rows) {
        const std::string name(entry->name);
        const std::string sourcePath = sourceDir + name;
        const std::string targetName = TargetRelativeName(sourceDir, targetDir, *entry, &spellings);
        const std::string targetPath = targetDir + targetName;
        host.ShowCurrentName(name);
        int code = EnsureTargetDirectories(targetDir, targetName, host);
        if (code == 0 && moveFiles) {
            host.WriteLog(res::Format<res::IDS_MOVE_LOG>(sourcePath, targetPath));
            code = platform::MoveFileNoReplace(sourcePath, targetDir, targetName);
        } else if (code == 0) {
            host.WriteLog(res::Format<res::IDS_COPY_LOG>(sourcePath, targetPath));
            code = platform::CopyFileReplacing(sourcePath, targetDir, targetName);
        }
        if (code == 0) {
            result.copiedNames.push_back(name);
        } else {
            result.failedNames.push_back(name);
            ReportFailure(sourcePath, code, moveFiles, host);
        }
        host.SetProgress(++done);
    }
    return result;
}

}  // namespace dolvanik
