// The write half of a tree on this machine (engine/tree_write.h), for a copy or a move whose
// other side is on another machine, and for the walks of the copy of today. The rules are the
// local copy's (platform/file_transfer.h, platform/streamed_file.h): the source is reached as its
// path leads, links and all; beneath the target no link is followed.
#pragma once

#include <string>

#include "engine/tree_write.h"

namespace dolvanik {

class LocalTreeWrite : public TreeWrite {
  public:
    // `root` is the tree's directory, ending in the separator.
    explicit LocalTreeWrite(std::string root) : root_(std::move(root)) {}

    std::string Shown(const std::string& name) const override { return root_ + name; }
    bool IsDirectory(const std::string& name) override;
    platform::NodeKind Kind(const std::string& name) override;
    int Subdirectories(const std::string& name, std::vector<std::string>& names) override;
    int MakeDirectory(const std::string& name) override;
    int OpenIn(const std::string& name, std::unique_ptr<TreeFileIn>& in) override;
    int OpenOut(const std::string& name, const FileHead& head, bool replace,
                std::unique_ptr<TreeFileOut>& out) override;
    int Remove(const std::string& name, const FileHead& head) override;

  private:
    const std::string root_;
};

}  // namespace dolvanik
