// The settings of section "Parameter": defaults, readings of odd profiles, and what is written.
#include <gtest/gtest.h>

#include "settings/settings_store.h"
#include "tests/support/fixture_tree.h"

namespace dolvanik::test {
namespace {

using namespace std::string_literals;

// The nine keys of section "Parameter" that the reading table checks, gathered so that one
// defaulted == compares them all at once; the later keys are checked field by field in LaterKeys.
struct Settings9 {
    std::string Logdatei;
    int32_t Archiv, Hidden, RDOnly, System, Normal, Vergleichsalgorithmus, RefreshTime, Beep;
    bool operator==(const Settings9&) const = default;
};

// Builds the struct positionally, so the order here must match the field order of Settings9:
// swapping two of the int32_t fields would still compile and quietly compare the wrong keys.
Settings9 Of(const AppSettings& s) {
    return {
        s.Logdatei,    s.Archiv, s.Hidden, s.RDOnly, s.System, s.Normal, s.Vergleichsalgorithmus,
        s.RefreshTime, s.Beep};
}

// gtest finds this by argument-dependent lookup, so a failed EXPECT_EQ prints the nine values
// instead of raw bytes.
void PrintTo(const Settings9& s, std::ostream* os) {
    *os << "{\"" << s.Logdatei << "\", " << s.Archiv << ", " << s.Hidden << ", " << s.RDOnly << ", "
        << s.System << ", " << s.Normal << ", " << s.Vergleichsalgorithmus << ", " << s.RefreshTime
        << ", " << s.Beep << "}";
}

// The first start: no log, every file taken, the second algorithm, 1000 ms, a signal.
const Settings9 kDefaults = {"", 1, 0, 1, 0, 1, 1, 1000, 1};

// One profile text and the nine values it must read as; label becomes the test's name through the
// generator lambda at the end of the instantiation.
struct SettingsCase {
    const char* label;
    std::string content;  // nothing written at all when it holds "<none>"
    Settings9 expected;
};

class SettingsReading : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsReading, Values) {
    const SettingsCase& c = GetParam();
    TempDir temp;
    if (c.content != "<none>") WriteFile(temp / "dolvanik.INI", c.content);
    platform::ProfileFile profile(temp / "dolvanik.INI");
    EXPECT_EQ(Of(LoadSettings(profile)), c.expected);
}

// Worked readings: in odd_forms section and key names match in any case, spaces around key and
// value go, the double quotes go but the spaces inside them stay, "1abc" reads 1, an empty value
// reads 0, "0x1" reads 0, 2 is kept although only 0 and 1 are named, and the missing RefreshTime
// stays 1000; in duplicate_keys the first Beep=0 wins; in huge_lines 5000 leading zeros before 42
// still read 42.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsReading,
    ::testing::Values(
        SettingsCase{"missing_file", "<none>", kDefaults},
        SettingsCase{"empty_file", "", kDefaults},
        SettingsCase{"other_sections_only", "[Layout]\nNormal=0\n[Verzeichnis1]\n0=/x/\n",
                     kDefaults},
        SettingsCase{"binary_junk",
                     "\x7f"
                     "ELF\x02\x01\x01\x00\x00\x00\n\xff\xff=\xff\n"s,
                     kDefaults},
        SettingsCase{"every_key",
                     "[Parameter]\nLogdatei=/tmp/dolvanik.log\nArchiv=0\nHidden=1\nRDOnly=0\n"
                     "System=1\nNormal=0\nVergleichsalgorithmus=0\nRefreshTime=250\nBeep=0\n",
                     {"/tmp/dolvanik.log", 0, 1, 0, 1, 0, 0, 250, 0}},
        SettingsCase{"odd_forms",
                     "[PARAMETER]\nlogdatei = \" /tmp/a b.log \"\nARCHIV=0\n  hidden=1  \n"
                     "System=1abc\nNormal=\nVergleichsalgorithmus=2\nBeep=0x1\n",
                     {" /tmp/a b.log ", 0, 1, 1, 1, 0, 2, 1000, 0}},
        SettingsCase{"negative_numbers",
                     "[Parameter]\nVergleichsalgorithmus=-1\nRefreshTime=-1\nNormal=-5\n",
                     {"", 1, 0, 1, 0, -5, -1, -1, 1}},
        SettingsCase{"duplicate_keys",
                     "[Parameter]\nBeep=0\nBeep=1\nBEEP=1\n",
                     {"", 1, 0, 1, 0, 1, 1, 1000, 0}},
        SettingsCase{"huge_lines",
                     "[Parameter]\nLogdatei=" + std::string(1 << 20, 'L') +
                         "\nJunk=" + std::string(1 << 20, 'j') +
                         "\nRefreshTime=" + std::string(5000, '0') + "42\n",
                     {std::string(1 << 20, 'L'), 1, 0, 1, 0, 1, 1, 42, 1}}),
    [](const auto& info) { return std::string(info.param.label); });

// The settings dialog writes the keys in its own order, read-only before hidden.
TEST(Settings, SavedInTheirOrderAndReadBack) {
    TempDir temp;
    // An existing other section must survive the save, with Parameter added after it.
    WriteFile(temp / "dolvanik.INI", "[Layout]\ncol0=80\n");
    platform::ProfileFile profile(temp / "dolvanik.INI");
    AppSettings s;
    s.Logdatei = "/var/log/d.log";
    s.Archiv = 0;
    s.Hidden = 1;
    s.RDOnly = 0;
    s.System = 1;
    s.Normal = 0;
    s.Vergleichsalgorithmus = 0;
    s.RefreshTime = -1;
    s.Beep = 0;
    ASSERT_TRUE(SaveSettings(profile, s));
    // RDOnly comes before Hidden here, unlike the field order of the struct, and RefreshTime=-1 is
    // written as it stands.
    EXPECT_EQ(ReadFile(temp / "dolvanik.INI"),
              "[Layout]\ncol0=80\n[Parameter]\nLogdatei=/var/log/d.log\nArchiv=0\nRDOnly=0\n"
              "Hidden=1\nSystem=1\nNormal=0\nVergleichsalgorithmus=0\nRefreshTime=-1\nBeep=0\n");
    // A new ProfileFile reads the file from disk, so the round trip goes through the written text
    // and not through state held by the first object.
    platform::ProfileFile again(temp / "dolvanik.INI");
    EXPECT_EQ(Of(LoadSettings(again)), Of(s));
}

// The later keys: off when missing, read as they stand, and written only when set or present,
// so that the dialog saving default settings leaves the profile as it was.
TEST(Settings, LaterKeys) {
    // A default AppSettings has every later key off or empty, so a missing key and a key set to 0
    // read the same.
    const AppSettings defaults;
    EXPECT_EQ(defaults.Ausschliessen, "");
    EXPECT_EQ(defaults.Zeittoleranz, 0);
    EXPECT_EQ(defaults.Sommerzeit, 0);
    EXPECT_EQ(defaults.NurUnterschiede, 0);
    EXPECT_EQ(defaults.Vergleichsprogramm, "");
    EXPECT_EQ(defaults.AbgebrochenBehalten, 0);
    EXPECT_EQ(defaults.NamensspalteFuellen, 0);
    EXPECT_EQ(defaults.SortierungBehalten, 0);
    EXPECT_EQ(defaults.Ordnerbaum, 0);
    EXPECT_EQ(defaults.BeideSchreibweisen, 0);
    EXPECT_EQ(defaults.NachKopierenVergleichen, 0);

    TempDir temp;
    // The lowercase key with spaces around "=" is still read, the double quotes around
    // Vergleichsprogramm are taken off, and the single quotes inside SshProgramm are kept as they
    // stand.
    WriteFile(temp / "dolvanik.INI",
              "[Parameter]\nausschliessen = .git/; *.o\nZeittoleranz=2\nSommerzeit=1\n"
              "NurUnterschiede=1\nVergleichsprogramm=\"meld %1 %2\"\nAbgebrochenBehalten=1\n"
              "NamensspalteFuellen=1\nSortierungBehalten=1\nOrdnerbaum=1\n"
              "BeideSchreibweisen=1\nNachKopierenVergleichen=1\n"
              "SshProgramm=ssh -i '~/.ssh/backup key'\nEntferntesProgramm=/opt/bin/dolvanik-cli\n");
    platform::ProfileFile profile(temp / "dolvanik.INI");
    AppSettings s = LoadSettings(profile);
    EXPECT_EQ(s.Ausschliessen, ".git/; *.o");
    EXPECT_EQ(s.Zeittoleranz, 2);
    EXPECT_EQ(s.Sommerzeit, 1);
    EXPECT_EQ(s.NurUnterschiede, 1);
    EXPECT_EQ(s.Vergleichsprogramm, "meld %1 %2");
    EXPECT_EQ(s.AbgebrochenBehalten, 1);
    EXPECT_EQ(s.NamensspalteFuellen, 1);
    EXPECT_EQ(s.SortierungBehalten, 1);
    EXPECT_EQ(s.Ordnerbaum, 1);
    EXPECT_EQ(s.BeideSchreibweisen, 1);
    EXPECT_EQ(s.NachKopierenVergleichen, 1);
    EXPECT_EQ(s.SshProgramm, "ssh -i '~/.ssh/backup key'");
    EXPECT_EQ(s.EntferntesProgramm, "/opt/bin/dolvanik-cli");

    // Turned back off: written as off, not dropped (a missing key would read the same, but the
    // user sees in the file what was chosen).
    s.Ausschliessen.clear();
    s.Zeittoleranz = 0;
    s.SortierungBehalten = 0;
    s.Ordnerbaum = 0;
    ASSERT_TRUE(SaveSettings(profile, s));
    platform::ProfileFile again(temp / "dolvanik.INI");
    const AppSettings read = LoadSettings(again);
    // Compares the whole AppSettings, so every field, not only the ones turned off, must survive
    // the second save.
    EXPECT_EQ(read, s);
    const std::string text = ReadFile(temp / "dolvanik.INI");
    // The newline on each side makes the match a whole line, so a key such as "Zeittoleranz=0"
    // cannot be matched inside a longer line.
    EXPECT_NE(text.find("\nZeittoleranz=0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nSortierungBehalten=0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nOrdnerbaum=0\n"), std::string::npos) << text;

    // A fresh profile with every later key set: each is written.
    TempDir other;
    // The profile file does not exist yet; the save creates it.
    platform::ProfileFile fresh(other / "dolvanik.INI");
    AppSettings all;
    all.Ausschliessen = "node_modules/";
    // A large tolerance shows that values beyond 0 and 1 survive the round trip.
    all.Zeittoleranz = 86400;
    all.Sommerzeit = 1;
    all.NurUnterschiede = 1;
    all.Vergleichsprogramm = "kdiff3 %1 %2";
    all.AbgebrochenBehalten = 1;
    all.NamensspalteFuellen = 1;
    all.SortierungBehalten = 1;
    all.Ordnerbaum = 1;
    all.BeideSchreibweisen = 1;
    all.NachKopierenVergleichen = 1;
    all.SshProgramm = "/usr/bin/ssh -4";
    all.EntferntesProgramm = "bin/dolvanik-cli";
    ASSERT_TRUE(SaveSettings(fresh, all));
    platform::ProfileFile freshAgain(other / "dolvanik.INI");
    EXPECT_EQ(LoadSettings(freshAgain), all);
}

}  // namespace
}  // namespace dolvanik::test
