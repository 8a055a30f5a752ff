// Checksum lists as sha256sum, sha512sum, sha1sum and md5sum write them:
//   HASH  name            (" *name" for a file read in binary mode)
//   SHA256 (name) = HASH  (--tag; "SHA512", "SHA1", "MD5")
// A name holding a line feed, a carriage return or a backslash is written with a "\" before the
// line and those as "\n", "\r", "\\". The kind of a digest is its tag, or else its length.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "manifest/manifest_content.h"
#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik::manifest {
namespace {

bool Unescape(std::string_view text, std::string& name) {
    name.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            name += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\':
                name += '\\';
                break;
            case 'n':
                name += '\n';
                break;
            case 'r':
                name += '\r';
                break;
            default:
                return false;
        }
    }
    return true;
}

platform::DigestKind KindOfTag(std::string_view tag) {
    if (tag == "SHA256") return platform::DigestKind::kSha256;
    if (tag == "SHA512") return platform::DigestKind::kSha512;
    if (tag == "SHA1") return platform::DigestKind::kSha1;
    if (tag == "MD5") return platform::DigestKind::kMd5;
    return platform::DigestKind::kNone;
}

// "./name" as find writes it names the same file.
std::string_view WithoutDotSlash(std::string_view name) {
    while (name.size() > 2 && name.substr(0, 2) == "./") name.remove_prefix(2);
    return name;
}

}  // namespace

// One line of a checksum list (without its line feed) into `entry`; false with the reason.
bool ParseChecksumLine(std::string_view line, ManifestEntry& entry, std::string& error) {
    const bool escaped = !line.empty() && line.front() == '\\';
    if (escaped) line.remove_prefix(1);
    std::string_view hex;
    std::string_view name;
    platform::DigestKind kind = platform::DigestKind::kNone;
    const size_t open = line.find(" (");
    const size_t close = line.rfind(") = ");
    if (open != std::string_view::npos && close != std::string_view::npos && close > open &&
        KindOfTag(line.substr(0, open)) != platform::DigestKind::kNone) {
        kind = KindOfTag(line.substr(0, open));
        name = line.substr(open + 2, close - open - 2);
        hex = line.substr(close + 4);
    } else {
        const size_t space = line.find(' ');
        if (space == std::string_view::npos || space + 2 > line.size() ||
            (line[space + 1] != ' ' && line[space + 1] != '*')) {
            error = res::LoadString(res::IDS_MANIFEST_NOT_A_LINE);
            return false;
        }
        hex = line.substr(0, space);
        name = line.substr(space + 2);
        kind = platform::DigestKindOfHexLength(hex.size());
    }
    entry.digest = platform::AnyDigest::FromHex(kind, hex);
    if (entry.digest.kind == platform::DigestKind::kNone) {
        error = res::LoadString(res::IDS_MANIFEST_BAD_DIGEST);
        return false;
    }
    std::string unescaped;
    if (escaped) {
        if (!Unescape(name, unescaped)) {
            error = res::LoadString(res::IDS_MANIFEST_NOT_A_LINE);
            return false;
        }
        name = unescaped;
    }
    name = WithoutDotSlash(name);
    if (name.empty()) {
        error = res::LoadString(res::IDS_MANIFEST_NOT_A_LINE);
        return false;
    }
    entry.name.assign(name);
    entry.attributes = AttributesOf(name, -1, false, true);
    entry.size = kSizeUnknown;
    entry.time = platform::kNoTime;
    return true;
}

bool ReadChecksums(int fd, const std::string& path, ManifestContent& content, std::string& error) {
    std::vector<char> buffer(1 << 16);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& reason) {
        error = res::Format<res::IDS_MANIFEST_BAD_LINE>(path, lineNumber, reason);
        return false;
    };
    // Each line is taken when its line feed is read; the last may have none.
    auto take = [&]() {
        ++lineNumber;
        if (line.empty()) return true;  // a blank line, as an editor may leave at the end
        ManifestEntry entry;
        std::string reason;
        if (!ParseChecksumLine(line, entry, reason) || !content.Add(std::move(entry), reason)) {
            return fail(reason);
        }
        line.clear();
        return true;
    };
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            error = res::Format<res::IDS_MANIFEST_UNREADABLE>(path, std::strerror(errno));
            return false;
        }
        if (got == 0) {
            // sha256sum ends every line: a last one without its line feed was cut short, and
            // its name may be too.
            if (!line.empty()) {
                ++lineNumber;
                return fail(res::LoadString(res::IDS_MANIFEST_CUT));
            }
            break;
        }
        std::string_view block(buffer.data(), static_cast<size_t>(got));
        while (!block.empty()) {
            const size_t feed = block.find('\n');
            const std::string_view piece = block.substr(0, feed);
            // A line beyond the bound ends the reading: no more of it is read or kept.
            if (line.size() + piece.size() > kLongestLine) {
                ++lineNumber;
                return fail(
                    res::Format<res::IDS_MANIFEST_LINE_TOO_LONG>(static_cast<int>(kLongestLine)));
            }
            line.append(piece);
            if (feed == std::string_view::npos) break;
            block.remove_prefix(feed + 1);
            if (!take()) return false;
        }
    }
    return true;
}

}  // namespace dolvanik::manifest
