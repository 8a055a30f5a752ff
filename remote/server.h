// The far end of a tree: `dolvanik-cli --serve`, reading requests on its standard input and
// answering on its standard output (see wire.h for the frames).
#pragma once

#include <string>

namespace dolvanik::remote {

struct ServeOptions {
    std::string programVersion;  // sent in the greeting; the near end names it in a mismatch
    int workers = 0;             // threads for stat, digest, read and list; 0: a choice of its own
    int keepAliveMilliseconds = 1000;  // the longest silence towards the near end
};

// Serves the near end on `input` and `output` until it closes the connection or breaks the
// protocol. Only the tree named by the first request is served, and nothing outside it: every
// name is opened beneath the tree's root (platform/beneath.h). Returns 0 when the near end
// ended the connection, 2 with the reason in `error` (an English line for standard error)
// when the session ended on a fault: a greeting of another protocol or version, a frame that is
// not valid, a connection that failed.
int Serve(int input, int output, const ServeOptions& options, std::string& error);

}  // namespace dolvanik::remote
