#include "settings/settings_store.h"

namespace dolvanik {

AppSettings LoadSettings(platform::ProfileFile& profile) {
    const AppSettings defaults;
    AppSettings s;
    s.Logdatei = profile.GetString(kParameterSection, "Logdatei", "");
    s.Archiv = profile.GetInt(kParameterSection, "Archiv", defaults.Archiv);
    s.Hidden = profile.GetInt(kParameterSection, "Hidden", defaults.Hidden);
    s.RDOnly = profile.GetInt(kParameterSection, "RDOnly", defaults.RDOnly);
    s.System = profile.GetInt(kParameterSection, "System", defaults.System);
    s.Normal = profile.GetInt(kParameterSection, "Normal", defaults.Normal);
    s.Vergleichsalgorithmus =
        profile.GetInt(kParameterSection, "Vergleichsalgorithmus", defaults.Vergleichsalgorithmus);
    s.RefreshTime = profile.GetInt(kParameterSection, "RefreshTime", defaults.RefreshTime);
    s.Beep = profile.GetInt(kParameterSection, "Beep", defaults.Beep);
    return s;
}

bool SaveSettings(platform::ProfileFile& profile, const AppSettings& s) {
    profile.BeginBatch();
    bool ok = profile.WriteString(kParameterSection, "Logdatei", s.Logdatei);
    ok = profile.WriteInt(kParameterSection, "Archiv", s.Archiv) && ok;
    ok = profile.WriteInt(kParameterSection, "RDOnly", s.RDOnly) && ok;
    ok = profile.WriteInt(kParameterSection, "Hidden", s.Hidden) && ok;
    ok = profile.WriteInt(kParameterSection, "System", s.System) && ok;
    ok = profile.WriteInt(kParameterSection, "Normal", s.Normal) && ok;
    ok =
        profile.WriteInt(kParameterSection, "Vergleichsalgorithmus", s.Vergleichsalgorithmus) && ok;
    ok = profile.WriteInt(kParameterSection, "RefreshTime", s.RefreshTime) && ok;
    ok = profile.WriteInt(kParameterSection, "Beep", s.Beep) && ok;
    return profile.EndBatch() && ok;
}

}  // namespace dolvanik
