// The write half of a tree on another machine (engine/tree_write.h): the near end of the frames
// of write_wire.h, on a connection (RemoteTree) that a tree source of the same directory may
// share (remote/connections.h). A file is fetched from the far end within a window the near end
// grants, and written there within one the far end grants; the far end puts a file in place only
// when the digest sent along is that of the bytes it wrote.
#pragma once

#include <memory>
#include <string>

#include "engine/tree_write.h"
#include "remote/remote_tree.h"

namespace dolvanik::remote {

class RemoteTreeWrite : public TreeWrite {
  public:
    // `tree` is connected and open; `shownRoot` is the tree's directory as the user gave it
    // ("host:/dir/", ending in "/"): messages name a file as `shownRoot` + its name.
    RemoteTreeWrite(std::shared_ptr<RemoteTree> tree, std::string shownRoot);

    std::string Shown(const std::string& name) const override { return shownRoot_ + name; }
    std::string Failure() const override { return tree_->Failure(); }
    bool IsDirectory(const std::string& name) override;
    platform::NodeKind Kind(const std::string& name) override;
    int Subdirectories(const std::string& name, std::vector<std::string>& names) override;
    int MakeDirectory(const std::string& name) override;
    int OpenIn(const std::string& name, std::unique_ptr<TreeFileIn>& in) override;
    int OpenOut(const std::string& name, const FileHead& head, bool replace,
                std::unique_ptr<TreeFileOut>& out) override;
    int Remove(const std::string& name, const FileHead& head) override;

    RemoteTree& Tree() { return *tree_; }

  private:
    std::shared_ptr<RemoteTree> tree_;
    const std::string shownRoot_;
};

}  // namespace dolvanik::remote
