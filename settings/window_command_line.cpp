/*
 * Turns the window program's arguments into a WindowCommandLine, normalizes a named directory into
 * an absolute path, and answers help, version and usage errors without opening a window.
 * ParseWindowCommandLine stops at the first bad argument and records it in error.
 * AnswerWithoutWindow then gives error precedence over help and help over version, and returns
 * nothing when the window should start. GTK's own options are recognized only so that they can be
 * stepped over, values included.
 */
#include "settings/window_command_line.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

#include "platform/utf8_check.h"

namespace dolvanik {

namespace {

// The options that GTK and GDK take from every program's command line: these with a value, given
// after "=" or as the next argument, and one switch.
constexpr std::array<std::string_view, 8> kToolkitOptionsWithValue = {
    "--display",   "--class",        "--name",      "--gtk-module",
    "--gdk-debug", "--gdk-no-debug", "--gtk-debug", "--gtk-no-debug"};
// Dropped on its own; the options in the list above may also consume the next argument.
constexpr std::string_view kToolkitSwitch = "--g-fatal-warnings";

}  // namespace

// Printed unchanged on standard output by AnswerWithoutWindow for --help or -h.
const char* const kWindowUsage =
    "Aufruf: dolvanik [--compare] [--] [VERZEICHNIS1 VERZEICHNIS2]\n"
    "        dolvanik DATEI\n"
    "Vergleicht Verzeichnis 1 (Quelle) und Verzeichnis 2 (Ziel) Datei für Datei.\n"
    "\n"
    "  VERZEICHNIS1 VERZEICHNIS2  stehen nach dem Start in der Verzeichnisleiste und\n"
    "                             in ihren Listen, wie von Hand eingegeben\n"
    "  DATEI                      wird als Dokument geöffnet; die Ergebnisliste\n"
    "                             bleibt leer\n"
    "  --compare                  vergleicht die beiden Verzeichnisse gleich nach\n"
    "                             dem Start\n"
    "  -h, --help                 zeigt diesen Text\n"
    "  --version                  zeigt die Version\n"
    "  --                         was folgt, sind Namen, auch wenn sie mit -\n"
    "                             beginnen\n"
    "Die Optionen von GTK (etwa --display=ANZEIGE) gelten auch.\n"
    "\n"
    "Einstellungen: Abschnitt [Parameter] von $XDG_CONFIG_HOME/dolvanik.INI\n"
    "(sonst ~/.config/dolvanik.INI). Im Terminal vergleicht dolvanik-cli.\n";

WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& args) {
    WindowCommandLine line;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The part before the first '='; without '=' find yields npos and the whole argument
        // stays, so "--display=:1" gives "--display" and "--compare" gives itself.
        const std::string_view option = std::string_view(arg).substr(0, arg.find('='));
        // Taken as a name: everything after "--", a lone "-", an empty argument and anything not
        // starting with '-'; the empty one is refused at once.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (arg.empty()) {
                line.error = "ein leeres Argument ist weder Verzeichnis noch Datei";
                return line;
            }
            // The window holds names as Unicode text: only valid UTF-8 reaches the bar intact.
            if (!platform::IsValidUtf8(arg)) {
                line.error = "der Name '" + arg + "' ist kein gültiges UTF-8";
                return line;
            }
            // Names keep the order in which they were given, so the first one becomes directory 1.
            line.names.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--compare") {
            line.compare = true;
        } else if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg == kToolkitSwitch) {
            continue;
        } else if (std::find(kToolkitOptionsWithValue.begin(), kToolkitOptionsWithValue.end(),
                             option) != kToolkitOptionsWithValue.end()) {
            // An '=' is present, even with nothing after it, so no further argument is consumed.
            if (option.size() < arg.size()) continue;  // the value after "="
            // Otherwise the next argument is the value and is skipped whatever it looks like:
            // ["--display", "--compare"] swallows --compare; a missing value is an error.
            if (++i == args.size()) {
                line.error = "die Option '" + arg + "' braucht einen Wert";
                return line;
            }
        } else {
            // Any other argument that starts with '-' and is at least two characters long, such as
            // "-x" or "--comp", ends parsing with an error.
            line.error = "unbekannte Option '" + arg + "'";
            return line;
        }
    }
    // Help and version skip the count checks, so "--help a b c" is no error; an error found in the
    // loop has already returned.
    if (line.help || line.version) return line;
    // Zero names, one file or two directories pass; one name with --compare fails the second
    // check.
    if (line.names.size() > 2) {
        line.error = "zu viele Namen: zwei Verzeichnisse oder eine Datei";
    } else if (line.compare && line.names.size() != 2) {
        line.error = "--compare braucht zwei Verzeichnisse";
    }
    return line;
}

// Example with current directory /home/u: "../a//b/." walks to /home, then /home/a, then
// /home/a/b; "a/../b" keeps its ".." and gives /home/u/a/../b. An absolute name starts at "/",
// whose parent is itself, so "/.." stays "/".
std::string StartDirectory(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path given(name);
    fs::path result = given.is_absolute() ? fs::path("/") : fs::current_path();
    // The current directory is the physical one, so a ".." that leads the relative name is its
    // real parent and is taken off here. A ".." after a name of the user's stays: that name may
    // be a symbolic link, whose ".." the system resolves elsewhere.
    bool ownStep = false;
    for (const fs::path& step : given.relative_path()) {
        // Empty steps come from a trailing separator; they and "." add nothing to the path.
        if (step.empty() || step == ".") continue;
        if (step == ".." && !ownStep) {
            result = result.parent_path();
            continue;
        }
        result /= step;
        ownStep = true;
    }
    return result.string();
}

std::optional<int> AnswerWithoutWindow(const WindowCommandLine& line, const char* version,
                                       std::FILE* out, std::FILE* err) {
    if (!line.error.empty()) {
        // The hint line follows every error; exit status 2 sets usage errors apart from the 0 of
        // help and version.
        std::fprintf(err, "dolvanik: %s\nMehr dazu: dolvanik --help\n", line.error.c_str());
        return 2;
    }
    if (line.help) {
        std::fputs(kWindowUsage, out);
        return 0;
    }
    if (line.version) {
        std::fprintf(out, "dolvanik %s\n", version);
        return 0;
    }
    return std::nullopt;
}

}  // namespace dolvanik
