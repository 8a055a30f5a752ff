#include "cli/manifest_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/terminal_host.h"
#include "engine/status_texts.h"
#include "manifest/manifest.h"
#include "platform/replacement_file.h"
#include "platform/unique_fd.h"
#include "remote/remote_source.h"

namespace dolvanik::cli {
namespace {

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

int Failed(const std::string& what, const std::string& path, int code) {
    std::fprintf(stderr, "dolvanik-cli: %s '%s': %s\n", what.c_str(), path.c_str(),
                 std::strerror(code));
    return 2;
}

}  // namespace

int WriteManifest(const ManifestCommand& command, TerminalHost& host,
                  const std::atomic<bool>& interrupted) {
    const CompareRequest& request = *command.request;
    StatusTexts texts(host);
    texts.RunStarting(request.settings.RefreshTime);
    std::atomic<bool> stop{false};
    WalkRules rules;
    rules.withSubdirectories = request.withSubdirectories;
    rules.settings = request.settings;
    rules.exclusions = request.exclusionFilter.get();
    rules.patterns = SplitPatternList(request.settings.Ausschliessen);
    rules.patterns.insert(rules.patterns.end(), request.exclusions.begin(),
                          request.exclusions.end());
    rules.patternLists = request.exclusionLists;
    rules.stop = &stop;
    rules.poll = [&interrupted] { return interrupted.load(); };

    std::string error;
    std::unique_ptr<TreeSource> tree =
        remote::OpenTree(command.dir, command.connect, rules.poll, error);
    if (!tree) {
        if (interrupted.load()) return 130;
        std::fprintf(stderr, "dolvanik-cli: %s\n", error.c_str());
        return 2;
    }

    // The file is written unnamed beside its name and takes the name only when complete: a
    // cancel, a failure or a killed program leaves what stood there before.
    platform::UniqueFd dir;
    platform::ReplacementFile replacement;
    std::string leaf;
    std::unique_ptr<std::FILE, FileClose> file;
    std::FILE* out = stdout;
    if (!command.outputPath.empty()) {
        const size_t slash = command.outputPath.rfind('/');
        const std::string parent = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : command.outputPath.substr(0, slash);
        leaf =
            slash == std::string::npos ? command.outputPath : command.outputPath.substr(slash + 1);
        if (leaf.empty() || leaf == "." || leaf == "..") {
            return Failed("cannot write", command.outputPath, EISDIR);
        }
        dir = platform::UniqueFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.Get() < 0) return Failed("cannot write", command.outputPath, errno);
        if (const int code = replacement.Create(dir.Get())) {
            return Failed("cannot write", command.outputPath, code);
        }
        file.reset(::fdopen(::dup(replacement.Fd()), "w"));
        if (!file) return Failed("cannot write", command.outputPath, errno);
        out = file.get();
    }

    int unreadable = 0;
    const int code = manifest::WriteMtree(*tree, rules, out, &texts, error, unreadable);
    stop.store(true);
    tree.reset();
    if (code == ECANCELED) {
        host.FinishProgress();
        return 130;
    }
    if (code == kTreeUnreachable) {
        if (interrupted.load()) return 130;
        std::fprintf(stderr, "dolvanik-cli: %s\n", error.c_str());
        return 2;
    }
    const std::string shownPath = command.outputPath.empty() ? "-" : command.outputPath;
    if (code != 0) return Failed("cannot write", shownPath, code);
    if (file) {
        if (std::fclose(file.release()) != 0) return Failed("cannot write", shownPath, errno);
        if (::fsync(replacement.Fd()) != 0) return Failed("cannot write", shownPath, errno);
        if (const int placed = replacement.Place(leaf, true)) {
            return Failed("cannot write", shownPath, placed);
        }
    } else if (std::fflush(stdout) != 0) {
        return Failed("cannot write", shownPath, errno);
    }
    host.FinishProgress();
    return unreadable > 0 || host.Failures() > 0 ? 2 : 0;
}

}  // namespace dolvanik::cli
