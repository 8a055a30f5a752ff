// The user's settings of section "Parameter". The engine reads them during a run; the
// application object owns them and the settings dialog changes them (see settings/settings_store.h
// for how they are read from and written to the profile).
#pragma once

#include <cstdint>
#include <string>

namespace dolvanik {

struct AppSettings {
    std::string Logdatei;               // path of the log file; empty = no log
    int32_t Archiv = 1;                 // take files with the archive attribute
    int32_t Hidden = 0;                 // take hidden files
    int32_t RDOnly = 1;                 // take read-only files
    int32_t System = 0;                 // take system files
    int32_t Normal = 1;                 // take every file
    int32_t Vergleichsalgorithmus = 1;  // 1 = "Algorithmus2 (ReadFile)", anything else = 1st
    int32_t RefreshTime = 1000;         // ms between status updates; compared as unsigned
    int32_t Beep = 1;                   // signal at the end of a run
    // Additions, each off by default so that a profile without them compares as before.
    std::string Ausschliessen;    // names left out: patterns separated by ";" (exclusion_filter.h)
    int32_t Zeittoleranz = 0;     // seconds two last-write times may differ and count as equal
    int32_t Sommerzeit = 0;       // non-zero: a difference of one hour (+- the tolerance) too
    int32_t NurUnterschiede = 0;  // non-zero: the list hides the "=" rows
    std::string Vergleichsprogramm;       // "program %1 %2"; empty = the first viewer on the PATH
    int32_t AbgebrochenBehalten = 0;      // non-zero: a cancelled run keeps the pairs it finished
    int32_t NamensspalteFuellen = 0;      // non-zero: the name column takes the width left over
    int32_t SortierungBehalten = 0;       // non-zero: a new run keeps the sort by a column
    int32_t Ordnerbaum = 0;               // non-zero: the window shows the tree of folders
    int32_t BeideSchreibweisen = 0;       // non-zero: a case-only pair shows both names in the list
    int32_t NachKopierenVergleichen = 0;  // non-zero: copied or moved rows are compared again
    // A tree on another machine: the ssh command (split into words like Vergleichsprogramm) and
    // the program at the far end; empty: "ssh" and "dolvanik-cli".
    std::string SshProgramm;
    std::string EntferntesProgramm;

    bool operator==(const AppSettings&) const = default;
};

}  // namespace dolvanik
