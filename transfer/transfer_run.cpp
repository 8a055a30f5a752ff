#include "transfer/transfer_run.h"

#include <sys/stat.h>

#include <algorithm>

#include "engine/name_pairing.h"
#include "engine/tree_write.h"
#include "platform/beneath.h"
#include "platform/file_exists.h"
#include "platform/file_transfer.h"
#include "platform/path.h"
#include "platform/system_error.h"
#include "remote/connections.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "transfer/local_tree_write.h"
#include "transfer/tree_side.h"

namespace dolvanik {
namespace {

using platform::kPathSeparator;

// The names of the subdirectories of `dir` in `tree`; none when it cannot be listed.
std::vector<std::string> SubdirectoryNames(TreeWrite& tree, const std::string& dir) {
    std::vector<std::string> names;
    if (tree.Subdirectories(dir, names) != 0) names.clear();
    return names;
}

// The subdirectory of `targetParent` that the comparison pairs with the subdirectory `component`
// of `sourceParent` (one differing only in letter case, when each is the only one of its
// letters), else `component`.
std::string SpellingFromListings(TreeWrite& source, TreeWrite& target,
                                 const std::string& sourceParent, const std::string& targetParent,
                                 const std::string& component) {
    const std::vector<std::string> targetNames = SubdirectoryNames(target, targetParent);
    if (targetNames.empty()) return component;
    std::vector<std::string> sourceNames = SubdirectoryNames(source, sourceParent);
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
std::string ExistingSpelling(TreeWrite& source, TreeWrite& target, const std::string& sourceParent,
                             const std::string& targetParent, const std::string& component,
                             SpellingCache* cache) {
    if (target.IsDirectory(targetParent + component)) return component;
    if (cache == nullptr) {
        return SpellingFromListings(source, target, sourceParent, targetParent, component);
    }
    std::string key =
        source.Shown(sourceParent) + '\0' + target.Shown(targetParent) + '\0' + component;
    auto known = cache->find(key);
    if (known == cache->end()) {
        known = cache
                    ->emplace(std::move(key), SpellingFromListings(source, target, sourceParent,
                                                                   targetParent, component))
                    .first;
    }
    return known->second;
}

// The name under which `entry` is reached in `target` (see TargetRelativeName).
std::string TargetName(TreeWrite& source, TreeWrite& target, const CompareEntry& entry,
                       SpellingCache* cache) {
    if ((entry.state & kInDir2) != 0) return std::string(entry.NameInDir2());
    std::string resolved;
    size_t start = 0;
    for (;;) {
        size_t end = entry.name.find(kPathSeparator, start);
        if (end == std::string::npos) break;  // the rest is the file's own name
        resolved +=
            ExistingSpelling(source, target, std::string(entry.name.substr(0, start)), resolved,
                             std::string(entry.name.substr(start, end - start)), cache);
        resolved += kPathSeparator;
        start = end + 1;
    }
    return resolved.append(entry.name.substr(start));
}

// Logs and makes one missing directory, named `shown` in the log and the message.
template <typename Create>
int MakeLogged(const std::string& shown, const Create& create, TransferHost& host) {
    host.WriteLog(res::Format<res::IDS_MKDIR_LOG>(shown));
    const int code = create();
    if (code != 0) {
        std::string message = res::Format<res::IDS_MKDIR_FAILED>(shown);
        host.WriteLog(message);
        host.ShowMessage(message);
    }
    return code;
}

// Each directory of `path` in turn (the path up to and with its separator), from `start`, until
// `visit` fails.
template <typename Visit>
int EachDirectory(const std::string& path, size_t start, const Visit& visit) {
    while (start < path.size()) {
        size_t end = path.find(kPathSeparator, start);
        if (end == std::string::npos) break;  // the rest is the file's own name
        const bool named = end > start;       // a doubled separator names no directory
        start = end + 1;
        if (!named) continue;
        if (const int code = visit(path.substr(0, start))) return code;
    }
    return 0;
}

// Makes the target directory `root` itself when it is missing, taken as it stands: from the
// root of an absolute path.
int EnsureTargetRoot(const std::string& root, TransferHost& host) {
    if (platform::PathExists(root)) return 0;
    return EachDirectory(root, root.front() == kPathSeparator ? 1 : 0,
                         [&](const std::string& walk) {
                             if (platform::PathExists(walk)) return 0;
                             return MakeLogged(
                                 walk, [&] { return platform::CreateDirectory(walk); }, host);
                         });
}

// Makes the missing directories of `name` beneath `target`; a link standing where a directory
// belongs is left as it is.
int EnsureDirectoriesBeneath(TreeWrite& target, const std::string& name, TransferHost& host) {
    const size_t lastSeparator = name.rfind(kPathSeparator);
    if (lastSeparator == std::string::npos) return 0;  // the file stands in the target itself
    if (target.Kind(name.substr(0, lastSeparator + 1)) == platform::NodeKind::kDirectory) {
        return 0;
    }
    bool linked = false;
    return EachDirectory(name, 0, [&](const std::string& walk) {
        if (linked) return 0;
        switch (target.Kind(walk)) {
            case platform::NodeKind::kDirectory:
                return 0;
            case platform::NodeKind::kLink:
                linked = true;  // not entered, not replaced
                return 0;
            default:
                return MakeLogged(
                    target.Shown(walk), [&] { return target.MakeDirectory(walk); }, host);
        }
    });
}

// The failure of the file `sourcePath`: its text, with the system's code and its reason (the
// system's, or `reason` when given), logged and shown.
void ReportFailure(const std::string& sourcePath, int code, bool moveFiles, TransferHost& host,
                   const std::string& given = {}) {
    const std::string reason = given.empty() ? platform::SystemErrorText(code) : given;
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
    const std::string root = platform::WithTrailingSeparator(targetDir);
    if (const int code = EnsureTargetRoot(root, host)) return code;
    LocalTreeWrite target(root);
    return EnsureDirectoriesBeneath(target, name, host);
}

std::string TargetRelativeName(const std::string& sourceDir, const std::string& targetDir,
                               const CompareEntry& entry, SpellingCache* cache) {
    LocalTreeWrite source(sourceDir);
    LocalTreeWrite target(targetDir);
    return TargetName(source, target, entry, cache);
}

std::string TargetRelativeName(TreeWrite& source, TreeWrite& target, const CompareEntry& entry,
                               SpellingCache* cache) {
    return TargetName(source, target, entry, cache);
}

std::string TransferResultText(const TransferResult& result, bool moveFiles) {
    const auto copied = result.copiedNames.size();
    const auto failed = result.failedNames.size();
    return moveFiles ? res::Format<res::IDS_MOVE_RESULT>(copied, failed)
                     : res::Format<res::IDS_COPY_RESULT>(copied, failed);
}

TransferResult RunTransfer(const std::vector<const CompareEntry*>& rows,
                           const std::string& sourceDir, const std::string& targetDir,
                           bool moveFiles, TransferHost& host,
                           const remote::ConnectOptions* connect) {
    TransferResult result;
    if (rows.empty()) return result;
    // A tree on another machine is reached through a connection of the transfer's own, told
    // while it is made.
    remote::Connections connections(
        connect != nullptr ? *connect : remote::ConnectOptions(),
        [&host](const std::string& machine) { host.Connecting(machine); });
    const TreeSide source = OpenTreeSide(sourceDir, connections, false);
    const TreeSide target = OpenTreeSide(targetDir, connections, true);
    const bool across = source.remote || target.remote;
    // Why a file failed, where the system's text for its code does not say it.
    auto reasonOf = [&](int code) -> std::string {
        if (code == kConnectionLost) {
            for (const TreeSide* side : {&target, &source}) {
                if (!side->failure.empty()) return side->failure;
                if (side->tree && !side->tree->Failure().empty()) return side->tree->Failure();
            }
        }
        if (code == kDigestMismatch) return res::LoadString(res::IDS_TRANSFER_DIGEST_MISMATCH);
        if (code == EXDEV && across) return res::LoadString(res::IDS_REMOTE_OUTSIDE);
        return {};
    };
    SpellingCache spellings;
    int done = 0;
    for (const CompareEntry* entry : rows) {
        const std::string name(entry->name);
        const std::string sourcePath = sourceDir + name;
        const bool connected = source.tree && target.tree;
        const std::string targetName =
            connected ? TargetName(*source.tree, *target.tree, *entry, &spellings)
                      : std::string(entry->NameInDir2());
        const std::string targetPath = targetDir + targetName;
        host.ShowCurrentName(name);
        int code = kConnectionLost;
        if (connected) {
            code = target.remote
                       ? 0
                       : EnsureTargetRoot(platform::WithTrailingSeparator(targetDir), host);
            if (code == 0) code = EnsureDirectoriesBeneath(*target.tree, targetName, host);
        }
        if (code == 0) {
            host.WriteLog(moveFiles ? res::Format<res::IDS_MOVE_LOG>(sourcePath, targetPath)
                                    : res::Format<res::IDS_COPY_LOG>(sourcePath, targetPath));
            if (across) {
                code = TransferAcross(*source.tree, *target.tree, name, targetName, moveFiles);
            } else if (moveFiles) {
                code = platform::MoveFileNoReplace(sourcePath, targetDir, targetName);
            } else {
                code = platform::CopyFileReplacing(sourcePath, targetDir, targetName);
            }
        }
        if (code == 0) {
            result.copiedNames.push_back(name);
        } else {
            result.failedNames.push_back(name);
            ReportFailure(sourcePath, code, moveFiles, host, reasonOf(code));
        }
        host.SetProgress(++done);
    }
    return result;
}

}  // namespace dolvanik
