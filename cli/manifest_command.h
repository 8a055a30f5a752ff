// dolvanik-cli --manifest DIR [--output FILE]: the mtree of a tree, written to standard output or
// to a file that is replaced whole or not at all.
#pragma once

#include <atomic>
#include <string>

#include "engine/compare_request.h"
#include "remote/remote_tree.h"

namespace dolvanik::cli {

class TerminalHost;

struct ManifestCommand {
    std::string dir;         // as a run keeps it (remote::DirectoryText)
    std::string outputPath;  // empty: standard output
    // The run's request for its settings, patterns and subdirectory switch.
    const CompareRequest* request = nullptr;
    remote::ConnectOptions connect;
};

// Writes the manifest; the exit status: 0, 2 when anything could not be read or written, 130
// when Ctrl-C (`interrupted`) stopped it. Progress and failures go to `host`.
int WriteManifest(const ManifestCommand& command, TerminalHost& host,
                  const std::atomic<bool>& interrupted);

}  // namespace dolvanik::cli
