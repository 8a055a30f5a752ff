// Reading and writing the settings of section "Parameter" of the profile.
#pragma once

#include "engine/app_settings.h"
#include "platform/profile_file.h"

namespace dolvanik {

inline constexpr const char* kProfileBaseName = "dolvanik";
inline constexpr const char* kParameterSection = "Parameter";

// The nine settings in their order, each with its default when the key is missing.
AppSettings LoadSettings(platform::ProfileFile& profile);

// All nine keys in the order in which the settings dialog writes them (and a new profile lists
// them): "Logdatei", "Archiv", "RDOnly", "Hidden", "System", "Normal", "Vergleichsalgorithmus",
// "RefreshTime", "Beep". False when the profile could not be written.
bool SaveSettings(platform::ProfileFile& profile, const AppSettings& settings);

}  // namespace dolvanik
