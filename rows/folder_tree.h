// The result as a tree of folders: each record's relative name split at "/" gives the folders
// it lies in. Built once from the records the list shows and kept in a few flat arrays, so
// that a million records cost a few bytes each and the window asks it for one row at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compare_entry.h"

namespace dolvanik {

// A record that a folder counts as differing: its flag is not "=" (a record without flag too).
bool DiffersFromEqual(uint32_t state);

// Folders are numbered from 0, the compared directory itself, downwards level by level; the
// subfolders of one folder have consecutive numbers, and so have its files in the array of
// files. Folders and files of one folder are each in the order of their names (the letters A
// to Z without regard to case, as the list's name column sorts, then byte by byte). A folder is
// named by the bytes of the records' names: "Sub" and "SUB" are two folders, as they are two
// directories on this file system, and a file and a folder may bear the same name.
class FolderTree {
  public:
    static constexpr uint32_t kRoot = 0;

    // Builds the tree of `records` (not owned: they and their names must outlive the tree, or
    // the next Build). Folders without any of the records do not appear.
    void Build(std::span<CompareEntry* const> records);
    void Clear();

    // The folders, the compared directory included: at least 1.
    uint32_t FolderCount() const { return static_cast<uint32_t>(folders_.size()); }
    uint32_t FileCount() const { return static_cast<uint32_t>(files_.size()); }

    // The folder that holds `folder`; the root's is the root.
    uint32_t Parent(uint32_t folder) const { return folders_[folder].parent; }
    // The folder's own name (its last component); the empty text for the root.
    std::string_view Name(uint32_t folder) const {
        return {folders_[folder].name, folders_[folder].nameLength};
    }
    // The path of the folder relative to the compared directory ("a/b"); empty for the root.
    std::string Path(uint32_t folder) const;
    // The folder's subfolders are the numbers FirstChild ... FirstChild + ChildCount - 1.
    uint32_t FirstChild(uint32_t folder) const { return folders_[folder].firstChild; }
    uint32_t ChildCount(uint32_t folder) const { return folders_[folder].childCount; }
    // The folder's own files are the positions FirstFile ... FirstFile + FileCountIn - 1 of the
    // array of files.
    uint32_t FirstFile(uint32_t folder) const { return folders_[folder].firstFile; }
    uint32_t FileCountIn(uint32_t folder) const { return folders_[folder].fileCount; }
    CompareEntry* File(uint32_t position) const { return files_[position]; }
    // The folder whose files include `position`.
    uint32_t FolderOfFile(uint32_t position) const;
    // The files below the folder, in all its subfolders too, and how many of them differ.
    uint32_t Total(uint32_t folder) const { return folders_[folder].total; }
    uint32_t Differing(uint32_t folder) const { return folders_[folder].differing; }
    // The subfolder of `folder` named `name`, or kRoot when there is none.
    uint32_t FindChild(uint32_t folder, std::string_view name) const;

    // The bytes the tree holds, its arrays' reserved room included.
    size_t ByteSize() const;

  private:
    struct Folder {
        const char* name = nullptr;  // into a record's name
        uint32_t nameLength = 0;
        uint32_t parent = kRoot;
        uint32_t firstChild = 0;
        uint32_t childCount = 0;
        uint32_t firstFile = 0;
        uint32_t fileCount = 0;
        uint32_t total = 0;
        uint32_t differing = 0;
    };
    std::vector<Folder> folders_;
    std::vector<CompareEntry*> files_;
};

}  // namespace dolvanik
