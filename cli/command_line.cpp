#include "cli/command_line.h"

#include "platform/path.h"

namespace dolvanik::cli {

const char* const kUsage =
    "Usage: dolvanik-cli [OPTIONS] [--] DIR1 DIR2\n"
    "Compares directory 1 (the source) with directory 2 (the target) file by file.\n"
    "\n"
    "  --no-subdirs          only the files directly in each directory\n"
    "                        (\"Mit Unterverzeichnissen\" off; default on)\n"
    "  --only-dir1-subdirs   in DIR2 read only the subdirectories that DIR1 also has\n"
    "                        (turns subdirectories on)\n"
    "  --algorithm=0|1       0 = \"Algorithmus1 (CFile)\", 1 = \"Algorithmus2 (ReadFile)\";\n"
    "                        default: the setting\n"
    "  --csv=FILE            write the result list as CSV, rows in scan order;\n"
    "                        \"-\" = standard output\n"
    "  --all                 list every record on standard output, \"=\" ones too\n"
    "  --sort                list the records in byte order of their names\n"
    "                        (default: the order of the scan)\n"
    "  --json                one JSON object per record: flag, name, name2 (the name in\n"
    "                        DIR2 where its letter case differs), size1, time1, size2,\n"
    "                        time2 (null where absent); a name that is not UTF-8 is\n"
    "                        given as \\xHH escapes and marked \"name_escaped\": true\n"
    "  -z, --null            end each record with NUL instead of a line feed\n"
    "  --quiet               no progress display\n"
    "  --help, --version\n"
    "  --                    what follows are directories, even when they begin with -\n"
    "Options with a value take it as the next argument or after \"=\".\n"
    "\n"
    "Standard output: one line per record whose flag is not \"=\": the flag, a tab, the name.\n"
    "Standard error: the progress line (on a terminal), every file or directory that\n"
    "could not be read, and the count of each flag.\n"
    "Exit status: 0 all files read and equal, 1 differences found, 2 usage error, a\n"
    "missing directory or one that is a file, or something that could not be read\n"
    "(the result is still written), 130 cancelled with Ctrl-C (a second Ctrl-C ends\n"
    "the program at once).\n"
    "\n"
    "Settings: section [Parameter] of $XDG_CONFIG_HOME/dolvanik.INI (default\n"
    "~/.config/dolvanik.INI), shared with the window program: the attribute filter\n"
    "(Archiv, RDOnly, Hidden, System, Normal), Vergleichsalgorithmus, RefreshTime.\n";

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
    CommandLine line;
    std::vector<std::string> directories;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            directories.push_back(arg);
            continue;
        }
        // "--option=value" is the same as "--option value".
        std::optional<std::string> attachedValue;
        if (const size_t equals = arg.find('=');
            arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            attachedValue = arg.substr(equals + 1);
            arg.resize(equals);
            if (arg != "--algorithm" && arg != "--csv") {
                error = "unknown option '" + args[i] + "'";
                return std::nullopt;
            }
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--no-subdirs") {
            line.run.withSubdirectories = false;
        } else if (arg == "--only-dir1-subdirs") {
            line.run.onlyDir1Subdirectories = true;
        } else if (arg == "--all") {
            line.all = true;
        } else if (arg == "--quiet") {
            line.quiet = true;
        } else if (arg == "--null" || arg == "-z") {
            line.nullTerminated = true;
        } else if (arg == "--sort") {
            line.sorted = true;
        } else if (arg == "--json") {
            line.json = true;
        } else if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg == "--algorithm" || arg == "--csv") {
            if (!attachedValue && i + 1 >= args.size()) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            const std::string value = attachedValue ? *attachedValue : args[++i];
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
