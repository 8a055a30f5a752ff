// One side of a transfer as a tree to read from or write into: a directory of this machine, or
// one on another machine, connected when it is opened. The copy and the move, and the window's
// fetching of a far file to open it here, reach their trees through it.
#pragma once

#include <memory>
#include <string>

#include "engine/tree_write.h"

namespace dolvanik {

namespace remote {
class Connections;
}

struct TreeSide {
    std::unique_ptr<TreeWrite> tree;
    bool remote = false;
    std::string failure;  // why the connection could not be made (German)
};

// The tree of `dir` (a location text, ending in the separator): on this machine, or on another
// one, reached through the connection `connections` keeps for it, to be read from or, as
// `target`, written into. A manifest is a tree as it was: no file is taken from it, none written
// into it.
TreeSide OpenTreeSide(const std::string& dir, remote::Connections& connections, bool target);

// Whether the files of `dir` (a location text) lie in folders of this machine: not on another
// machine, and not only named in a manifest.
bool FoldersHere(const std::string& dir);

// Copies or moves `name` of `source` to `targetName` of `target` as a stream: the target puts
// the copy in place only when its digest is that of the bytes the source read, and only then is
// a moved source deleted. Whatever fails, nothing is left at the target.
int TransferAcross(TreeWrite& source, TreeWrite& target, const std::string& name,
                   const std::string& targetName, bool move);

}  // namespace dolvanik
