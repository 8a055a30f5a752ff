#include "engine/exclusion_filter.h"

#include <fnmatch.h>
#include <locale.h>

#include <algorithm>

#include "platform/path.h"
#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik {
namespace {

constexpr char kSeparator = platform::kPathSeparator;
const std::string kAnyDirectories = "**";

// fnmatch(3) matches within one name ("*", "?", brackets, "\" escapes), but it knows no "**"
// across directories, so the pattern is cut into components here and "**" is matched by hand.
// In a UTF-8 locale fnmatch works on characters and a name that is not valid UTF-8 never
// matches; under the "C" locale it compares bytes, which is what the filter promises. The
// locale is switched for the calling thread only (the tree reader calls from its own thread).
locale_t ByteLocale() {
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

class ByteLocaleScope {
  public:
    ByteLocaleScope() : previous_(::uselocale(ByteLocale())) {}
    ~ByteLocaleScope() { ::uselocale(previous_); }
    ByteLocaleScope(const ByteLocaleScope&) = delete;
    ByteLocaleScope& operator=(const ByteLocaleScope&) = delete;

  private:
    locale_t previous_;
};

// Why `component` is not a valid name pattern, or 0 when it is: the id of the reason's text.
int ComponentFault(std::string_view component) {
    const size_t n = component.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = component[i];
        if (c == '\\') {
            if (i + 1 >= n) return res::IDS_EXCLUDE_TRAILING_BACKSLASH;
            ++i;
        } else if (c == '[') {
            // The bracket's set ends at the first "]" that is not its first member; a class such
            // as "[:digit:]" inside it is skipped whole.
            size_t j = i + 1;
            if (j < n && (component[j] == '!' || component[j] == '^')) ++j;
            if (j < n && component[j] == ']') ++j;
            while (j < n && component[j] != ']') {
                if (component[j] == '[' && j + 1 < n && component[j + 1] == ':') {
                    const size_t end = component.find(":]", j + 2);
                    j = end == std::string_view::npos ? j + 1 : end + 2;
                } else if (component[j] == '\\') {
                    j += 2;
                } else {
                    ++j;
                }
            }
            if (j >= n) return res::IDS_EXCLUDE_UNCLOSED_BRACKET;
            i = j;
        }
    }
    return 0;
}

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A pattern taken apart: its components without the "**" that an unanchored pattern begins
// with implicitly, and with "**/**" made one "**".
struct PatternParts {
    bool anchored = false;
    bool directoryOnly = false;
    std::vector<std::string_view> components;
};

// Takes `text` apart into `parts`; the id of the text saying why it is not a valid pattern, or
// 0 when it is.
int ParsePattern(std::string_view text, PatternParts& parts) {
    parts.anchored = false;
    parts.directoryOnly = false;
    parts.components.clear();
    if (text.empty()) return res::IDS_EXCLUDE_EMPTY;
    // A .gitignore reads a leading "!" as an exception to the patterns before it; taking it as a
    // name here would silently compare what the user meant to leave out.
    if (text[0] == '!') return res::IDS_EXCLUDE_NEGATION;
    std::string_view rest = text;
    if (rest.front() == kSeparator) {
        parts.anchored = true;
        rest.remove_prefix(1);
    }
    if (!rest.empty() && rest.back() == kSeparator) {
        parts.directoryOnly = true;
        rest.remove_suffix(1);
    }
    if (rest.empty()) return res::IDS_EXCLUDE_EMPTY_NAME;
    // Unanchored, the pattern may begin at any directory: as if it began with "**/".
    bool afterAnyDirectories = !parts.anchored;
    for (size_t start = 0;;) {
        const size_t end = rest.find(kSeparator, start);
        const std::string_view component = rest.substr(start, end - start);
        if (component.empty()) return res::IDS_EXCLUDE_EMPTY_NAME;
        if (const int reason = ComponentFault(component)) return reason;
        const bool anyDirectories = component == kAnyDirectories;
        if (!anyDirectories || !afterAnyDirectories) parts.components.push_back(component);
        afterAnyDirectories = anyDirectories;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return 0;
}

// The name a component without wildcards stands for, its "\" escapes resolved; nothing when it
// has a wildcard or a bracket. A zero byte ends the pattern for fnmatch, so such a component is
// left to it.
std::optional<std::string> LiteralName(std::string_view component) {
    std::string name;
    name.reserve(component.size());
    for (size_t i = 0; i < component.size(); ++i) {
        char c = component[i];
        if (c == '*' || c == '?' || c == '[' || c == '\0') return std::nullopt;
        if (c == '\\') {
            c = component[++i];  // a valid component never ends in "\"
            if (c == '\0') return std::nullopt;
        }
        name.push_back(c);
    }
    return name;
}

constexpr uint8_t kAnyKind = 1;
constexpr uint8_t kDirectoriesOnly = 2;

std::string FaultMessage(const std::string& text, int reason) {
    return DOLVANIK_FORMAT_ID(res::IDS_EXCLUDE_INVALID, text.c_str(),
                              res::LoadString(reason).c_str());
}

}  // namespace

void ExclusionFilter::Table::Insert(std::string key, size_t length, bool directoryOnly) {
    keys[std::move(key)] |= directoryOnly ? kDirectoriesOnly : kAnyKind;
    const auto at = std::lower_bound(lengths.begin(), lengths.end(), length);
    if (at == lengths.end() || *at != length) lengths.insert(at, length);
}

bool ExclusionFilter::Table::Has(std::string_view key, bool isDirectory) const {
    const auto found = keys.find(key);
    return found != keys.end() &&
           (found->second & (isDirectory ? kAnyKind | kDirectoriesOnly : kAnyKind)) != 0;
}

std::optional<ExclusionFilter> ExclusionFilter::Make(const std::vector<std::string>& patterns,
                                                     std::string& error, Matching matching) {
    ExclusionFilter filter(matching);
    if (!filter.Add(patterns, error)) return std::nullopt;
    return filter;
}

bool ExclusionFilter::Check(const std::vector<std::string>& patterns, std::string& error) {
    PatternParts parts;
    for (const std::string& text : patterns) {
        if (const int reason = ParsePattern(text, parts)) {
            error = FaultMessage(text, reason);
            return false;
        }
    }
    return true;
}

bool ExclusionFilter::Add(const std::vector<std::string>& patterns, std::string& error) {
    PatternParts parts;
    for (const std::string& text : patterns) {
        if (const int reason = ParsePattern(text, parts)) {
            error = FaultMessage(text, reason);
            return false;
        }
        ++count_;
        const std::vector<std::string_view>& components = parts.components;
        if (matching_ == Matching::kCompiled && !components.empty() &&
            std::find(components.begin(), components.end(), kAnyDirectories) == components.end()) {
            // Literal components: the whole name (anchored) or its last components.
            std::string path;
            bool literal = true;
            for (const std::string_view component : components) {
                const std::optional<std::string> name = LiteralName(component);
                if (!name) {
                    literal = false;
                    break;
                }
                if (!path.empty()) path.push_back(kSeparator);
                path += *name;
            }
            if (literal) {
                (parts.anchored ? paths_ : suffixes_)
                    .Insert(std::move(path), components.size(), parts.directoryOnly);
                continue;
            }
            // "*" and a literal ending, at any depth: "*" matches any bytes, none included.
            if (!parts.anchored && components.size() == 1 && components[0].front() == '*') {
                if (std::optional<std::string> ending = LiteralName(components[0].substr(1))) {
                    const size_t length = ending->size();
                    endings_.Insert(std::move(*ending), length, parts.directoryOnly);
                    continue;
                }
            }
        }
        Pattern pattern;
        pattern.anchored = parts.anchored;
        pattern.directoryOnly = parts.directoryOnly;
        if (!parts.anchored) pattern.components.push_back(kAnyDirectories);
        pattern.components.insert(pattern.components.end(), components.begin(), components.end());
        eachPattern_.push_back(std::move(pattern));
    }
    return true;
}

bool ExclusionFilter::Excludes(std::string_view relativeName, bool isDirectory) const {
    if (count_ == 0) return false;
    if (!paths_.keys.empty() && paths_.Has(relativeName, isDirectory)) return true;
    const size_t lastSeparator = relativeName.rfind(kSeparator);
    if (!suffixes_.keys.empty()) {
        // The last `components` components begin after `separator` (npos: the whole name).
        size_t separator = lastSeparator;
        size_t components = 1;
        for (const size_t wanted : suffixes_.lengths) {
            while (components < wanted && separator != std::string_view::npos) {
                separator = separator == 0 ? std::string_view::npos
                                           : relativeName.rfind(kSeparator, separator - 1);
                ++components;
            }
            if (components < wanted) break;
            const std::string_view suffix = separator == std::string_view::npos
                                                ? relativeName
                                                : relativeName.substr(separator + 1);
            if (suffixes_.Has(suffix, isDirectory)) return true;
        }
    }
    if (!endings_.keys.empty()) {
        const std::string_view last = lastSeparator == std::string_view::npos
                                          ? relativeName
                                          : relativeName.substr(lastSeparator + 1);
        for (const size_t length : endings_.lengths) {
            if (length > last.size()) break;
            if (endings_.Has(last.substr(last.size() - length), isDirectory)) return true;
        }
    }
    return !eachPattern_.empty() && MatchesEachPattern(relativeName, isDirectory);
}

bool ExclusionFilter::MatchesEachPattern(std::string_view relativeName, bool isDirectory) const {
    std::vector<std::string> names;
    for (size_t start = 0;;) {
        const size_t end = relativeName.find(kSeparator, start);
        names.emplace_back(relativeName.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const size_t n = names.size();
    ByteLocaleScope byteLocale;
    std::vector<char> from;  // from[p * (n + 1) + k]: components p.. match names k..
    for (const Pattern& pattern : eachPattern_) {
        if (pattern.directoryOnly && !isDirectory) continue;
        const std::vector<std::string>& parts = pattern.components;
        const size_t m = parts.size();
        from.assign((m + 1) * (n + 1), 0);
        auto at = [&](size_t p, size_t k) -> char& { return from[p * (n + 1) + k]; };
        at(m, n) = 1;
        for (size_t p = m; p-- > 0;) {
            for (size_t k = n + 1; k-- > 0;) {
                if (parts[p] == kAnyDirectories) {
                    // Any number of names; at the end of a pattern ("dir/**") at least one, so
                    // that it means what lies inside the directory.
                    const bool last = p + 1 == m;
                    at(p, k) =
                        (!last && at(p + 1, k)) || (k < n && (at(p + 1, k + 1) || at(p, k + 1)));
                } else {
                    at(p, k) = k < n && at(p + 1, k + 1) &&
                               ::fnmatch(parts[p].c_str(), names[k].c_str(), 0) == 0;
                }
            }
        }
        if (at(0, 0)) return true;
    }
    return false;
}

bool DropExcluded(const ExclusionFilter& exclusions, const std::string& relativeDir,
                  std::vector<platform::DirEntryInfo>& listing, const std::function<bool()>& stop) {
    // A thousand lookups or patterns tried between two questions, however the patterns are made
    // up: the question is rare next to the matching, and the answer never long in coming.
    constexpr size_t kWorkBetweenPolls = 1024;
    const size_t cost = exclusions.CostPerName();
    size_t work = 0;
    std::string name = relativeDir.empty() ? std::string() : relativeDir + kSeparator;
    const size_t dirLength = name.size();
    size_t kept = 0;
    for (size_t i = 0; i < listing.size(); ++i) {
        work += cost;
        if (work >= kWorkBetweenPolls) {
            work = 0;
            if (stop && stop()) {
                listing.erase(listing.begin() + static_cast<ptrdiff_t>(kept), listing.end());
                return false;
            }
        }
        name.resize(dirLength);
        name += listing[i].name;
        if (exclusions.Excludes(name, (listing[i].attributes & platform::kAttrDirectory) != 0)) {
            continue;
        }
        if (kept != i) listing[kept] = std::move(listing[i]);
        ++kept;
    }
    listing.erase(listing.begin() + static_cast<ptrdiff_t>(kept), listing.end());
    return true;
}

std::vector<std::string> SplitPatternList(std::string_view list) {
    std::vector<std::string> patterns;
    for (size_t start = 0;;) {
        const size_t end = list.find(';', start);
        const std::string_view piece = Trimmed(list.substr(start, end - start));
        if (!piece.empty()) patterns.emplace_back(piece);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return patterns;
}

std::vector<std::string> PatternLines(std::string_view text) {
    std::vector<std::string> patterns;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!Trimmed(line).empty() && line.front() != '#') patterns.emplace_back(line);
        start = end + 1;
    }
    return patterns;
}

}  // namespace dolvanik
