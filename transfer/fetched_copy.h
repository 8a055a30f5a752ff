// A file of a tree on another machine, opened on this one: its bytes fetched, checked by their
// digest as a copy is, into a private directory of this program (mode 0700, removed when the
// copies are), under the file's own last name so that the program chosen by its name opens it.
// The copy is read-only: a change to it would not reach the far file. A far directory is
// connected to once for all its files (the two of a pair, or one after another), and again only
// when that connection has broken or the settings reach far ends otherwise.
#pragma once

#include <optional>
#include <string>

#include "remote/connections.h"
#include "remote/remote_tree.h"

namespace dolvanik {

class FetchedCopies {
  public:
    FetchedCopies() = default;
    ~FetchedCopies();
    FetchedCopies(const FetchedCopies&) = delete;
    FetchedCopies& operator=(const FetchedCopies&) = delete;

    // The path on this machine of the file `name` of the tree `dir` (a location text ending in
    // the separator): the path itself for a directory here; for one elsewhere a copy fetched now
    // through the connection kept for that directory, made by `connect` when there is none.
    // Empty, with the German reason in `error`, when the file cannot be fetched.
    std::string LocalPath(const std::string& dir, const std::string& name,
                          const remote::ConnectOptions& connect, std::string& error);

  private:
    // Made at the first fetch; every fetch gets a numbered directory of its own in it, so that
    // the two files of a pair keep their names side by side.
    int MakeDirectory(std::string& made);

    std::string directory_;
    int fetched_ = 0;
    std::optional<remote::Connections> connections_;
};

}  // namespace dolvanik
