// The command line of the window program: two directories for the directory bar (compared at
// once with --compare), or one file opened as the document, and the answers that need no
// window (--help, --version, usage errors).
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace dolvanik {

struct WindowCommandLine {
    bool help = false;
    bool version = false;
    bool compare = false;            // run the comparison as soon as the window is up
    std::vector<std::string> names;  // as given: none, one file, or directory 1 and 2
    std::string error;               // the usage error; empty when the line is good
};

// Parses the arguments after the program name, as bytes. The options of GTK (--display and the
// like) are passed over here; GTK takes them when it starts.
WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& args);

// A directory named on the command line as the bar keeps it: absolute (taken from the current
// directory, as the shell meant it), without "." and ".." steps and trailing separators.
std::string StartDirectory(const std::string& name);

// Answers what needs no window: the usage text or the version on standard output (exit status
// 0), or a usage error on standard error (exit status 2). Nothing when the window starts.
std::optional<int> AnswerWithoutWindow(const WindowCommandLine& line, const char* version,
                                       std::FILE* out = stdout, std::FILE* err = stderr);

extern const char* const kWindowUsage;

}  // namespace dolvanik
