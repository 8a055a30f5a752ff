#include "engine/exclusion_filter.h"

#include <fnmatch.h>
#include <locale.h>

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
int ComponentFault(const std::string& component) {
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
                    j = end == std::string::npos ? j + 1 : end + 2;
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

}  // namespace

std::optional<ExclusionFilter> ExclusionFilter::Make(const std::vector<std::string>& patterns,
                                                     std::string& error) {
    ExclusionFilter filter;
    for (const std::string& text : patterns) {
        auto fault = [&](int reason) {
            error = DOLVANIK_FORMAT_ID(res::IDS_EXCLUDE_INVALID, text.c_str(),
                                       res::LoadString(reason).c_str());
            return std::nullopt;
        };
        if (text.empty()) return fault(res::IDS_EXCLUDE_EMPTY);
        // A .gitignore reads a leading "!" as an exception to the patterns before it; taking it
        // as a name here would silently compare what the user meant to leave out.
        if (text[0] == '!') return fault(res::IDS_EXCLUDE_NEGATION);
        Pattern pattern;
        std::string_view rest = text;
        if (rest.front() == kSeparator) {
            pattern.anchored = true;
            rest.remove_prefix(1);
        }
        if (!rest.empty() && rest.back() == kSeparator) {
            pattern.directoryOnly = true;
            rest.remove_suffix(1);
        }
        if (rest.empty()) return fault(res::IDS_EXCLUDE_EMPTY_NAME);
        // Unanchored, the pattern may begin at any directory: as if it began with "**/".
        if (!pattern.anchored) pattern.components.push_back(kAnyDirectories);
        size_t start = 0;
        for (;;) {
            const size_t end = rest.find(kSeparator, start);
            std::string component(rest.substr(start, end - start));
            if (component.empty()) return fault(res::IDS_EXCLUDE_EMPTY_NAME);
            if (const int reason = ComponentFault(component)) return fault(reason);
            // "**/**" is the same as "**".
            if (component != kAnyDirectories || pattern.components.empty() ||
                pattern.components.back() != kAnyDirectories) {
                pattern.components.push_back(std::move(component));
            }
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        filter.patterns_.push_back(std::move(pattern));
    }
    return filter;
}

bool ExclusionFilter::Excludes(std::string_view relativeName, bool isDirectory) const {
    if (patterns_.empty()) return false;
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
    for (const Pattern& pattern : patterns_) {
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
