/*
 * Turns a location text into a tree to read from or write into, and streams one file between two
 * such trees. OpenTreeSide gives a local tree, a remote tree over a connection that `connections`
 * makes, or only a failure text when neither can be had. TransferAcross then opens the source,
 * opens the target, copies chunk by chunk, hands the source's digest to the target's Finish and,
 * for a move, removes the source last.
 */
#include "transfer/tree_side.h"

#include "manifest/manifest.h"
#include "platform/path.h"
#include "remote/connections.h"
#include "remote/location.h"
#include "remote/remote_tree_write.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "transfer/local_tree_write.h"

namespace dolvanik {

TreeSide OpenTreeSide(const std::string& dir, remote::Connections& connections, bool target) {
    TreeSide side;
    remote::RemoteLocation location;
    std::string error;
    switch (remote::ParseLocation(dir, location, error)) {
        case remote::LocationKind::kLocal:
            // A manifest gives no tree on either side: the target's message names the directory,
            // the source's does not.
            if (manifest::IsManifestPath(dir)) {
                side.failure = target ? res::Format<res::IDS_MANIFEST_NO_TARGET>(dir)
                                      : res::LoadString(res::IDS_MANIFEST_NO_SOURCE);
                break;
            }
            side.tree = std::make_unique<LocalTreeWrite>(platform::WithTrailingSeparator(dir));
            break;
        case remote::LocationKind::kRemote: {
            // Set before connecting, so a side whose connection fails still counts as remote, and
            // RunTransfer still treats the transfer as across.
            side.remote = true;
            auto tree = connections.Connect(location, {}, error);
            if (tree) {
                side.tree = std::make_unique<remote::RemoteTreeWrite>(std::move(tree), dir);
            } else {
                side.failure = error;
            }
            break;
        }
        // A location that cannot be read counts as remote as well, with the parser's error as the
        // failure.
        case remote::LocationKind::kInvalid:
            side.remote = true;
            side.failure = error;
            break;
    }
    return side;
}

bool FoldersHere(const std::string& dir) {
    return remote::IsOnThisMachine(dir) && !manifest::IsManifestPath(dir);
}

int TransferAcross(TreeWrite& source, TreeWrite& target, const std::string& name,
                   const std::string& targetName, bool move) {
    std::unique_ptr<TreeFileIn> in;
    if (const int code = source.OpenIn(name, in)) return code;
    std::unique_ptr<TreeFileOut> out;
    // `replace` is true only for a copy, so a moved file is never written over an existing target.
    if (const int code = target.OpenOut(targetName, in->Head(), !move, out)) return code;
    std::string chunk;
    for (;;) {
        if (const int code = in->Next(chunk)) return code;
        // An empty chunk without an error is the end of the source.
        if (chunk.empty()) break;
        if (const int code = out->Write(chunk)) return code;
    }
    // Filled by the source's End and passed to the target's Finish, which puts the copy in place
    // only on a match.
    platform::Digest digest{};
    if (const int code = in->End(digest)) return code;
    if (const int code = out->Finish(digest)) return code;
    if (!move) return 0;
    const int code = source.Remove(name, in->Head());
    // A move is all or nothing: a source that stays takes its copy back.
    if (code != 0) out->TakeBack();
    return code;
}

}  // namespace dolvanik
