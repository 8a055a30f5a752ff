#include "engine/exclusion_filter.h"

#include <fnmatch.h>
#include <locale.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// Appends the name a component without wildcards stands for, its "\" escapes resolved, to
// `out`; false when it has a wildcard or a bracket. A zero byte ends the pattern for fnmatch, so
// such a component is left to it.
bool AppendLiteral(std::string_view component, std::string& out) {
    size_t start = 0;  // of the bytes not appended yet
    for (size_t i = 0; i < component.size(); ++i) {
        const char c = component[i];
        if (c == '*' || c == '?' || c == '[' || c == '\0') return false;
        if (c != '\\') continue;
        out.append(component.substr(start, i - start));
        start = ++i;  // the byte after "\" (a valid component never ends in "\") as it is
        if (component[i] == '\0') return false;
    }
    out.append(component.substr(start));
    return true;
}

uint32_t KeyHash(std::string_view key) {
    const size_t hash = std::hash<std::string_view>{}(key);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

constexpr uint8_t kAnyKind = 1;
constexpr uint8_t kDirectoriesOnly = 2;

std::string FaultMessage(std::string_view text, int reason) {
    return res::Format<res::IDS_EXCLUDE_INVALID>(text, res::LoadString(reason));
}

// What precedes a key in the filter's keys: its hash, its size, the kinds of entry it leaves
// out and its table. Kept unaligned, as the keys around it fall.
struct KeyHeader {
    uint32_t hash;
    uint32_t size;
    uint8_t kinds;
    uint8_t table;

    static constexpr size_t kBytes = 10;

    static KeyHeader At(std::string_view keys, size_t at) {
        KeyHeader header{};
        std::memcpy(&header.hash, keys.data() + at, 4);
        std::memcpy(&header.size, keys.data() + at + 4, 4);
        header.kinds = static_cast<uint8_t>(keys[at + 8]);
        header.table = static_cast<uint8_t>(keys[at + 9]);
        return header;
    }
    static std::string_view KeyAt(std::string_view keys, size_t at, const KeyHeader& header) {
        return keys.substr(at + kBytes, header.size);
    }
    void Store(char* out) const {
        std::memcpy(out, &hash, 4);
        std::memcpy(out + 4, &size, 4);
        out[8] = static_cast<char>(kinds);
        out[9] = static_cast<char>(table);
    }
};

// The patterns of a list, given one after the other to `each` until it returns false; false
// then. `Count` and `Bytes` are at least their number and their bytes in all.
struct VectorPatterns {
    const std::vector<std::string>& patterns;
    size_t Count() const { return patterns.size(); }
    size_t Bytes() const {
        size_t bytes = 0;
        for (const std::string& pattern : patterns) bytes += pattern.size();
        return bytes;
    }
    template <typename Each>
    bool ForEach(Each each) const {
        for (const std::string& pattern : patterns) {
            if (!each(std::string_view(pattern))) return false;
        }
        return true;
    }
};

// The patterns of a file's text: one a line; blank lines and lines beginning with "#" are
// skipped, a carriage return at the end of a line is dropped.
struct LinePatterns {
    std::string_view text;
    size_t Count() const {
        return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    }
    size_t Bytes() const { return text.size(); }
    template <typename Each>
    bool ForEach(Each each) const {
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!Trimmed(line).empty() && line.front() != '#' && !each(line)) return false;
            start = end + 1;
        }
        return true;
    }
};

}  // namespace

int ExclusionFilter::Parse(std::string_view text, PatternParts& parts) {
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

void ExclusionFilter::KeyTable::NoteLength(size_t length) {
    const auto at = std::lower_bound(lengths_.begin(), lengths_.end(), length);
    if (at == lengths_.end() || *at != length) lengths_.insert(at, length);
}

void ExclusionFilter::KeyTable::Reserve(size_t more) {
    size_t capacity = std::max<size_t>(16, slots_.size());
    while ((used_ + more) * 4 > capacity * 3) capacity *= 2;
    if (capacity == slots_.size()) return;
    platform::LargeVector<Slot> old(capacity);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.at == 0) continue;
        size_t i = slot.hash & mask;
        while (slots_[i].at != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void ExclusionFilter::KeyTable::Put(platform::LargeString& keys, size_t at, uint32_t hash) {
    const KeyHeader header = KeyHeader::At(keys, at);
    const std::string_view key = KeyHeader::KeyAt(keys, at, header);
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    for (; slots_[i].at != 0; i = (i + 1) & mask) {
        if (slots_[i].hash != hash) continue;
        const size_t otherAt = slots_[i].at - 1;
        KeyHeader other = KeyHeader::At(keys, otherAt);
        if (KeyHeader::KeyAt(keys, otherAt, other) != key) continue;
        other.kinds |= header.kinds;
        other.Store(keys.data() + otherAt);
        return;
    }
    slots_[i] = {static_cast<uint32_t>(at + 1), hash};
    ++used_;
}

uint8_t ExclusionFilter::KeyTable::Kinds(std::string_view keys, std::string_view key) const {
    if (used_ == 0) return 0;
    const uint32_t hash = KeyHash(key);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask; slots_[i].at != 0; i = (i + 1) & mask) {
        if (slots_[i].hash != hash) continue;
        const size_t at = slots_[i].at - 1;
        const KeyHeader header = KeyHeader::At(keys, at);
        if (KeyHeader::KeyAt(keys, at, header) == key) return header.kinds;
    }
    return 0;
}

bool ExclusionFilter::Has(TableId table, std::string_view key, bool isDirectory) const {
    const uint8_t wanted = isDirectory ? kAnyKind | kDirectoriesOnly : kAnyKind;
    return (tables_[table].Kinds(keys_, key) & wanted) != 0;
}

std::optional<ExclusionFilter> ExclusionFilter::Make(const std::vector<std::string>& patterns,
                                                     std::string& error, Matching matching) {
    ExclusionFilter filter(matching);
    if (!filter.Add(patterns, error)) return std::nullopt;
    return filter;
}

ExclusionFilter::TableId ExclusionFilter::TableFor(const PatternParts& parts,
                                                   std::string& key) const {
    const std::vector<std::string_view>& components = parts.components;
    if (matching_ != Matching::kCompiled || components.empty() ||
        std::find(components.begin(), components.end(), kAnyDirectories) != components.end()) {
        return kTables;
    }
    // Literal components: the whole name (anchored) or its last components.
    key.clear();
    bool literal = true;
    for (const std::string_view component : components) {
        if (!key.empty()) key.push_back(kSeparator);
        if (!AppendLiteral(component, key)) {
            literal = false;
            break;
        }
    }
    if (literal) return parts.anchored ? kPaths : kSuffixes;
    // "*" and a literal ending, at any depth: "*" matches any bytes, none included. An ending
    // that is "." and a name without "." is what lies from the last "." of a name that has it.
    key.clear();
    if (!parts.anchored && components.size() == 1 && components[0].front() == '*' &&
        AppendLiteral(components[0].substr(1), key)) {
        const bool extension =
            !key.empty() && key[0] == '.' && key.find('.', 1) == std::string::npos;
        return extension ? kExtensions : kEndings;
    }
    return kTables;
}

template <typename Patterns>
bool ExclusionFilter::AddEach(const Patterns& patterns, std::string& error) {
    const size_t keptCount = count_;
    const size_t keptPatterns = eachPattern_.size();
    const size_t keptKeys = keys_.size();
    // The keys of the list, behind their headers, go after those there; the tables take them
    // once the whole list is known to be valid. Reserving at once spares the copies of growing.
    keys_.reserve(keys_.size() + patterns.Bytes() + patterns.Count() * KeyHeader::kBytes);
    size_t staged[kTables] = {};
    PatternParts parts;
    std::string key;
    const bool valid = patterns.ForEach([&](std::string_view text) {
        if (const int reason = Parse(text, parts)) {
            error = FaultMessage(text, reason);
            return false;
        }
        ++count_;
        const TableId table = TableFor(parts, key);
        if (table != kTables &&
            keys_.size() + KeyHeader::kBytes + key.size() < UINT32_MAX) {  // a slot's offset
            const KeyHeader header{KeyHash(key), static_cast<uint32_t>(key.size()),
                                   parts.directoryOnly ? kDirectoriesOnly : kAnyKind, table};
            char bytes[KeyHeader::kBytes];
            header.Store(bytes);
            keys_.append(bytes, sizeof bytes);
            keys_.append(key);
            ++staged[table];
            return true;
        }
        Pattern pattern;
        pattern.anchored = parts.anchored;
        pattern.directoryOnly = parts.directoryOnly;
        const std::vector<std::string_view>& components = parts.components;
        pattern.lastNameOnly = matching_ == Matching::kCompiled && !parts.anchored &&
                               components.size() == 1 && components[0] != kAnyDirectories;
        if (!parts.anchored) pattern.components.emplace_back(kAnyDirectories);
        pattern.components.insert(pattern.components.end(), components.begin(), components.end());
        Prepare(pattern);
        eachPattern_.push_back(std::move(pattern));
        return true;
    });
    if (!valid) {
        count_ = keptCount;
        eachPattern_.resize(keptPatterns);
        keys_.resize(keptKeys);
        return false;
    }
    for (int t = 0; t < kTables; ++t) tables_[t].Reserve(staged[t]);
    // The keys meet their slots at random: a batch of them is fetched before it is put.
    constexpr size_t kBatch = 16;
    size_t batch[kBatch];
    for (size_t at = keptKeys; at < keys_.size();) {
        size_t n = 0;
        for (; n < kBatch && at < keys_.size(); ++n) {
            const KeyHeader header = KeyHeader::At(keys_, at);
            tables_[header.table].Prefetch(header.hash);
            batch[n] = at;
            at += KeyHeader::kBytes + header.size;
        }
        for (size_t k = 0; k < n; ++k) {
            const KeyHeader header = KeyHeader::At(keys_, batch[k]);
            KeyTable& table = tables_[header.table];
            table.Put(keys_, batch[k], header.hash);
            // Suffixes are looked up by their number of components, endings by their bytes.
            const std::string_view key = KeyHeader::KeyAt(keys_, batch[k], header);
            table.NoteLength(
                header.table == kSuffixes
                    ? static_cast<size_t>(std::count(key.begin(), key.end(), kSeparator)) + 1
                    : key.size());
        }
    }
    return true;
}

bool ExclusionFilter::Add(const std::vector<std::string>& patterns, std::string& error) {
    return AddEach(VectorPatterns{patterns}, error);
}

bool ExclusionFilter::AddLines(std::string_view text, std::string& error) {
    return AddEach(LinePatterns{text}, error);
}

bool ExclusionFilter::Excludes(std::string_view relativeName, bool isDirectory) const {
    if (count_ == 0) return false;
    if (Has(kPaths, relativeName, isDirectory)) return true;
    const size_t lastSeparator = relativeName.rfind(kSeparator);
    if (!tables_[kSuffixes].Empty()) {
        // The last `components` components begin after `separator` (npos: the whole name).
        size_t separator = lastSeparator;
        size_t components = 1;
        for (const size_t wanted : tables_[kSuffixes].Lengths()) {
            while (components < wanted && separator != std::string_view::npos) {
                separator = separator == 0 ? std::string_view::npos
                                           : relativeName.rfind(kSeparator, separator - 1);
                ++components;
            }
            if (components < wanted) break;
            const std::string_view suffix = separator == std::string_view::npos
                                                ? relativeName
                                                : relativeName.substr(separator + 1);
            if (Has(kSuffixes, suffix, isDirectory)) return true;
        }
    }
    const std::string_view last = lastSeparator == std::string_view::npos
                                      ? relativeName
                                      : relativeName.substr(lastSeparator + 1);
    if (!tables_[kExtensions].Empty()) {
        const size_t dot = last.rfind('.');
        if (dot != std::string_view::npos && Has(kExtensions, last.substr(dot), isDirectory)) {
            return true;
        }
    }
    if (!tables_[kEndings].Empty()) {
        for (const size_t length : tables_[kEndings].Lengths()) {
            if (length > last.size()) break;
            if (Has(kEndings, last.substr(last.size() - length), isDirectory)) return true;
        }
    }
    return !eachPattern_.empty() && MatchesEachPattern(relativeName, isDirectory);
}

void ExclusionFilter::Prepare(Pattern& pattern) const {
    if (matching_ != Matching::kCompiled) return;
    if (pattern.lastNameOnly) {
        // The literal bytes before the first wildcard or bracket begin the name; a run of them
        // between two wildcards lies in it somewhere. A bracket ends what is known: where its
        // set closes is fnmatch's to decide.
        const std::string& text = pattern.components.back();
        if (text.find('\0') != std::string::npos) return;
        std::string run;
        bool first = true;
        for (size_t i = 0; i <= text.size(); ++i) {
            const char c = i < text.size() ? text[i] : '*';
            if (c == '*' || c == '?' || c == '[') {
                if (first) {
                    pattern.prefix = run;
                } else if (run.size() > pattern.inner.size()) {
                    pattern.inner = run;
                }
                first = false;
                run.clear();
                if (c == '[') break;
            } else {
                run.push_back(c == '\\' ? text[++i] : c);
            }
        }
        // A last byte that is no wildcard, does not close a bracket and has no "\" before it
        // is matched as it is. (After a "\" it might be escaped or not; that is left open.)
        const char last = text.back();
        if (last != '*' && last != '?' && last != ']' &&
            (text.size() < 2 || text[text.size() - 2] != '\\')) {
            pattern.lastByte = last;
        }
        return;
    }
    for (const std::string& component : pattern.components) {
        std::string name;
        if (component != kAnyDirectories && AppendLiteral(component, name)) {
            pattern.component = std::move(name);
            return;
        }
    }
}

bool ExclusionFilter::MatchesEachPattern(std::string_view relativeName, bool isDirectory) const {
    const size_t lastSeparator = relativeName.rfind(kSeparator);
    const std::string_view lastName = lastSeparator == std::string_view::npos
                                          ? relativeName
                                          : relativeName.substr(lastSeparator + 1);
    // The components, each ended by a zero byte as fnmatch wants them; made when first needed.
    std::string buffer;
    std::vector<const char*> names;
    auto takeApart = [&] {
        if (!names.empty()) return;
        buffer = relativeName;
        names.push_back(buffer.c_str());
        for (char& c : buffer) {
            if (c != kSeparator) continue;
            c = '\0';
            names.push_back(&c + 1);
        }
    };
    std::optional<ByteLocaleScope> byteLocale;
    std::vector<char> from;  // from[p * (n + 1) + k]: components p.. match names k..
    for (const Pattern& pattern : eachPattern_) {
        if (pattern.directoryOnly && !isDirectory) continue;
        const std::vector<std::string>& parts = pattern.components;
        if (pattern.lastNameOnly) {
            if ((pattern.lastByte != 0 &&
                 (lastName.empty() || lastName.back() != pattern.lastByte)) ||
                !lastName.starts_with(pattern.prefix) ||
                lastName.find(pattern.inner) == std::string_view::npos) {
                continue;
            }
            takeApart();
            if (!byteLocale) byteLocale.emplace();
            if (::fnmatch(parts.back().c_str(), names.back(), 0) == 0) return true;
            continue;
        }
        if (!pattern.component.empty()) {
            bool found = false;
            for (size_t start = 0; !found;) {
                const size_t end = relativeName.find(kSeparator, start);
                found = relativeName.substr(start, end - start) == pattern.component;
                if (end == std::string_view::npos) break;
                start = end + 1;
            }
            if (!found) continue;
        }
        takeApart();
        if (!byteLocale) byteLocale.emplace();
        const size_t n = names.size();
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
                    at(p, k) =
                        k < n && at(p + 1, k + 1) && ::fnmatch(parts[p].c_str(), names[k], 0) == 0;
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
    LinePatterns{text}.ForEach([&](std::string_view line) {
        patterns.emplace_back(line);
        return true;
    });
    return patterns;
}

}  // namespace dolvanik
