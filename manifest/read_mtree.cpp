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

// What libarchive's reader keeps of a /set: each of its keywords is copied into every entry that
// follows, so that a short file of a long /set and many names could take gigabytes. The copies
// are counted ahead of the reader (a keyword as the bytes of its text and of its record there),
// and a manifest whose copies would pass the bound is refused.
constexpr uint64_t kKeywordCost = 48;
constexpr uint64_t kMostCopiedBytes = uint64_t{1} << 30;

struct Source {
    int fd = -1;
    std::vector<char> buffer = std::vector<char>(1 << 16);
    int lines = 0;          // line feeds given so far
    size_t lineLength = 0;  // of the line not yet ended
    std::string head;       // its first bytes
    uint64_t lineWords = 1;
    uint64_t setCost = 0;  // of the /set lines so far (never less: /unset is not followed)
    uint64_t copied = 0;   // of /set, into the entries so far
    bool tooLong = false;
    bool tooMuchSet = false;
    int readError = 0;
    bool sizes = false;  // "size=" seen anywhere
    char last = '\n';    // the last byte read: a manifest cut short ends inside a line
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

// A piece of the line not yet ended.
void LinePiece(Source& source, const char* at, size_t length) {
    if (source.head.size() < 4) {
        source.head.append(at, std::min(length, 4 - source.head.size()));
    }
    if (source.head.rfind("/set", 0) == 0) {
        source.lineWords += static_cast<uint64_t>(std::count(at, at + length, ' '));
    }
    source.lineLength += length;
}

// The line ended: false when it is too long or its copies of /set pass the bound.
bool LineEnded(Source& source) {
    if (source.lineLength > kLongestLine) {
        source.tooLong = true;
        return false;
    }
    if (source.head.rfind("/set", 0) == 0) {
        source.setCost += source.lineLength + kKeywordCost * source.lineWords;
    } else if (!source.head.empty() && source.head[0] != '/' && source.head[0] != '#') {
        source.copied += source.setCost;
        if (source.copied > kMostCopiedBytes) {
            source.tooMuchSet = true;
            return false;
        }
    }
    ++source.lines;
    source.lineLength = 0;
    source.lineWords = 1;
    source.head.clear();
    return true;
}

la_ssize_t ReadBlock(struct archive*, void* data, const void** block) {
    auto* source = static_cast<Source*>(data);
    if (source->tooLong || source->tooMuchSet) return -1;
    ssize_t got;
    do {
        got = ::read(source->fd, source->buffer.data(), source->buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        source->readError = errno;
        return -1;
    }
    if (got > 0) source->last = source->buffer[static_cast<size_t>(got) - 1];
    const char* at = source->buffer.data();
    const char* end = at + got;
    while (at < end) {
        const auto* feed =
            static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        LinePiece(*source, at, static_cast<size_t>((feed != nullptr ? feed : end) - at));
        if (feed == nullptr) break;
        if (!LineEnded(*source)) return -1;
        at = feed + 1;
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
        } else if (source.tooMuchSet) {
            error = res::Format<res::IDS_MANIFEST_BAD_LINE>(
                path, source.lines + 1,
                res::Format<res::IDS_MANIFEST_SET_TOO_LARGE>(
                    static_cast<int>(kMostCopiedBytes >> 20)));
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
        // A warning is a keyword libarchive could not take (a digest of the wrong length, a
        // value it cannot read): the manifest would say less than it seems to.
        if (status != ARCHIVE_OK) return libraryFailure();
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
    // The reader may take an ended input for the end of the manifest: what cut it short is told.
    if (source.tooLong || source.tooMuchSet || source.readError != 0) return libraryFailure();
    if (source.last != '\n') {
        error = res::Format<res::IDS_MANIFEST_BAD_LINE>(path, source.lines + 1,
                                                        res::LoadString(res::IDS_MANIFEST_CUT));
        return false;
    }
    return true;
}

}  // namespace dolvanik::manifest
