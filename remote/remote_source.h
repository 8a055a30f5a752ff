// A tree on another machine as the comparison reaches it (engine/tree_source.h): its walk, stat
// and digests are the far end's (RemoteTree), and a directory text names it in the forms of
// location.h.
#pragma once

#include <memory>
#include <string>

#include "engine/tree_source.h"
#include "remote/remote_tree.h"

namespace dolvanik::remote {

class Connections;

class RemoteSource final : public TreeSource {
  public:
    // `tree` may serve other trees too (remote/connections.h).
    explicit RemoteSource(std::shared_ptr<RemoteTree> tree) : tree_(std::move(tree)) {}

    bool IsLocal() const override { return false; }
    std::unique_ptr<TreeWalk> Walk(const WalkRules& rules, std::string& error) override;
    int Stat(const std::string& name, platform::DirEntryInfo& info) override {
        return tree_->Stat(name, info);
    }
    uint32_t AskDigest(const std::string& name, int64_t size) override {
        return tree_->AskDigest(name, size, true);
    }
    void SendAsked() override { tree_->SendAsked(); }
    int WaitDigest(uint32_t ticket, TreeDigest& answer, const TreePoll& poll) override {
        return tree_->WaitDigest(ticket, answer, poll);
    }
    int64_t DigestProgress(uint32_t ticket) const override { return tree_->DigestProgress(ticket); }
    void Cancel() override { tree_->Cancel(); }
    std::string Failure() const override { return tree_->Failure(); }

    RemoteTree& Tree() { return *tree_; }

  private:
    std::shared_ptr<RemoteTree> tree_;
};

// The tree the directory text `dir` names: a directory of this machine, a manifest file of this
// machine (manifest/manifest.h), or a directory on another
// machine, connected to through ssh by `options` (waiting with `poll`). nullptr, with the German
// message in `error`, when the text names no usable place or the far end cannot be reached.
std::unique_ptr<TreeSource> OpenTree(const std::string& dir, const ConnectOptions& options,
                                     const TreePoll& poll, std::string& error);
// The same with a far directory reached through the connection `connections` keeps for it.
std::unique_ptr<TreeSource> OpenTree(const std::string& dir, Connections& connections,
                                     const TreePoll& poll, std::string& error);

// `text` as a run keeps a directory: a local path or a location of another machine (location.h),
// ending in the separator without changing what it names ("host:" is the home directory there,
// kept as "host:./").
std::string DirectoryText(const std::string& text);

}  // namespace dolvanik::remote
