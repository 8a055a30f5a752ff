/*
 * Turns the compare-program setting into an argument vector. SplitCommandWords breaks the line
 * into words, FindProgram resolves the first word against a PATH-style list, and Substituted fills
 * in "%1", "%2" and "%%" in the other words. CompareProgramArguments runs these steps in order and
 * falls back to the built-in viewer list when the setting is blank. It reports each failure
 * through the `error` text.
 */
#include "settings/compare_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik {
namespace {

// Both checks are needed: access alone accepts a searchable directory, and stat alone ignores this
// user's permission bits.
bool IsExecutableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The word with "%1", "%2" and "%%" replaced; `used` is set when a path went in.
std::string Substituted(const std::string& word, const std::string& path1, const std::string& path2,
                        bool& used) {
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        // A '%' at the end, or before any other character, is copied as it is: "50%x" stays
        // "50%x".
        if (word[i] == '%' && i + 1 < word.size()) {
            const char next = word[i + 1];
            if (next == '1' || next == '2') {
                out += next == '1' ? path1 : path2;
                // This is set and never cleared, so one flag covers every word of the command.
                used = true;
                ++i;
                continue;
            }
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += word[i];
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::string>> SplitCommandWords(std::string_view line,
                                                          std::string& error) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        // A quote opens a word even when it closes at once, so '' yields an empty word.
        inWord = true;
        if (c == '\'') {
            const size_t end = line.find('\'', i + 1);
            if (end == std::string_view::npos) {
                error = res::LoadString(res::IDS_COMPARE_PROGRAM_OPEN_QUOTE);
                return std::nullopt;
            }
            word.append(line.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '"') {
            size_t j = i + 1;
            for (; j < line.size() && line[j] != '"'; ++j) {
                if (line[j] == '\\' && j + 1 < line.size() &&
                    (line[j + 1] == '"' || line[j + 1] == '\\' || line[j + 1] == '$')) {
                    // The backslash is dropped only before '"', '\' or '$'; before any other
                    // character both are kept, so "a\b" gives a\b.
                    ++j;
                }
                word += line[j];
            }
            // Reaching the end of the line means the quote was never closed; otherwise i lands on
            // the closing quote and the loop's ++i steps past it.
            if (j >= line.size()) {
                error = res::LoadString(res::IDS_COMPARE_PROGRAM_OPEN_QUOTE);
                return std::nullopt;
            }
            i = j;
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
        } else {
            word += c;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::string FindProgram(const std::string& program, std::string_view pathList) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) {
        return IsExecutableFile(program) ? program : std::string();
    }
    // The `<=` also visits the entry after the last ':', even an empty one: "a:" gives "a" and
    // then "" (skipped); an empty list visits one empty entry.
    for (size_t start = 0; start <= pathList.size();) {
        size_t end = pathList.find(':', start);
        if (end == std::string_view::npos) end = pathList.size();
        const std::string_view dir = pathList.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate(dir);
            if (candidate.back() != '/') candidate += '/';
            candidate += program;
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::optional<std::vector<std::string>> CompareProgramArguments(const std::string& setting,
                                                                const std::string& path1,
                                                                const std::string& path2,
                                                                std::string_view pathList,
                                                                std::string& error) {
    std::vector<std::string> words;
    // Only blanks and tabs count as empty, the same characters SplitCommandWords splits on.
    if (setting.find_first_not_of(" \t") == std::string::npos) {
        for (const char* program : kDefaultComparePrograms) {
            std::string found = FindProgram(program, pathList);
            if (!found.empty()) return std::vector<std::string>{std::move(found), path1, path2};
        }
        error = res::LoadString(res::IDS_COMPARE_PROGRAM_NONE);
        return std::nullopt;
    }
    std::string reason;
    auto split = SplitCommandWords(setting, reason);
    // A line of blanks cannot reach here; an empty first word comes from a quoted '' or "" at the
    // start.
    const bool noProgram = split && (split->empty() || split->front().empty());
    if (noProgram) reason = res::LoadString(res::IDS_COMPARE_PROGRAM_NO_WORD);
    if (!split || noProgram) {
        error = res::Format<res::IDS_COMPARE_PROGRAM_INVALID>(reason, setting);
        return std::nullopt;
    }
    // The program itself is taken as written: "%1" there would let a file name choose it.
    std::vector<std::string> arguments;
    arguments.push_back(FindProgram((*split)[0], pathList));
    if (arguments[0].empty()) {
        error = res::Format<res::IDS_COMPARE_PROGRAM_MISSING>((*split)[0], setting);
        return std::nullopt;
    }
    bool used = false;
    for (size_t i = 1; i < split->size(); ++i) {
        arguments.push_back(Substituted((*split)[i], path1, path2, used));
    }
    // With no "%1" or "%2" anywhere, both paths are appended, so "meld --diff" gives meld --diff
    // path1 path2; "%%" alone does not count.
    if (!used) {
        arguments.push_back(path1);
        arguments.push_back(path2);
    }
    return arguments;
}

}  // namespace dolvanik
