// BSD mtree, read through libarchive's mtree reader, which decodes the names and applies /set.
// The file is given to it through a read callback of our own that counts the lines and stops
// any line longer than the bound, so that a line of gigabytes is never taken in whole. The reader
// is left to its default of never looking at the file system (no "checkfs"): it opens none of the
// files the manifest names.
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "manifest/manifest_content.h"
#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik::manifest {
namespace {

struct Source {
    int fd = -1;
    std::vector<char> buffer = std::vector<char>(1 << 16);
    int lines = 0;          // line feeds given so far
    size_t lineLength = 0;  // of the line not yet ended
    bool tooLong = false;
    int readError = 0;
    bool sizes = false;  // "size=" seen anywhere
    std::string carry;   // the end of the block before, for a "size=" across two blocks
};

void LookForSizes(Source& source, const char* block, size_t length) {
    if (source.sizes || length == 0) return;
    const std::string_view keyword = "size=";
    std::string joined = source.carry;
    joined.append(block, std::min(length, keyword.size()));
    if (joined.find(keyword) != std::string::npos ||
        std::string_view(block, length).find(keyword) != std::string_view::npos) {
        source.sizes = true;
        return;
    }
    const size_t keep = std::min(length, keyword.size() - 1);
    source.carry.assign(block + length - keep, keep);
}

la_ssize_t ReadBlock(struct archive*, void* data, const void** block) {
    auto* source = static_cast<Source*>(data);
    if (source->tooLong) return -1;
    ssize_t got;
    do {
        got = ::read(source->fd, source->buffer.data(), source->buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        source->readError = errno;
        return -1;
    }
    const char* at = source->buffer.data();
    const char* end = at + got;
    while (at < end) {
        const void* feed = std::memchr(at, '\n', static_cast<size_t>(end - at));
        if (feed == nullptr) {
            source->lineLength += static_cast<size_t>(end - at);
            break;
        }
        source->lineLength += static_cast<size_t>(static_cast<const char*>(feed) - at);
        if (source->lineLength > kLongestLine) break;
        ++source->lines;
        source->lineLength = 0;
        at = static_cast<const char*>(feed) + 1;
    }
    if (source->lineLength > kLongestLine) {
        source->tooLong = true;
        return -1;
    }
    LookForSizes(*source, source->buffer.data(), static_cast<size_t>(got));
    *block = source->buffer.data();
    return got;
}

struct ArchiveFree {
    void operator()(struct archive* a) const { archive_read_free(a); }
};

// The digest of the strongest kind the entry carries (libarchive gives zeros for one it has not).
platform::AnyDigest DigestOf(struct archive_entry* entry) {
    static constexpr std::pair<int, platform::DigestKind> kKinds[] = {
        {ARCHIVE_ENTRY_DIGEST_SHA256, platform::DigestKind::kSha256},
        {ARCHIVE_ENTRY_DIGEST_SHA512, platform::DigestKind::kSha512},
        {ARCHIVE_ENTRY_DIGEST_SHA1, platform::DigestKind::kSha1},
        {ARCHIVE_ENTRY_DIGEST_MD5, platform::DigestKind::kMd5},
    };
    for (const auto& [type, kind] : kKinds) {
        const unsigned char* bytes = archive_entry_digest(entry, type);
        if (bytes == nullptr) continue;
        const size_t length = platform::DigestLength(kind);
        bool any = false;
        for (size_t i = 0; i < length; ++i) any = any || bytes[i] != 0;
        if (!any) continue;
        platform::AnyDigest digest;
        digest.kind = kind;
        std::memcpy(digest.bytes.data(), bytes, length);
        return digest;
    }
    return {};
}

}  // namespace

bool ReadMtree(int fd, const std::string& path, ManifestContent& content, std::string& error) {
    std::unique_ptr<struct archive, ArchiveFree> reader(archive_read_new());
    if (!reader) {
        error = res::Format<res::IDS_MANIFEST_UNREADABLE>(path, std::strerror(ENOMEM));
        return false;
    }
    archive_read_support_format_mtree(reader.get());
    Source source;
    source.fd = fd;
    auto libraryFailure = [&]() {
        if (source.tooLong) {
            error = res::Format<res::IDS_MANIFEST_BAD_LINE>(
                path, source.lines + 1,
                res::Format<res::IDS_MANIFEST_LINE_TOO_LONG>(static_cast<int>(kLongestLine)));
        } else if (source.readError != 0) {
            error =
                res::Format<res::IDS_MANIFEST_UNREADABLE>(path, std::strerror(source.readError));
        } else {
            const char* text = archive_error_string(reader.get());
            error = res::Format<res::IDS_MANIFEST_BAD>(path, text != nullptr ? text : "?");
        }
        return false;
    };
    if (archive_read_open(reader.get(), &source, nullptr, ReadBlock, nullptr) != ARCHIVE_OK) {
        return libraryFailure();
    }
    // Does not know whether the manifest gives sizes: it takes 0 for a file without one. A
    // manifest that never says "size=" leaves the sizes to the content.
    int number = 0;
    struct archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return libraryFailure();
        ++number;
        const char* pathname = archive_entry_pathname(entry);
        std::string_view name = pathname != nullptr ? pathname : "";
        while (name.size() >= 2 && name.substr(0, 2) == "./") name.remove_prefix(2);
        if (name == "." || (name.empty() && pathname != nullptr && *pathname == '.')) continue;
        const mode_t type = archive_entry_filetype(entry);
        // A link names another file: the walk of a tree counts a link as what it leads to, which
        // the manifest does not tell.
        if (type == AE_IFLNK) continue;
        ManifestEntry made;
        made.name.assign(name);
        // No mode given reads as 0: taken as none known.
        const int mode =
            archive_entry_perm(entry) != 0 ? static_cast<int>(archive_entry_perm(entry)) : -1;
        made.attributes = AttributesOf(name, mode, type == AE_IFDIR, type == AE_IFREG);
        made.size = type != AE_IFREG ? 0
                    : source.sizes   ? static_cast<int64_t>(archive_entry_size(entry))
                                     : kSizeUnknown;
        if (archive_entry_mtime_is_set(entry) && archive_entry_mtime(entry) != 0) {
            made.time = static_cast<int64_t>(archive_entry_mtime(entry));
            made.nanoseconds = static_cast<uint32_t>(archive_entry_mtime_nsec(entry));
        }
        if (type == AE_IFREG) made.digest = DigestOf(entry);
        std::string reason;
        if (!content.Add(std::move(made), reason)) {
            error = res::Format<res::IDS_MANIFEST_BAD>(
                path, res::Format<res::IDS_MANIFEST_BAD_ENTRY>(number, reason));
            return false;
        }
    }
    return true;
}

}  // namespace dolvanik::manifest
