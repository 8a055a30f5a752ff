// Copying or moving the files of the marked rows from the source into the target directory:
// the loop of the copy dialog without its window.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/compare_entry.h"

namespace dolvanik {

class TreeWrite;
namespace remote {
struct ConnectOptions;
}

// What the loop needs of its dialog.
class TransferHost {
  public:
    virtual ~TransferHost() = default;
    virtual void WriteLog(const std::string& text) = 0;
    // Shows a failure and waits for OK.
    virtual void ShowMessage(const std::string& text) = 0;
    // The relative name of the file being transferred, shown at once.
    virtual void ShowCurrentName(const std::string& name) = 0;
    // Files done so far (the progress bar).
    virtual void SetProgress(int done) = 0;
    // A connection to `machine` is being made (it may take seconds): shown until the first file.
    virtual void Connecting(const std::string& machine) { (void)machine; }
};

struct TransferResult {
    std::vector<std::string> copiedNames;
    std::vector<std::string> failedNames;
};

// The line that ends a copy or move: how many files went over and how many failed.
std::string TransferResultText(const TransferResult& result, bool moveFiles);

// Creates the missing directories of the directory part of `targetDir` + `name`, from the root
// down, each logged before it is made. Returns 0, or the system's error number (with the failure
// logged and shown) when one cannot be made. The target directory itself is the user's choice and
// may lie behind links; beneath it no link is followed: a link standing where a directory of `name`
// belongs is left as it is (the transfer of the file then fails on it).
int EnsureTargetDirectories(const std::string& targetDir, const std::string& name,
                            TransferHost& host);

// The name under which `entry` is reached in the target directory: its directory-2 spelling when
// the file is there; otherwise its name with each directory component spelled as the target
// already spells the subdirectory the comparison pairs it with, so that no second "Sub" appears
// beside an existing "SUB" (while a "Sub" beside a "sub" in the source keeps its own spelling).
// Spellings that had to be worked out from the listings of both parents, kept for one transfer:
// otherwise every row in a directory that the target spells otherwise lists both again.
using SpellingCache = std::map<std::string, std::string>;

std::string TargetRelativeName(const std::string& sourceDir, const std::string& targetDir,
                               const CompareEntry& entry, SpellingCache* cache = nullptr);
// The same with the two trees open already (either may be on another machine).
std::string TargetRelativeName(TreeWrite& source, TreeWrite& target, const CompareEntry& entry,
                               SpellingCache* cache = nullptr);

// Transfers the files of `rows` (the selected rows, top to bottom) from `sourceDir` to
// `targetDir` (both ending in the separator). Every step is logged, every failure logged and
// shown; the loop always goes on with the next row.
//
// Either directory may be on another machine ("host:/dir/", as remote/location.h reads it),
// reached through a connection of the transfer's own made with `connect` (nothing: ssh's
// defaults). A file then crosses as a stream: the target puts it in place only when the
// SHA-256 digest of what was written is that of what the source read, and a move deletes its
// source only after that. A connection that cannot be made or that breaks fails every file it
// concerns, with the reason in the message.
TransferResult RunTransfer(const std::vector<const CompareEntry*>& rows,
                           const std::string& sourceDir, const std::string& targetDir,
                           bool moveFiles, TransferHost& host,
                           const remote::ConnectOptions* connect = nullptr);

}  // namespace dolvanik
