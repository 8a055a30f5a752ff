#include "platform/profile_text.h"

#include <cstring>

#include "platform/ascii_case.h"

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

// `out` = `text` upper-cased (ASCII letters only), reusing the string's memory.
void FoldInto(std::string_view text, std::string& out) {
    out.assign(text);
    for (char& c : out) c = AsciiUpper(c);
}

std::string FoldCase(std::string_view text) {
    std::string result;
    FoldInto(text, result);
    return result;
}

bool EqualsFolded(std::string_view text, std::string_view folded) {
    if (text.size() != folded.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (AsciiUpper(text[i]) != folded[i]) return false;
    }
    return true;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Calls `visit(start, line)` for each line of `text`: `start` is where the line begins, `line`
// the line without its line feed and without a carriage return before it.
template <class Visit>
void ForEachLine(std::string_view text, Visit visit) {
    size_t start = 0;
    while (start < text.size()) {
        const void* lf = std::memchr(text.data() + start, '\n', text.size() - start);
        const size_t end = lf != nullptr ? static_cast<const char*>(lf) - text.data() : text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        visit(start, line);
        start = end + 1;
    }
}

// What a line is: a section header (with the section's name), a key line (with the key), or
// anything else (blank, a comment, junk).
struct LineInfo {
    bool blank = false;
    bool header = false;
    bool hasKey = false;
    std::string_view name;
};

LineInfo Classify(std::string_view line) {
    LineInfo info;
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty()) {
        info.blank = true;
    } else if (trimmed.front() == '[') {
        const size_t close = trimmed.find(']');
        info.header = true;
        info.name = Trim(trimmed.substr(
            1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    } else if (trimmed.front() != ';') {
        const size_t equals = trimmed.find('=');
        if (equals != std::string_view::npos) {
            info.hasKey = true;
            info.name = Trim(trimmed.substr(0, equals));
        }
    }
    return info;
}

// Whether the line is a section header, looked at cheaply (most lines of a large profile belong
// to sections nobody asked for).
bool IsHeader(std::string_view line) {
    for (char c : line) {
        if (!IsBlank(c)) return c == '[';
    }
    return false;
}

// A UTF-8 byte order mark, which some editors put at the start of a file: it belongs to no line,
// and a text that has it keeps it.
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

size_t ByteOrderMarkLength(std::string_view text) {
    return text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
}

std::string_view LineAt(std::string_view text, size_t start) {
    std::string_view line = text.substr(start);
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

std::string ProfileKey(std::string_view section, std::string_view key) {
    std::string result = FoldCase(section);
    result.push_back('\0');
    result += FoldCase(key);
    return result;
}

std::string ProfileLine(std::string_view key, std::string_view value) {
    const bool needsQuotes =
        !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                           (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
    std::string line;
    line.reserve(key.size() + value.size() + 3);
    line.append(key).append("=");
    if (needsQuotes) line.append("\"");
    line.append(value);
    if (needsQuotes) line.append("\"");
    return line;
}

std::string_view ProfileLineValue(std::string_view line) {
    return Unquote(Trim(line.substr(line.find('=') + 1)));
}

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

std::string ApplyProfileWrites(std::string_view text, const std::vector<ProfileWrite>& writes) {
    const std::string_view mark = text.substr(0, ByteOrderMarkLength(text));
    text.remove_prefix(mark.size());
    // The writes once per key: the place of the first, the line of the last.
    std::vector<const ProfileWrite*> order;
    std::vector<const std::string*> lines;
    std::unordered_map<std::string, size_t> byKey;
    for (const ProfileWrite& write : writes) {
        auto [it, added] = byKey.try_emplace(ProfileKey(write.section, write.key), order.size());
        if (added) {
            order.push_back(&write);
            lines.push_back(&write.line);
        } else {
            lines[it->second] = &write.line;
        }
    }

    // One pass over the text finds, for the sections written, where their first block ends and
    // where the keys written stand already.
    struct Section {
        bool seen = false;
        size_t insertAfter = 0;  // start of the line after which new keys go
        std::vector<size_t> newKeys;
    };
    std::unordered_map<std::string, Section> sections;
    for (const ProfileWrite* write : order) sections.try_emplace(FoldCase(write->section));
    std::unordered_map<size_t, size_t> replaceAt;  // line start -> write
    std::vector<bool> found(order.size(), false);
    {
        Section* current = nullptr;
        std::string currentName;  // upper-cased
        if (auto it = sections.find(std::string()); it != sections.end()) current = &it->second;
        bool firstBlock = false;  // lines before any header belong to no block
        std::string key;
        ForEachLine(text, [&](size_t start, std::string_view line) {
            if (current == nullptr && !IsHeader(line)) return;
            const LineInfo info = Classify(line);
            if (info.header) {
                FoldInto(info.name, currentName);
                auto it = sections.find(currentName);
                current = it != sections.end() ? &it->second : nullptr;
                firstBlock = current != nullptr && !current->seen;
                if (firstBlock) {
                    current->seen = true;
                    current->insertAfter = start;
                }
                return;
            }
            if (info.blank) return;
            if (firstBlock) current->insertAfter = start;
            if (!info.hasKey) return;
            FoldInto(info.name, key);
            auto it = byKey.find(currentName + '\0' + key);
            if (it != byKey.end() && !found[it->second]) {
                found[it->second] = true;
                replaceAt.emplace(start, it->second);
            }
        });
    }

    std::unordered_map<size_t, std::vector<size_t>> insertAfter;  // line start -> writes
    std::vector<std::string> newSections;                         // upper-cased, in order
    for (size_t i = 0; i < order.size(); ++i) {
        if (found[i]) continue;
        std::string name = FoldCase(order[i]->section);
        Section& section = sections.at(name);
        if (section.seen) {
            insertAfter[section.insertAfter].push_back(i);
        } else {
            if (section.newKeys.empty()) newSections.push_back(std::move(name));
            section.newKeys.push_back(i);
        }
    }

    std::string result;
    result.reserve(mark.size() + text.size() + text.size() / 8 + 64);
    result.append(mark);
    ForEachLine(text, [&](size_t start, std::string_view line) {
        if (!replaceAt.empty()) {
            if (auto it = replaceAt.find(start); it != replaceAt.end()) line = *lines[it->second];
        }
        result.append(line).push_back('\n');
        if (!insertAfter.empty()) {
            if (auto it = insertAfter.find(start); it != insertAfter.end()) {
                for (size_t i : it->second) result.append(*lines[i]).push_back('\n');
            }
        }
    });
    for (const std::string& name : newSections) {
        const Section& section = sections.at(name);
        result.append("[").append(order[section.newKeys.front()]->section).append("]\n");
        for (size_t i : section.newKeys) result.append(*lines[i]).push_back('\n');
    }
    return result;
}

void ProfileText::Assign(std::string text) {
    text_ = std::move(text);
    sections_.clear();
}

std::optional<std::string_view> ProfileText::FindLine(std::string_view section,
                                                      std::string_view key) {
    std::string folded = FoldCase(section);
    auto it = sections_.find(folded);
    if (it == sections_.end()) {
        std::unordered_map<std::string, size_t> keys;
        bool inside = folded.empty();  // lines before any header belong to the nameless section
        const size_t mark = ByteOrderMarkLength(text_);
        ForEachLine(std::string_view(text_).substr(mark), [&](size_t start, std::string_view line) {
            if (!inside && !IsHeader(line)) return;
            const LineInfo info = Classify(line);
            if (info.header) {
                inside = EqualsFolded(info.name, folded);
            } else if (info.hasKey) {
                keys.try_emplace(FoldCase(info.name), mark + start);
            }
        });
        it = sections_.emplace(std::move(folded), std::move(keys)).first;
    }
    auto line = it->second.find(FoldCase(key));
    if (line == it->second.end()) return std::nullopt;
    return LineAt(text_, line->second);
}

}  // namespace dolvanik::platform
