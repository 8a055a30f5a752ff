#include "transfer/fetched_copy.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/path.h"
#include "platform/system_error.h"
#include "remote/connections.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "transfer/local_tree_write.h"
#include "transfer/tree_side.h"

namespace dolvanik {

FetchedCopies::~FetchedCopies() {
    if (directory_.empty()) return;
    std::error_code ignored;
    // Read-only copies are removed with their directories, which are ours.
    std::filesystem::remove_all(directory_, ignored);
}

int FetchedCopies::MakeDirectory(std::string& made) {
    if (directory_.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const char* temporary = std::getenv("TMPDIR");
        std::string base = runtime != nullptr && *runtime == '/'       ? runtime
                           : temporary != nullptr && *temporary == '/' ? temporary
                                                                       : "/tmp";
        std::string pattern = platform::WithTrailingSeparator(base) + "dolvanik-XXXXXX";
        // mkdtemp makes it 0700 under a name no one else can have taken.
        if (::mkdtemp(pattern.data()) == nullptr) return errno;
        directory_ = pattern;
    }
    made = directory_ + "/" + std::to_string(++fetched_);
    if (::mkdir(made.c_str(), 0700) != 0) return errno;
    return 0;
}

std::string FetchedCopies::LocalPath(const std::string& dir, const std::string& name,
                                     const remote::ConnectOptions& connect, std::string& error) {
    // A manifest holds no file: the tree side says so.
    if (FoldersHere(dir)) {
        error.clear();
        return platform::WithTrailingSeparator(dir) + name;
    }
    const std::string shown = dir + name;
    // Settings changed since the last fetch reach far ends as they say now.
    if (!connections_ || !(connections_->Options() == connect)) connections_.emplace(connect);
    const size_t slash = name.rfind('/');
    const std::string lastName = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string made;
    for (bool again = false;; again = true) {
        const int madeBefore = connections_->Made();
        TreeSide source = OpenTreeSide(dir, *connections_, false);
        if (!source.tree) {
            error = res::Format<res::IDS_FETCH_FAILED>(shown, source.failure);
            return {};
        }
        if (made.empty()) {
            if (const int code = MakeDirectory(made)) {
                error = res::Format<res::IDS_FETCH_FAILED>(shown, platform::SystemErrorText(code));
                return {};
            }
        }
        LocalTreeWrite target(made + "/");
        const int code = TransferAcross(*source.tree, target, name, lastName, false);
        if (code == 0) break;
        // A connection kept from an earlier fetch may have broken unseen since (the far machine
        // restarted, the network went away): the fetch is tried once more on a new one.
        if (code == kConnectionLost && !again && connections_->Made() == madeBefore) continue;
        const std::string failure = source.tree->Failure();
        error = res::Format<res::IDS_FETCH_FAILED>(
            shown, failure.empty() ? platform::SystemErrorText(code) : failure);
        return {};
    }
    const std::string path = made + "/" + lastName;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) ::chmod(path.c_str(), st.st_mode & ~0222 & 07777);
    return path;
}

}  // namespace dolvanik
