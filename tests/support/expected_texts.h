// The texts the program shows for read errors, written out here so that a changed text in the
// string table shows up as a failing test.
#pragma once

#include <string>

#include "platform/system_error.h"

namespace dolvanik::test {

// A failed read or open of the content comparison's first algorithm, and a read error of both.
inline std::string ReadErrorText(const std::string& path1, const std::string& path2, int code) {
    return "Fehler beim Lesen der Dateien:\n" + path1 + "\n" + path2 + "\n\n" +
           platform::SystemErrorText(code) + "\nFehlercode = " + std::to_string(code) + "\n";
}

// A failed open of the second algorithm.
inline std::string OpenErrorText(const std::string& path) {
    return "Datei: '" + path + "' kann nicht geöffnet werden.";
}

// A file of a pair that is not as the scan saw it: another size, or it changed while it was read.
inline std::string ChangedText(const std::string& path) {
    return "Fehler beim Lesen der Datei:\n" + path +
           "\n\nDie Datei wurde während des Vergleichs geändert.\n";
}

// A file of a pair that is a directory, a fifo or a device when it is opened.
inline std::string NotRegularText(const std::string& path) {
    return "Fehler beim Lesen der Datei:\n" + path +
           "\n\nSie ist keine reguläre Datei und wird nicht verglichen.\n";
}

inline constexpr const char* kReadingDir1 = "Lese Verzeichnis 1 ein ...";
inline constexpr const char* kReadingDir2 = "Lese Verzeichnis 2 ein ...";
inline constexpr const char* kCancelTitle = "Abbrechen mit der Taste ESC";

inline std::string ReadingFileText(const std::string& name) {
    return "Lese Datei: " + name + " ...";
}

}  // namespace dolvanik::test
