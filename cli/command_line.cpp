#include "cli/command_line.h"

#include "platform/path.h"

namespace dolvanik::cli {

const char* const kUsage =
    "Usage: dolvanik-cli [OPTIONS] DIR1 DIR2\n"
    "Compares directory 1 (the source) with directory 2 (the target) file by file.\n"
    "\n"
    "  --no-subdirs          only the files directly in each directory\n"
    "                        (\"Mit Unterverzeichnissen\" off; default on)\n"
    "  --only-dir1-subdirs   in DIR2 read only the subdirectories that DIR1 also has\n"
    "                        (turns subdirectories on)\n"
    "  --algorithm 0|1       0 = \"Algorithmus1 (CFile)\", 1 = \"Algorithmus2 (ReadFile)\";\n"
    "                        default: the setting\n"
    "  --csv FILE            write the result list as CSV, rows in scan order;\n"
    "                        \"-\" = standard output\n"
    "  --all                 list every record on standard output, \"=\" ones too\n"
    "  --quiet               no progress display\n"
    "  --help, --version\n"
    "\n"
    "Standard output: one line per record whose flag is not \"=\": the flag, a tab, the name.\n"
    "Standard error: the progress line (on a terminal), every file or directory that\n"
    "could not be read, and the count of each flag.\n"
    "Exit status: 0 all files read and equal, 1 differences found, 2 usage error, a\n"
    "missing directory or one that is a file, or something that could not be read\n"
    "(the result is still written), 130 cancelled with Ctrl-C (a second Ctrl-C ends\n"
    "the program at once).\n";

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
    CommandLine line;
    std::vector<std::string> directories;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            directories.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--no-subdirs") {
            line.run.withSubdirectories = false;
        } else if (arg == "--only-dir1-subdirs") {
            line.run.onlyDir1Subdirectories = true;
        } else if (arg == "--all") {
            line.all = true;
        } else if (arg == "--quiet") {
            line.quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg == "--algorithm" || arg == "--csv") {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            const std::string& value = args[++i];
            if (arg == "--csv") {
                line.csvPath = value;
            } else if (value == "0" || value == "1") {
                line.algorithm = value[0] - '0';
            } else {
                error = "--algorithm takes 0 or 1, not '" + value + "'";
                return std::nullopt;
            }
        } else {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
    }
    if (line.help || line.version) return line;
    if (directories.size() != 2) {
        error = "two directories are needed, DIR1 and DIR2";
        return std::nullopt;
    }
    // The option that reads only directory 1's subdirectories needs subdirectories at all.
    if (line.run.onlyDir1Subdirectories) line.run.withSubdirectories = true;
    line.run.dir1 = platform::WithTrailingSeparator(directories[0]);
    line.run.dir2 = platform::WithTrailingSeparator(directories[1]);
    return line;
}

}  // namespace dolvanik::cli
