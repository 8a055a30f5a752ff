// The connections of work that reaches a far directory more than once: the recompare after a
// copy reads both trees and asks the target's spellings of their directories, the window opens
// far files one after the other. Each far directory is connected to once, and every tree opened
// on it (a tree source of the comparison, the write half of the copy) shares that connection.
// The two trees of a run each have a connection of their own: a far end walks one tree at a
// time. One thread uses it: the front end's.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "remote/location.h"
#include "remote/remote_tree.h"

namespace dolvanik::remote {

class Connections {
  public:
    // Told the machine just before a connection to it is made, which may take seconds.
    using Connecting = std::function<void(const std::string& machine)>;

    explicit Connections(ConnectOptions options, Connecting connecting = {})
        : options_(std::move(options)), connecting_(std::move(connecting)) {}

    const ConnectOptions& Options() const { return options_; }
    // How many connections it has made so far.
    int Made() const { return made_; }

    // The connection to the tree of `location`: the one kept, while it works; else one made now
    // (waiting with `poll`) and kept. Nothing, with the German message in `error`, when it
    // cannot be made.
    std::shared_ptr<RemoteTree> Connect(const RemoteLocation& location, const Poll& poll,
                                        std::string& error);

  private:
    const ConnectOptions options_;
    const Connecting connecting_;
    // A few at the most: looked through.
    std::vector<std::pair<RemoteLocation, std::shared_ptr<RemoteTree>>> kept_;
    int made_ = 0;
};

}  // namespace dolvanik::remote
