// The command line of dolvanik-cli.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/terminal_host.h"

namespace dolvanik::cli {

// What --copy or --move does with the records after the comparison.
enum class TransferMode { kNone, kCopy, kMove };

struct CommandLine {
    RunOptions run;
    std::optional<int> algorithm;           // overrides the setting when given
    std::vector<std::string> exclusions;    // --exclude, besides the setting's patterns
    std::vector<std::string> excludeFiles;  // --exclude-from: files of patterns, one a line
    std::optional<int32_t> timeTolerance;   // overrides the setting when given
    bool ignoreDst = false;                 // --ignore-dst: turns the setting on
    bool contentOnly = false;               // "1<2D" and "2<1D" count as equal and are not listed
    TransferMode transfer = TransferMode::kNone;
    uint32_t transferFlags = 0;          // the flag bits of the records to copy or move
    bool dryRun = false;                 // list what the transfer would do, touch nothing
    std::optional<std::string> logPath;  // the transfer's log
    std::optional<std::string> csvPath;  // "-" = standard output
    bool all = false;
    bool quiet = false;
    bool nullTerminated = false;  // records end with NUL instead of a line feed
    bool sorted = false;          // records in byte order of their names, not in scan order
    bool json = false;            // one JSON object per record
    bool help = false;
    bool version = false;
    bool serve = false;  // --serve: the far end of a tree on this machine (remote/server.h)
    // --manifest DIR: write the manifest of DIR instead of a comparison, to --output or stdout.
    std::optional<std::string> manifestDir;
    std::optional<std::string> outputPath;
    std::optional<std::string> rsh;            // --rsh: overrides the setting SshProgramm
    std::optional<std::string> remoteProgram;  // --remote-program: overrides EntferntesProgramm
};

// Parses the arguments after the program name. On a usage error returns nothing and sets
// `error` to a one-line explanation.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);

// The flag bits named by a comma list of "1", "<>", "1<2D", "2<1D"; nothing, with `error` set,
// when the list names something else or nothing.
std::optional<uint32_t> ParseTransferFlags(const std::string& list, std::string& error);

extern const char* const kUsage;

}  // namespace dolvanik::cli
