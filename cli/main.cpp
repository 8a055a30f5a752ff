// dolvanik-cli: the comparison of the window program, run from a terminal.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/command_line.h"
#include "cli/manifest_command.h"
#include "cli/record_output.h"
#include "cli/terminal_host.h"
#include "cli/terminal_text.h"
#include "cli/terminal_transfer.h"
#include "engine/compare_document.h"
#include "engine/exclusion_filter.h"
#include "engine/flag_table.h"
#include "engine/status_texts.h"
#include "platform/profile_file.h"
#include "platform/whole_file.h"
#include "remote/location.h"
#include "remote/remote_source.h"
#include "remote/server.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "rows/csv_export.h"
#include "settings/settings_store.h"

namespace {

std::atomic<bool> g_interrupted{false};

// The first Ctrl-C cancels the run, which ends at its next poll; a second one ends the
// program at once, as the default action of the signal would.
void OnInterrupt(int) {
    if (g_interrupted.exchange(true)) {
        ::signal(SIGINT, SIG_DFL);
        ::raise(SIGINT);
    }
}

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
}

// Writes the CSV export of the result; false with a message on standard error when the file
// cannot be created or written. `onTerminal`: standard output is a terminal, where the lines
// show control characters escaped.
bool WriteCsv(const std::string& path, const dolvanik::CompareResult& result, bool onTerminal) {
    std::vector<const dolvanik::CompareEntry*> rows;
    rows.reserve(result.entries.size());
    for (const dolvanik::CompareEntry* entry : result.entries) rows.push_back(entry);
    const dolvanik::CsvCellShown shown = [](std::string_view text) {
        return dolvanik::cli::EscapeForTerminal(text, false);
    };
    const int code = path == "-"
                         ? dolvanik::WriteCsvLines(stdout, rows, onTerminal ? shown : nullptr)
                         : dolvanik::WriteCsvFile(path, rows);
    if (code != 0) {
        std::fprintf(stderr, "dolvanik-cli: cannot write '%s': %s\n", path.c_str(),
                     std::strerror(code));
    }
    return code == 0;
}

// The texts of the --exclude-from files added to `lists`; false with a message on standard error
// when one is not a regular file, is too large or cannot be read.
bool ReadPatternFiles(const std::vector<std::string>& files, std::vector<std::string>& lists) {
    using dolvanik::platform::WholeFileOutcome;
    for (const std::string& path : files) {
        std::string text;
        const dolvanik::platform::WholeFileResult read =
            dolvanik::platform::ReadWholeFile(path, dolvanik::kMaxPatternFileBytes, text);
        switch (read.outcome) {
            case WholeFileOutcome::kRead:
                break;
            case WholeFileOutcome::kNotRegular:
                std::fprintf(stderr, "dolvanik-cli: cannot read '%s': not a regular file\n",
                             path.c_str());
                return false;
            case WholeFileOutcome::kTooLarge:
                std::fprintf(stderr,
                             "dolvanik-cli: cannot read '%s': larger than %zu MB, the most a "
                             "list of patterns may take\n",
                             path.c_str(), dolvanik::kMaxPatternFileBytes >> 20);
                return false;
            case WholeFileOutcome::kFailed:
                std::fprintf(stderr, "dolvanik-cli: cannot read '%s': %s\n", path.c_str(),
                             std::strerror(read.code));
                return false;
        }
        lists.push_back(std::move(text));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace dolvanik;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto commandLine = cli::ParseCommandLine(args, error);
    if (!commandLine) {
        std::fprintf(stderr, "dolvanik-cli: %s\n\n%s", error.c_str(), cli::kUsage);
        return 2;
    }
    if (commandLine->help) {
        std::fputs(cli::kUsage, stdout);
        return 0;
    }
    if (commandLine->version) {
        std::printf("dolvanik-cli %s\n", DOLVANIK_VERSION);
        return 0;
    }
    if (commandLine->serve) {
        // A near end that goes away must not end this one by a signal before it has stopped
        // its work in order; a failed write says the same.
        ::signal(SIGPIPE, SIG_IGN);
        remote::ServeOptions options;
        options.programVersion = DOLVANIK_VERSION;
        std::string serveError;
        const int status = remote::Serve(STDIN_FILENO, STDOUT_FILENO, options, serveError);
        if (!serveError.empty())
            std::fprintf(stderr, "dolvanik-cli --serve: %s\n", serveError.c_str());
        return status;
    }
    const cli::RunOptions& run = commandLine->run;
    const bool writingManifest = commandLine->manifestDir.has_value();
    const bool transferring = commandLine->transfer != cli::TransferMode::kNone;
    bool anyRemote = false;
    bool anyManifest = false;
    for (int n = 1; n <= (writingManifest ? 1 : 2); ++n) {
        const std::string& dir = n == 1 ? run.dir1 : run.dir2;
        // A directory on another machine is looked at there, when the run connects.
        remote::RemoteLocation location;
        std::string locationError;
        const remote::LocationKind kind = remote::ParseLocation(dir, location, locationError);
        if (kind == remote::LocationKind::kInvalid) {
            std::fprintf(stderr, "dolvanik-cli: %s\n", locationError.c_str());
            return 2;
        }
        if (kind == remote::LocationKind::kRemote) {
            anyRemote = true;
            continue;
        }
        // Looked up without its trailing separators, so that a file given with one is told
        // apart from a missing directory.
        std::string bare = dir;
        while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
        struct stat st;
        if (::stat(bare.c_str(), &st) != 0) {
            std::fprintf(stderr, "dolvanik-cli: directory %d does not exist: %s\n", n, dir.c_str());
            return 2;
        }
        // A file in place of a directory is a manifest, a tree as it was: only read.
        if (S_ISREG(st.st_mode) && !writingManifest) {
            if (transferring) {
                const std::string refusal =
                    n == 2 ? res::Format<res::IDS_MANIFEST_NO_TARGET>(bare)
                           : res::LoadString(res::IDS_MANIFEST_NO_SOURCE) + ": " + bare;
                std::fprintf(stderr, "dolvanik-cli: %s\n", refusal.c_str());
                return 2;
            }
            anyManifest = true;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "dolvanik-cli: not a directory: %s\n", dir.c_str());
            return 2;
        }
    }

    platform::ProfileFile profile(platform::DefaultProfilePath(kProfileBaseName));
    AppSettings settings = LoadSettings(profile);
    if (commandLine->algorithm) settings.Vergleichsalgorithmus = *commandLine->algorithm;
    if (commandLine->timeTolerance) settings.Zeittoleranz = *commandLine->timeTolerance;
    if (commandLine->ignoreDst) settings.Sommerzeit = 1;

    // Every pattern is checked before anything is read: a wrong one stops the program as a
    // usage error does, whether it came from the command line or from the profile (the message
    // then names the profile).
    CompareRequest request = cli::MakeRequest(run, settings);
    request.settingsFile = profile.Path();
    request.exclusions = commandLine->exclusions;
    if (!ReadPatternFiles(commandLine->excludeFiles, request.exclusionLists)) return 2;
    {
        std::string patternError;
        std::optional<ExclusionFilter> exclusions = MakeExclusions(request, patternError);
        if (!exclusions) {
            std::fprintf(stderr, "dolvanik-cli: %s\n", patternError.c_str());
            return 2;
        }
        request.exclusionFilter = std::make_shared<const ExclusionFilter>(std::move(*exclusions));
    }

    // The comparison and the copy after it connect the same way.
    const remote::ConnectOptions connect = remote::FrontEndConnectOptions(
        commandLine->rsh.value_or(settings.SshProgramm),
        commandLine->remoteProgram.value_or(settings.EntferntesProgramm),
        ::isatty(STDIN_FILENO) != 0);
    if (anyRemote || anyManifest) {
        request.openTree = [connect](const std::string& dir, const TreePoll& poll,
                                     std::string& openError) {
            return remote::OpenTree(dir, connect, poll, openError);
        };
    }

    InstallInterruptHandler();
    const bool progress = !commandLine->quiet && ::isatty(STDERR_FILENO);
    cli::TerminalHost host(settings, progress, g_interrupted);
    if (writingManifest) {
        cli::ManifestCommand manifest;
        manifest.dir = run.dir1;
        manifest.outputPath = commandLine->outputPath.value_or("");
        manifest.request = &request;
        manifest.connect = connect;
        return cli::WriteManifest(manifest, host, g_interrupted);
    }
    StatusTexts texts(host);
    CompareDocument document(&texts);
    // Large output goes out in big blocks.
    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

    // As the window's command: the time pane emptied, the run, the summary (also after a
    // cancel). The terminal has no title, list or signal.
    texts.RunStarting(settings.RefreshTime);
    const CompareResult result = document.Run(request);
    if (!result.exclusionError.empty()) return 2;  // told on standard error by the run
    host.ShowSummary(result.entries);
    if (result.cancelled) {
        std::fflush(stdout);
        // Stopped by a tree that could not be reached (told on standard error), not by Ctrl-C.
        return g_interrupted.load() ? 130 : 2;
    }

    // With --content-only a pair of equal content counts as equal whatever its times.
    auto countsAsEqual = [&](uint32_t flag) {
        return flag == kFlagEqual ||
               (commandLine->contentOnly && (flag == kFlagOlder || flag == kFlagNewer));
    };
    const bool transfer = commandLine->transfer != cli::TransferMode::kNone;
    bool allEqual = true;
    const bool csvToStdout = commandLine->csvPath && *commandLine->csvPath == "-";
    const auto format = commandLine->json ? cli::RecordFormat::kJson : cli::RecordFormat::kPlain;
    const char terminator = commandLine->nullTerminated ? '\0' : '\n';
    // On a terminal a name's control characters are shown escaped, as on standard error; to a
    // pipe or a file the names go as the file system holds them.
    const bool outputOnTerminal = ::isatty(STDOUT_FILENO) != 0;
    // Records in scan order are written as they are met: only a sort or a transfer needs them
    // gathered first, and the gathered list would add a pointer a record to the run's peak.
    std::vector<const CompareEntry*> listed;
    for (const auto& entry : result.entries) {
        const uint32_t flag = entry->state & kFlagMask;
        const bool equal = countsAsEqual(flag);
        // A pair a manifest could not check by content is not proven equal.
        allEqual = allEqual && equal && (entry->state & kContentUnchecked) == 0;
        if (transfer) {
            if ((flag & commandLine->transferFlags) != 0) listed.push_back(entry);
            continue;
        }
        if (csvToStdout || (equal && !commandLine->all)) continue;
        if (commandLine->sorted) {
            listed.push_back(entry);
        } else {
            cli::WriteRecord(stdout, *entry, format, terminator, outputOnTerminal,
                             result.FailureOf(*entry));
        }
    }
    if (commandLine->sorted) {
        std::stable_sort(
            listed.begin(), listed.end(),
            [](const CompareEntry* a, const CompareEntry* b) { return a->name < b->name; });
    }
    if (!transfer) {
        for (const CompareEntry* entry : listed) {
            cli::WriteRecord(stdout, *entry, format, terminator, outputOnTerminal,
                             result.FailureOf(*entry));
        }
    }
    if (commandLine->csvPath && !WriteCsv(*commandLine->csvPath, result, outputOnTerminal)) {
        std::fflush(stdout);
        return 2;
    }
    if (transfer) {
        // The copy dialog's run over the chosen records, after the comparison that chose them.
        cli::TerminalTransferOptions options;
        options.moveFiles = commandLine->transfer == cli::TransferMode::kMove;
        options.dryRun = commandLine->dryRun;
        options.logPath = commandLine->logPath.value_or("");
        options.terminator = terminator;
        options.onTerminal = outputOnTerminal;
        options.connect = connect;
        std::string logError;
        const cli::TerminalTransferResult done = cli::RunTerminalTransfer(
            listed, result.runDir1, result.runDir2, options, stdout, logError);
        if (done.logFailed) {
            std::fflush(stdout);
            std::fprintf(stderr, "dolvanik-cli: cannot open the log '%s': %s\n",
                         options.logPath.c_str(), logError.c_str());
            return 2;
        }
        if (std::fflush(stdout) != 0) {
            std::fprintf(stderr, "dolvanik-cli: cannot write the output: %s\n",
                         std::strerror(errno));
            return 2;
        }
        // The files were transferred, but the log that should tell of it is incomplete.
        if (done.logWriteError != 0) {
            std::fprintf(stderr, "dolvanik-cli: cannot write the log '%s': %s\n",
                         options.logPath.c_str(), std::strerror(done.logWriteError));
            return 2;
        }
        if (host.Failures() > 0) return 2;
        return done.transfer.failedNames.empty() ? 0 : 1;
    }
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "dolvanik-cli: cannot write the output: %s\n", std::strerror(errno));
        return 2;
    }
    // Something could not be read: the result stands, but "equal" is not proven (as diff does).
    if (host.Failures() > 0) return 2;
    return allEqual ? 0 : 1;
}
