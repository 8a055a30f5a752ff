#include "remote/connections.h"

#include <algorithm>

namespace dolvanik::remote {

std::shared_ptr<RemoteTree> Connections::Connect(const RemoteLocation& location, const Poll& poll,
                                                 std::string& error) {
    auto kept = std::find_if(kept_.begin(), kept_.end(),
                             [&](const auto& known) { return known.first == location; });
    if (kept != kept_.end()) {
        if (kept->second->Failure().empty()) return kept->second;
        // Broken: the trees still on it fail with its reason; the next ones get a new one.
        kept_.erase(kept);
    }
    if (connecting_) connecting_(location.Machine());
    std::shared_ptr<RemoteTree> tree = RemoteTree::Connect(location, options_, poll, error);
    if (!tree) return nullptr;
    ++made_;
    kept_.emplace_back(location, tree);
    return tree;
}

}  // namespace dolvanik::remote
