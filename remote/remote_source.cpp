/*
 * Turns a directory text into a TreeSource and adapts a RemoteTree's walk to the TreeWalk
 * interface. OpenTree sends the text through ParseLocation. A local text becomes a manifest or a
 * local tree. An invalid one gives nullptr with ParseLocation's message. A remote one is connected
 * through a Connections object, either the caller's or one made for that single call.
 * RemoteSource::Walk copies the walk rules into WalkOptions and asks the far end to start walking;
 * the RemoteWalk it returns then pulls each directory's listing from the shared RemoteTree.
 */
#include "remote/remote_source.h"

#include "manifest/manifest.h"
#include "platform/path.h"
#include "remote/connections.h"
#include "remote/location.h"

namespace dolvanik::remote {
namespace {

// Holds the tree by reference, not ownership, so the RemoteSource's tree must outlive the walk;
// every Take passes on the poll fixed when the walk began.
class RemoteWalk final : public TreeWalk {
  public:
    RemoteWalk(RemoteTree& tree, TreePoll poll) : tree_(tree), poll_(std::move(poll)) {}

    int Take(const std::string& relativeDir, std::vector<platform::DirEntryInfo>& listing,
             std::vector<std::string>& enter) override {
        return tree_.Take(relativeDir, listing, enter, poll_);
    }

  private:
    RemoteTree& tree_;
    const TreePoll poll_;
};

}  // namespace

std::unique_ptr<TreeWalk> RemoteSource::Walk(const WalkRules& rules, std::string& error) {
    WalkOptions options;
    options.withSubdirectories = rules.withSubdirectories;
    options.onlyPairedWith = rules.onlyPairedWith;
    options.settings = rules.settings;
    options.patterns = rules.patterns;
    options.patternLists = rules.patternLists;
    const int code = tree_->StartWalk(options, error);
    if (code != 0) {
        // StartWalk can fail on the connection without writing `error`; then the tree's first
        // recorded failure is the text the caller gets.
        if (code == kConnectionFailed || error.empty()) error = tree_->Failure();
        return nullptr;
    }
    return std::make_unique<RemoteWalk>(*tree_, rules.poll);
}

std::unique_ptr<TreeSource> OpenTree(const std::string& dir, const ConnectOptions& options,
                                     const TreePoll& poll, std::string& error) {
    // A Connections made for this one call, ending when the call returns.
    Connections own(options);
    return OpenTree(dir, own, poll, error);
}

std::unique_ptr<TreeSource> OpenTree(const std::string& dir, Connections& connections,
                                     const TreePoll& poll, std::string& error) {
    RemoteLocation location;
    switch (ParseLocation(dir, location, error)) {
        case LocationKind::kLocal:
            // A file where a directory is named: a manifest, a tree as it was.
            if (manifest::IsManifestPath(dir)) return manifest::OpenManifest(dir, error);
            return MakeLocalTree(dir);
        case LocationKind::kInvalid:
            return nullptr;
        case LocationKind::kRemote:
            break;
    }
    // Connections decides which RemoteTree serves this location; the header notes one tree may
    // serve several sources.
    std::shared_ptr<RemoteTree> tree = connections.Connect(location, poll, error);
    if (!tree) return nullptr;
    return std::make_unique<RemoteSource>(std::move(tree));
}

std::string DirectoryText(const std::string& text) {
    RemoteLocation location;
    std::string error;
    // An empty path is the home directory there: a "/" added would make it the root.
    if (ParseLocation(text, location, error) == LocationKind::kRemote && location.path.empty() &&
        !text.empty() && text.back() == ':') {
        return text + "./";
    }
    return platform::WithTrailingSeparator(text);
}

}  // namespace dolvanik::remote
