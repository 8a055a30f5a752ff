/*
 * Maps the settings of AppSettings to keys of the profile's parameter section: LoadSettings reads
 * each key with a fallback, and SaveSettings writes them back inside one batch of the profile.
 * Loading falls back to the fields of a default-constructed AppSettings for integers and to an
 * empty text for strings, and takes whatever it finds unchanged. Saving writes the first nine keys
 * every time and the rest through the two helpers. The helpers leave out a key that is missing and
 * still at its default, so a load followed by a save adds none of the later keys.
 */
#include "settings/settings_store.h"

namespace dolvanik {
namespace {

// The keys added after the first nine are written only when they hold something other than
// their default or the profile has them already: saving default settings leaves a profile as it
// was, and a setting turned back off is written as off.
bool InProfile(platform::ProfileFile& profile, const char* key) {
    // Looked up only when the value is at its default, so a key already stored, say
    // Zeittoleranz=5, is overwritten with 0 instead of keeping 5.
    return profile.HasKey(kParameterSection, key);
}

bool WriteStringIfSet(platform::ProfileFile& profile, const char* key, const std::string& value) {
    // An empty text counts as unset: for a missing key nothing is written and the skip counts as
    // success; a non-empty text, or any text for a key already present, is written.
    if (value.empty() && !InProfile(profile, key)) return true;
    return profile.WriteString(kParameterSection, key, value);
}

bool WriteIntIfSet(platform::ProfileFile& profile, const char* key, int32_t value,
                   int32_t defaultValue) {
    // Example: Zeittoleranz 0 against its default 0 with no key in the profile writes nothing and
    // returns true; 30 is written whatever the profile holds.
    if (value == defaultValue && !InProfile(profile, key)) return true;
    return profile.WriteInt(kParameterSection, key, value);
}

}  // namespace

AppSettings LoadSettings(platform::ProfileFile& profile) {
    // A default-constructed AppSettings supplies the fallback of each integer key, so a missing
    // key loads the same value that SaveSettings compares against.
    const AppSettings defaults;
    AppSettings s;
    // String keys fall back to an empty text rather than to a field of defaults.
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
    s.Ausschliessen = profile.GetString(kParameterSection, "Ausschliessen", "");
    s.Zeittoleranz = profile.GetInt(kParameterSection, "Zeittoleranz", defaults.Zeittoleranz);
    s.Sommerzeit = profile.GetInt(kParameterSection, "Sommerzeit", defaults.Sommerzeit);
    s.NurUnterschiede =
        profile.GetInt(kParameterSection, "NurUnterschiede", defaults.NurUnterschiede);
    s.Vergleichsprogramm = profile.GetString(kParameterSection, "Vergleichsprogramm", "");
    s.AbgebrochenBehalten =
        profile.GetInt(kParameterSection, "AbgebrochenBehalten", defaults.AbgebrochenBehalten);
    s.NamensspalteFuellen =
        profile.GetInt(kParameterSection, "NamensspalteFuellen", defaults.NamensspalteFuellen);
    s.SortierungBehalten =
        profile.GetInt(kParameterSection, "SortierungBehalten", defaults.SortierungBehalten);
    s.Ordnerbaum = profile.GetInt(kParameterSection, "Ordnerbaum", defaults.Ordnerbaum);
    s.BeideSchreibweisen =
        profile.GetInt(kParameterSection, "BeideSchreibweisen", defaults.BeideSchreibweisen);
    s.NachKopierenVergleichen = profile.GetInt(kParameterSection, "NachKopierenVergleichen",
                                               defaults.NachKopierenVergleichen);
    s.SshProgramm = profile.GetString(kParameterSection, "SshProgramm", "");
    s.EntferntesProgramm = profile.GetString(kParameterSection, "EntferntesProgramm", "");
    return s;
}

bool SaveSettings(platform::ProfileFile& profile, const AppSettings& s) {
    // Every write sits between BeginBatch and EndBatch, and the result of EndBatch is joined into
    // the returned flag.
    profile.BeginBatch();
    // Each later line puts the write before "&& ok", so one failed write does not short-circuit
    // the writes after it; ok only remembers that some write failed.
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
    // These are the same default-constructed values that LoadSettings falls back to, so a value
    // loaded from a missing key counts as unset here.
    const AppSettings defaults;
    ok = WriteStringIfSet(profile, "Ausschliessen", s.Ausschliessen) && ok;
    ok = WriteIntIfSet(profile, "Zeittoleranz", s.Zeittoleranz, defaults.Zeittoleranz) && ok;
    ok = WriteIntIfSet(profile, "Sommerzeit", s.Sommerzeit, defaults.Sommerzeit) && ok;
    ok = WriteIntIfSet(profile, "NurUnterschiede", s.NurUnterschiede, defaults.NurUnterschiede) &&
         ok;
    ok = WriteStringIfSet(profile, "Vergleichsprogramm", s.Vergleichsprogramm) && ok;
    ok = WriteIntIfSet(profile, "AbgebrochenBehalten", s.AbgebrochenBehalten,
                       defaults.AbgebrochenBehalten) &&
         ok;
    ok = WriteIntIfSet(profile, "NamensspalteFuellen", s.NamensspalteFuellen,
                       defaults.NamensspalteFuellen) &&
         ok;
    ok = WriteIntIfSet(profile, "SortierungBehalten", s.SortierungBehalten,
                       defaults.SortierungBehalten) &&
         ok;
    ok = WriteIntIfSet(profile, "Ordnerbaum", s.Ordnerbaum, defaults.Ordnerbaum) && ok;
    ok = WriteIntIfSet(profile, "BeideSchreibweisen", s.BeideSchreibweisen,
                       defaults.BeideSchreibweisen) &&
         ok;
    ok = WriteIntIfSet(profile, "NachKopierenVergleichen", s.NachKopierenVergleichen,
                       defaults.NachKopierenVergleichen) &&
         ok;
    ok = WriteStringIfSet(profile, "SshProgramm", s.SshProgramm) && ok;
    ok = WriteStringIfSet(profile, "EntferntesProgramm", s.EntferntesProgramm) && ok;
    // EndBatch is called before ok is looked at, so the batch is closed even after failed writes.
    return profile.EndBatch() && ok;
}

}  // namespace dolvanik
