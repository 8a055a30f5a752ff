/*
 * Turns the argument list after the program name into a CommandLine, and holds the help text that
 * main prints. ParseCommandLine works in two passes. First, each argument becomes either a
 * directory or an option: "--option=value" is split, and an option that takes a value consumes the
 * next argument. Then it checks how the options combine: --help and --version return at once,
 * --serve must stand alone, --manifest has its own rules, and a comparison needs exactly two
 * non-empty directories. ParseTransferFlags reads the values of --copy and --move.
 */
#include "cli/command_line.h"

#include <charconv>

#include "engine/compare_document.h"
#include "engine/compare_entry.h"
#include "platform/path.h"
#include "remote/remote_source.h"

namespace dolvanik::cli {

// The value options this text lists are the twelve that TakesValue names; an option added to or
// dropped from the parser needs the same change here.
const char* const kUsage =
    "Usage: dolvanik-cli [OPTIONS] [--] DIR1 DIR2\n"
    "       dolvanik-cli [OPTIONS] --manifest DIR [--output FILE]\n"
    "Compares directory 1 (the source) with directory 2 (the target) file by file.\n"
    "DIR1 and DIR2 may name a directory on another machine, [USER@]HOST:PATH or\n"
    "ssh://[USER@]HOST[:PORT]/PATH, reached through ssh: dolvanik-cli --serve reads\n"
    "the files there, and a pair with a side there is compared by SHA-256 digests.\n"
    "DIR1 and DIR2 may name a manifest file instead, a tree as it was: an mtree\n"
    "(as --manifest writes it) or a checksum list of sha256sum, sha512sum, sha1sum\n"
    "or md5sum (also --tag); pairs are compared by its digests, the directory's\n"
    "files hashed with the manifest's kind. A manifest is only read.\n"
    "\n"
    "  --manifest DIR        write the manifest of DIR (mtree: type, size, time with\n"
    "                        nanoseconds, sha256digest of every file a comparison\n"
    "                        would take) instead of comparing; DIR may be on another\n"
    "                        machine, whose far end hashes the files\n"
    "  --output FILE         with --manifest: write it to FILE, whole or not at all\n"
    "                        (default: standard output)\n"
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
    "                        given as \\xHH escapes and marked \"name_escaped\": true;\n"
    "                        \"error\": why the content of a \"<>\" pair could not be\n"
    "                        read (only on such a record)\n"
    "  -z, --null            end each record with NUL instead of a line feed\n"
    "  --exclude PATTERN     leave out the names PATTERN matches (repeatable), besides\n"
    "                        the patterns of the setting Ausschliessen: * and ? within\n"
    "                        a name, ** across directories, a trailing / for\n"
    "                        directories only, a leading / anchors at DIR1 and DIR2;\n"
    "                        otherwise the pattern matches a name at any depth.\n"
    "                        An excluded directory is not read at all.\n"
    "  --exclude-from FILE   the patterns of FILE, one a line (# begins a comment)\n"
    "  --time-tolerance SECONDS\n"
    "                        last-write times that differ by at most SECONDS\n"
    "                        (0 ... 86400) count as equal; default: the setting\n"
    "                        Zeittoleranz (0)\n"
    "  --ignore-dst          times one hour apart (plus or minus the tolerance)\n"
    "                        count as equal too (the setting Sommerzeit)\n"
    "  --content-only        \"1<2D\" and \"2<1D\" count as equal for the exit status\n"
    "                        and are not listed (they stay in --all and the CSV)\n"
    "  --copy FLAGS          after the comparison, copy the files of the records whose\n"
    "                        flag is in FLAGS, a comma list of 1, <>, 1<2D, 2<1D, from\n"
    "                        DIR1 into DIR2, as the window's copy dialog does\n"
    "  --move FLAGS          the same, moving (a move never replaces a file)\n"
    "  --dry-run             with --copy or --move: list what would be done, touch\n"
    "                        nothing\n"
    "  --log FILE            with --copy or --move: write every step into FILE (as the\n"
    "                        window's log; FILE is started empty; a write into it\n"
    "                        that fails is told, and the exit status is 2)\n"
    "  --quiet               no progress display\n"
    "  --rsh COMMAND         the ssh command that reaches another machine, split\n"
    "                        into words (default: the setting SshProgramm, \"ssh\")\n"
    "  --remote-program PATH the program started there (default: the setting\n"
    "                        EntferntesProgramm, \"dolvanik-cli\")\n"
    "  --serve               be the far end of a comparison with a tree on this\n"
    "                        machine: the protocol on standard input and output (started\n"
    "                        by dolvanik on the other machine through ssh)\n"
    "  --help, --version\n"
    "  --                    what follows are directories, even when they begin with -\n"
    "Options with a value take it as the next argument or after \"=\".\n"
    "An empty DIR1 or DIR2 is refused, not taken as the root.\n"
    "\n"
    "Standard output: one line per record whose flag is not \"=\": the flag, a tab, the name.\n"
    "With --copy or --move instead one line per file: \"kopiert\" or \"verschoben\" (or\n"
    "the failure text), a tab, the name; then the counts. With --dry-run: \"Kopieren\"\n"
    "or \"Verschieben\", a tab, the name.\n"
    "On a terminal, control characters in names are shown escaped (\\x1b).\n"
    "Standard error: the progress line (on a terminal), every file or directory that\n"
    "could not be read (control characters in its name escaped), and the count of each\n"
    "flag. A pair whose content could not be read (or changed while it was read) is \"<>\",\n"
    "counted as \"davon nicht lesbar\". Pairs a manifest cannot settle are counted as\n"
    "\"Inhalt nicht geprüft\" (no digest) and \"Zeit nicht geprüft\" (no time).\n"
    "Exit status: 0 all files read and equal, 1 differences found (or content a\n"
    "manifest could not check), 2 usage error, a missing directory, a manifest that\n"
    "cannot be read, or something that could not be read\n"
    "(the result is still written), 130 cancelled with Ctrl-C (a second Ctrl-C ends\n"
    "the program at once). With --copy or --move: 0 only when every file was copied\n"
    "or moved, 1 when one failed. With --manifest: 0 when every file was hashed, 2\n"
    "otherwise (the files that could not be read are left out and told).\n"
    "\n"
    "Settings: section [Parameter] of $XDG_CONFIG_HOME/dolvanik.INI (default\n"
    "~/.config/dolvanik.INI), shared with the window program: the attribute filter\n"
    "(Archiv, RDOnly, Hidden, System, Normal), Vergleichsalgorithmus, RefreshTime,\n"
    "Ausschliessen, Zeittoleranz, Sommerzeit, SshProgramm, EntferntesProgramm.\n";

namespace {

// The options that take a value.
bool TakesValue(const std::string& option) {
    // Decides two things: whether "--option=value" is accepted, and whether the next argument is
    // consumed as the value. A name added here needs its own branch in ParseCommandLine's value
    // chain, or it falls through to the final branch, which treats the value as --algorithm's.
    return option == "--algorithm" || option == "--csv" || option == "--exclude" ||
           option == "--exclude-from" || option == "--time-tolerance" || option == "--copy" ||
           option == "--move" || option == "--log" || option == "--rsh" ||
           option == "--remote-program" || option == "--manifest" || option == "--output";
}

}  // namespace

// Splits at each comma, and every piece must equal one code exactly. "1,<>" gives kFlagOnlyDir1 |
// kFlagUnequal, and a repeated code just ORs the same bit again. Nothing is trimmed and case
// matters, so "1, <>" fails on " <>" and "1<2d" fails. An empty list, or one with a trailing comma
// such as "1,", leaves an empty piece, which is refused.
std::optional<uint32_t> ParseTransferFlags(const std::string& list, std::string& error) {
    static const struct {
        const char* code;
        uint32_t flag;
    } kTransferable[] = {
        {"1", kFlagOnlyDir1}, {"<>", kFlagUnequal}, {"1<2D", kFlagOlder}, {"2<1D", kFlagNewer}};
    uint32_t flags = 0;
    for (size_t start = 0;;) {
        // When no comma is left, end is npos and substr takes the rest of the list.
        const size_t end = list.find(',', start);
        const std::string code = list.substr(start, end - start);
        bool known = false;
        // The loop does not stop at a match, but the codes are distinct, so at most one matches.
        for (const auto& t : kTransferable) {
            if (code == t.code) {
                flags |= t.flag;
                known = true;
            }
        }
        if (!known) {
            error = "a flag to copy or move is one of 1, <>, 1<2D, 2<1D, not '" + code + "'";
            return std::nullopt;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return flags;
}

// A flag option may appear more than once and simply stays set. Later value options overwrite
// earlier ones, except --exclude and --exclude-from, which collect, and --copy and --move, which
// OR their flags.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
    CommandLine line;
    std::vector<std::string> directories;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // The argument becomes a directory if options have ended, if it is empty, if it does not
        // begin with '-', or if it is "-" alone. Empty directories are accepted here and refused
        // after the loop, where the error message is clearer.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            directories.push_back(arg);
            continue;
        }
        // "--option=value" is the same as "--option value".
        std::optional<std::string> attachedValue;
        // Only arguments that begin with "--" are split, and only at the first '=', so
        // "--exclude=a=b" gives the value "a=b". "-z=1" is not split and is reported as unknown.
        // "--all=1" is refused, and the message names the whole argument as typed.
        if (const size_t equals = arg.find('=');
            arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            attachedValue = arg.substr(equals + 1);
            arg.resize(equals);
            if (!TakesValue(arg)) {
                error = "unknown option '" + args[i] + "'";
                return std::nullopt;
            }
        }
        // Options seen after "--" are no longer parsed, but those before it stay in force.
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
        } else if (arg == "--serve") {
            line.serve = true;
        } else if (arg == "--ignore-dst") {
            line.ignoreDst = true;
        } else if (arg == "--content-only") {
            line.contentOnly = true;
        } else if (arg == "--dry-run") {
            line.dryRun = true;
        } else if (TakesValue(arg)) {
            // An attached value may be empty ("--csv=" gives ""). A value taken from the next
            // argument is used as it is, even when it begins with '-', so "--exclude -tmp"
            // excludes "-tmp".
            if (!attachedValue && i + 1 >= args.size()) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            const std::string value = attachedValue ? *attachedValue : args[++i];
            if (arg == "--csv") {
                line.csvPath = value;
            } else if (arg == "--exclude") {
                line.exclusions.push_back(value);
            } else if (arg == "--exclude-from") {
                line.excludeFiles.push_back(value);
            } else if (arg == "--log") {
                line.logPath = value;
            } else if (arg == "--rsh") {
                line.rsh = value;
            } else if (arg == "--manifest") {
                line.manifestDir = value;
            } else if (arg == "--output") {
                line.outputPath = value;
            } else if (arg == "--remote-program") {
                line.remoteProgram = value;
            } else if (arg == "--time-tolerance") {
                // from_chars must consume the whole value: "5s", " 5" and "+5" are refused, and a
                // number too big for int32 shows up as a fault. The -1 start is never used,
                // because every failure returns before the assignment.
                int32_t seconds = -1;
                const auto [end, fault] =
                    std::from_chars(value.data(), value.data() + value.size(), seconds);
                if (fault != std::errc() || end != value.data() + value.size() || seconds < 0 ||
                    seconds > kMaxTimeTolerance) {
                    error = "--time-tolerance takes seconds from 0 to 86400, not '" + value + "'";
                    return std::nullopt;
                }
                line.timeTolerance = seconds;
            } else if (arg == "--copy" || arg == "--move") {
                const TransferMode mode =
                    arg == "--copy" ? TransferMode::kCopy : TransferMode::kMove;
                // Giving the same mode twice adds up its flags: "--copy 1 --copy <>" copies both
                // kinds. Mixing the two modes is refused, whichever comes first.
                if (line.transfer != TransferMode::kNone && line.transfer != mode) {
                    error = "--copy and --move cannot be given together";
                    return std::nullopt;
                }
                const auto flags = ParseTransferFlags(value, error);
                if (!flags) return std::nullopt;
                line.transfer = mode;
                line.transferFlags |= *flags;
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
    // This returns before any check of how options combine, so "--help" beside wrong or missing
    // directories still succeeds.
    if (line.help || line.version) return line;
    // The far end takes everything else from the near end, inside the protocol.
    if (line.serve) {
        // Every argument counts, "--" included, so only the single argument "--serve" is accepted.
        if (args.size() != 1) {
            error = "--serve takes no directories and no other options";
            return std::nullopt;
        }
        return line;
    }
    // This is checked after --serve, so a --serve line that also has --output gets the --serve
    // message.
    if (line.outputPath && !line.manifestDir) {
        error = "--output needs --manifest";
        return std::nullopt;
    }
    // In manifest mode the directory comes only from the option's value, and run.dir2 is left
    // unset. The filtering options, --time-tolerance, --rsh and --remote-program stay allowed;
    // only the options that list or transfer records are refused.
    if (line.manifestDir) {
        if (!directories.empty()) {
            error = "--manifest takes one directory, given as its value";
            return std::nullopt;
        }
        if (line.transfer != TransferMode::kNone || line.csvPath || line.json || line.all ||
            line.sorted || line.nullTerminated) {
            error = "--manifest cannot be given with options that list or copy records";
            return std::nullopt;
        }
        // The same rule as for the two directories below applies: an empty name would read as the
        // root, and an empty output path names no file.
        if (line.manifestDir->empty() || (line.outputPath && line.outputPath->empty())) {
            error = "empty directory name";
            return std::nullopt;
        }
        // This repeats the rule applied below for a comparison, because the manifest branch
        // returns before reaching it.
        if (line.run.onlyDir1Subdirectories) line.run.withSubdirectories = true;
        line.run.dir1 = remote::DirectoryText(*line.manifestDir);
        return line;
    }
    // These two only describe a transfer, so without --copy or --move they are a usage error
    // rather than being silently ignored.
    if (line.transfer == TransferMode::kNone && (line.dryRun || line.logPath)) {
        error = std::string(line.dryRun ? "--dry-run" : "--log") + " needs --copy or --move";
        return std::nullopt;
    }
    // Standard output carries the transfer's lines then, not the records.
    if (line.transfer != TransferMode::kNone && line.csvPath && *line.csvPath == "-") {
        error = "--csv=- cannot be given with --copy or --move";
        return std::nullopt;
    }
    // --sort and -z stay allowed with a transfer, since main takes the line terminator from -z for
    // the transfer's lines.
    if (line.transfer != TransferMode::kNone && (line.all || line.json)) {
        error =
            std::string(line.all ? "--all" : "--json") + " cannot be given with --copy or --move";
        return std::nullopt;
    }
    // Extra or missing positional arguments, "-" among them, end up here.
    if (directories.size() != 2) {
        error = "two directories are needed, DIR1 and DIR2";
        return std::nullopt;
    }
    // An empty name is what an unset variable in a script gives: it would read as the root.
    if (directories[0].empty() || directories[1].empty()) {
        error = "empty directory name";
        return std::nullopt;
    }
    // The option that reads only directory 1's subdirectories needs subdirectories at all.
    if (line.run.onlyDir1Subdirectories) line.run.withSubdirectories = true;
    // Argument order decides the roles: the first is the source, dir1, and the second is the
    // target, dir2.
    line.run.dir1 = remote::DirectoryText(directories[0]);
    line.run.dir2 = remote::DirectoryText(directories[1]);
    return line;
}

}  // namespace dolvanik::cli
