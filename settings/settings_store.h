// Reading and writing the settings of section "Parameter" of the profile.
#pragma once

#include "engine/app_settings.h"
#include "platform/profile_file.h"

namespace dolvanik {

inline constexpr const char* kProfileBaseName = "dolvanik";
inline constexpr const char* kParameterSection = "Parameter";

// The settings in their order, each with its default when the key is missing: the nine of the
// settings dialog, then "Ausschliessen" (empty), "Zeittoleranz" (0), "Sommerzeit" (0),
// "NurUnterschiede" (0), "Vergleichsprogramm" (empty), "NamensspalteFuellen" (0),
// "SortierungBehalten" (0), "Ordnerbaum" (0), "BeideSchreibweisen" (0),
// "NachKopierenVergleichen" (0), "SshProgramm" and "EntferntesProgramm" (empty: "ssh" and
// "dolvanik-cli"). The values are taken as they stand;
// the run reads a time tolerance outside 0 ... 86400 as the nearest end of that range.
AppSettings LoadSettings(platform::ProfileFile& profile);

// The nine keys in the order in which the settings dialog writes them (and a new profile lists
// them): "Logdatei", "Archiv", "RDOnly", "Hidden", "System", "Normal", "Vergleichsalgorithmus",
// "RefreshTime", "Beep"; then the later keys, each only when it is not at its default or the
// profile holds it already. False when the profile could not be written.
bool SaveSettings(platform::ProfileFile& profile, const AppSettings& settings);

}  // namespace dolvanik
