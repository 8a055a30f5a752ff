// The command line of dolvanik-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/terminal_host.h"

namespace dolvanik::cli {

struct CommandLine {
    RunOptions run;
    std::optional<int> algorithm;        // overrides the setting when given
    std::optional<std::string> csvPath;  // "-" = standard output
    bool all = false;
    bool quiet = false;
    bool nullTerminated = false;  // records end with NUL instead of a line feed
    bool sorted = false;          // records in byte order of their names, not in scan order
    bool json = false;            // one JSON object per record
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name. On a usage error returns nothing and sets
// `error` to a one-line explanation.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);

extern const char* const kUsage;

}  // namespace dolvanik::cli
