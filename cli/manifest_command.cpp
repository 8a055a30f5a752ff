/*
 * Writes the mtree manifest of one directory tree, either to standard output or to the file named
 * by the command, and turns the result into an exit status of 0, 2 or 130. The tree is opened
 * through the remote layer with walk rules built from the run's request. Those rules poll the
 * Ctrl-C flag and carry a local stop flag. Progress goes through the terminal host's status texts,
 * and the run's failures are counted there too.
 */
#include "cli/manifest_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/terminal_host.h"
#include "engine/status_texts.h"
#include "manifest/manifest.h"
#include "remote/remote_source.h"

namespace dolvanik::cli {

int WriteManifest(const ManifestCommand& command, TerminalHost& host,
                  const std::atomic<bool>& interrupted) {
    const CompareRequest& request = *command.request;
    StatusTexts texts(host);
    texts.RunStarting(request.settings.RefreshTime);
    // The walk rules keep a pointer to this local flag, so it must outlive every use of `rules`.
    // It is raised once writing ends.
    std::atomic<bool> stop{false};
    WalkRules rules = manifest::ManifestRules(request, request.exclusionFilter.get());
    rules.stop = &stop;
    rules.poll = [&interrupted] { return interrupted.load(); };

    std::string error;
    std::unique_ptr<TreeSource> tree =
        remote::OpenTree(command.dir, command.connect, rules.poll, error);
    if (!tree) {
        // An open that fails while Ctrl-C is set counts as an interruption, not as an error.
        if (interrupted.load()) return 130;
        std::fprintf(stderr, "dolvanik-cli: %s\n", error.c_str());
        return 2;
    }
    int unreadable = 0;
    const std::string shownPath = command.outputPath.empty() ? "-" : command.outputPath;
    int code = 0;
    if (command.outputPath.empty()) {
        code = manifest::WriteMtree(*tree, rules, stdout, &texts, error, unreadable);
        // Buffered output can fail only on the flush, so a write that reported success is checked
        // again here.
        if (code == 0 && std::fflush(stdout) != 0) code = errno;
    } else {
        code =
            manifest::WriteMtreeFile(*tree, rules, command.outputPath, &texts, error, unreadable);
    }
    // The stop flag is raised before the tree is released, and the progress line is finished only
    // after that.
    stop.store(true);
    tree.reset();
    host.FinishProgress();
    // A walk that loses its tree while Ctrl-C is set is reported as interrupted, like an explicit
    // cancel.
    if (code == ECANCELED || (code == kTreeUnreachable && interrupted.load())) return 130;
    if (code == kTreeUnreachable) {
        std::fprintf(stderr, "dolvanik-cli: %s\n", error.c_str());
        return 2;
    }
    if (code != 0) {
        std::fprintf(stderr, "dolvanik-cli: cannot write '%s': %s\n", shownPath.c_str(),
                     std::strerror(code));
        return 2;
    }
    // Even a complete manifest exits with 2 when an entry could not be read or the host reported
    // any failure.
    return unreadable > 0 || host.Failures() > 0 ? 2 : 0;
}

}  // namespace dolvanik::cli
