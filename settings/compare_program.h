// The program that shows a differing pair side by side (setting `Vergleichsprogramm`): its
// command line made into the argument vector of the program to start. The program is started
// with that vector, never through a shell, so no file name can run a command.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dolvanik {

// The viewers looked for on the PATH, in this order, when the setting is empty.
inline constexpr const char* kDefaultComparePrograms[] = {"meld", "kdiff3", "kompare", "diffuse"};

// Splits a command line into words as a user writes one: blanks and tabs separate words; within
// "..." blanks stay and "\" takes the next '"', '\' or '$' as it is; within '...' every character
// stays; elsewhere "\" takes the next character as it is. Nothing else is interpreted (no
// variables, no wildcards, no redirection). Nothing, with `error` set to the reason, when a quote
// is not closed.
std::optional<std::vector<std::string>> SplitCommandWords(std::string_view line,
                                                          std::string& error);

// The file `program` names: itself when it holds a "/", otherwise the first executable regular
// file of that name in the directories of `pathList` (a PATH value; empty entries, which would
// mean the current directory, are skipped). Empty when there is none.
std::string FindProgram(const std::string& program, std::string_view pathList);

// The argument vector that opens `path1` and `path2` in the compare program: the words of
// `setting` with "%1" and "%2" replaced by the two paths ("%%" is a "%"), the paths given after
// the words when neither "%1" nor "%2" occurs, the first word resolved by FindProgram. An empty
// setting takes the first of kDefaultComparePrograms found. Nothing, with a German message
// naming the setting in `error`, when the setting is not valid or no program is found.
std::optional<std::vector<std::string>> CompareProgramArguments(const std::string& setting,
                                                                const std::string& path1,
                                                                const std::string& path2,
                                                                std::string_view pathList,
                                                                std::string& error);

}  // namespace dolvanik
