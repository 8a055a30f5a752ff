#include "platform/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace dolvanik::platform {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string FoldCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

std::string IndexKey(std::string_view section, std::string_view key) {
    std::string result = FoldCase(section);
    result.push_back('\0');
    result += FoldCase(key);
    return result;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Creates the directory and its missing parents; failures show later, when the file is written.
void MakeParentDirectories(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
}

// Reads the whole profile when it is a regular file. Anything else (a fifo, a device, a link
// to one, a directory) reads as missing: it is never even opened when the name shows it, and
// the open does not wait, so that a fifo without a writer or an endless device cannot hold the
// program. False when there is no regular file to read.
bool ReadRegularFile(const std::string& path, std::string* content, struct stat* st) {
    if (::stat(path.c_str(), st) != 0 || !S_ISREG(st->st_mode)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    bool ok = ::fstat(fd, st) == 0 && S_ISREG(st->st_mode);  // still the file that was seen
    content->clear();
    if (ok) content->resize(static_cast<size_t>(st->st_size));
    size_t used = 0;
    while (ok) {
        if (used == content->size()) content->resize(used + 65536);  // the file grew
        const ssize_t n = ::read(fd, content->data() + used, content->size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    content->resize(ok ? used : 0);
    return ok;
}

// True when there is something at `path` that is not a regular file (following links): the
// profile is then never written over.
bool IsOtherThanRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace

int32_t ParseProfileInt(std::string_view text) {
    text = Trim(text);
    text = Unquote(text);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;  // unsigned, so that a long number wraps instead of overflowing
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

std::string DefaultProfilePath(std::string_view programBaseName) {
    std::string dir;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        dir = xdg;
    } else {
        const char* home = std::getenv("HOME");
        dir = std::string(home != nullptr ? home : "") + "/.config";
    }
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    return dir + std::string(programBaseName) + ".INI";
}

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

void ProfileFile::LoadIfChanged() {
    if (batchDepth_ > 0 && loaded_) return;  // the batch's own writes are the newest state
    struct stat st;
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (!loaded_ || loadedSize_ != -1) Clear();
        loaded_ = true;
        loadedSize_ = -1;
        return;
    }
    if (loaded_ && st.st_size == loadedSize_ && st.st_ino == loadedInode_ &&
        st.st_mtim.tv_sec == loadedTime_.tv_sec && st.st_mtim.tv_nsec == loadedTime_.tv_nsec) {
        return;
    }
    std::string content;
    ReadRegularFile(path_, &content, &st);
    Parse(content);
    loaded_ = true;
    loadedSize_ = st.st_size;
    loadedInode_ = st.st_ino;
    loadedTime_ = st.st_mtim;
}

void ProfileFile::Clear() {
    lines_.clear();
    keyIndex_.clear();
    sectionEnd_.clear();
}

void ProfileFile::Parse(std::string_view content) {
    Clear();
    std::string section;
    bool firstBlock = false;  // the lines belong to the first block of their section
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        std::string_view raw = content.substr(start, end - start);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        start = end + 1;

        const auto line = lines_.emplace(lines_.end(), raw);
        std::string_view trimmed = Trim(raw);
        if (!trimmed.empty() && trimmed.front() == '[') {
            size_t close = trimmed.find(']');
            std::string_view name = trimmed.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1);
            section = FoldCase(Trim(name));
            firstBlock = sectionEnd_.try_emplace(section, line).second;
            continue;
        }
        if (trimmed.empty()) continue;
        if (firstBlock) sectionEnd_[section] = line;
        if (trimmed.front() == ';') continue;
        size_t equals = trimmed.find('=');
        if (equals != std::string_view::npos) {
            // The first line with a key wins.
            keyIndex_.try_emplace(section + '\0' + FoldCase(Trim(trimmed.substr(0, equals))), line);
        }
    }
}

const std::string* ProfileFile::Find(std::string_view section, std::string_view key) {
    auto it = keyIndex_.find(IndexKey(section, key));
    return it == keyIndex_.end() ? nullptr : &*it->second;
}

std::string ProfileFile::GetString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) {
    LoadIfChanged();
    const std::string* line = Find(section, key);
    if (line == nullptr) return std::string(defaultValue);
    std::string_view text = *line;
    std::string_view value = Trim(text.substr(text.find('=') + 1));
    return std::string(Unquote(value));
}

int32_t ProfileFile::GetInt(std::string_view section, std::string_view key, int32_t defaultValue) {
    LoadIfChanged();
    const std::string* line = Find(section, key);
    if (line == nullptr) return defaultValue;
    std::string_view text = *line;
    return ParseProfileInt(text.substr(text.find('=') + 1));
}

bool ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    if (value.find_first_of("\r\n") != std::string_view::npos ||
        key.find_first_of("\r\n=") != std::string_view::npos ||
        section.find_first_of("\r\n]") != std::string_view::npos) {
        return false;
    }
    LoadIfChanged();
    std::string written(value);
    bool needsQuotes =
        !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                           (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
    if (needsQuotes) written = '"' + written + '"';
    std::string text = std::string(key) + "=" + written;

    std::string indexKey = IndexKey(section, key);
    auto existing = keyIndex_.find(indexKey);
    if (existing != keyIndex_.end()) {
        *existing->second = text;
    } else {
        // After the last line of the section's first block, before any blank lines; a new
        // section at the end of the file.
        const std::string folded = FoldCase(section);
        auto end = sectionEnd_.find(folded);
        if (end == sectionEnd_.end()) {
            std::string header;
            header.reserve(section.size() + 2);
            header.append("[").append(section).append("]");
            end = sectionEnd_.emplace(folded, lines_.insert(lines_.end(), std::move(header))).first;
        }
        end->second = lines_.insert(std::next(end->second), std::move(text));
        keyIndex_.emplace(std::move(indexKey), end->second);
    }
    if (batchDepth_ > 0) {
        batchDirty_ = true;
        return true;
    }
    return Store();
}

bool ProfileFile::WriteInt(std::string_view section, std::string_view key, int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

void ProfileFile::BeginBatch() {
    if (batchDepth_++ == 0) {
        LoadIfChanged();
        batchDirty_ = false;
    }
}

bool ProfileFile::EndBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return true;
    if (!batchDirty_) return true;
    batchDirty_ = false;
    return Store();
}

bool ProfileFile::Store() {
    std::string content;
    for (const std::string& line : lines_) {
        content += line;
        content += '\n';
    }
    if (IsOtherThanRegularFile(path_)) return false;
    MakeParentDirectories(path_);
    std::string temp = path_ + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = true;
    size_t written = 0;
    while (ok && written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            written += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ::chmod(temp.c_str(), 0600);
    if (!ok || ::rename(temp.c_str(), path_.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    struct stat st;
    if (::stat(path_.c_str(), &st) == 0) {
        loadedSize_ = st.st_size;
        loadedInode_ = st.st_ino;
        loadedTime_ = st.st_mtim;
    }
    return true;
}

}  // namespace dolvanik::platform
