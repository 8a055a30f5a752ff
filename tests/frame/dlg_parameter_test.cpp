// The settings dialog: its exchange with the controls, the refresh interval's checks, the log
// file button, and the command that stores the settings and switches the log.
#include "frame/dlg_parameter.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/exclusion_filter.h"
#include "frame/parameter_command.h"
#include "platform/profile_file.h"
#include "settings/log_file.h"
#include "settings/settings_store.h"
#include "tests/support/dialog_hook.h"
#include "tests/support/run_events.h"

namespace dolvanik {
namespace {

namespace fs = std::filesystem;
using test::DialogHook;

// Reads in binary mode, so the "\r\n" line ends a log writes reach the comparisons unchanged, as
// in "earlier\r\nlater\r\n".
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream truncates or creates the file and is closed at the end of the statement, so
// the text is on disk before the next line runs.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The application's side: real settings, a real profile in a temporary configuration
// directory and a real log, with every log call recorded.
class FakeApp : public ParameterHost {
  public:
    // The profile is bound to the path given here, which SetUp computes after pointing the
    // configuration directory into the test's own folder.
    explicit FakeApp(const std::string& profilePath) : profile(profilePath) {}
    AppSettings& Settings() override { return settings; }
    platform::ProfileFile& Profile() override { return profile; }
    // Records the call first and then opens whatever name settings.Logdatei holds at that moment,
    // so a caller must store a new name in the settings before reopening for the new file to be
    // used.
    void OpenLog(bool append) override {
        calls += append ? "open-append;" : "open-new;";
        log.Open(settings.Logdatei, append);
    }
    // Records the call and then closes the real log, so the tests can see both the order of calls
    // and the file's contents.
    void CloseLog() override {
        calls += "close;";
        log.Close();
    }

    AppSettings settings;
    platform::ProfileFile profile;
    LogFile log;
    // One token per call, each ending in ";", in call order; tests compare the whole string, e.g.
    // "close;open-append;", so both the count and the order of calls are checked.
    std::string calls;
};

class ParameterDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        // The folder name joins the process id and the test's name, so tests and parallel runs
        // never share a profile or log; the remove_all below clears anything a crashed earlier run
        // left.
        dir_ = fs::temp_directory_path() /
               ("dolvanik-parameter-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        // Computed only after XDG_CONFIG_HOME has been set, so the profile path falls inside dir_
        // and no real user configuration is read or written.
        profilePath_ = platform::DefaultProfilePath(kProfileBaseName);
        app_ = std::make_unique<FakeApp>(profilePath_);
        // Drops messages and answers left by an earlier test, so each test counts only the dialogs
        // it caused.
        DialogHook::Get().Reset();
    }
    // The hook is cleared and the application released before the folder goes, and pending events
    // run so dialogs released with Destroy() are actually deleted.
    void TearDown() override {
        DialogHook::Get().Reset();
        app_.reset();
        RunEventsFor(std::chrono::milliseconds(10));
        fs::remove_all(dir_);
    }

    // dynamic_cast yields null both for an unknown id and for a control of another type; the
    // EXPECT records which id failed instead of stopping the test.
    template <typename T>
    static T* Control(wxWindow* dialog, int id) {
        auto* control = dynamic_cast<T*>(dialog->FindWindow(id));
        EXPECT_NE(control, nullptr) << "control " << id;
        return control;
    }

    // What pressing OK does: validate, then take the controls into the fields; the dialog
    // closes only when both succeed.
    static bool PressOk(wxDialog* dialog) {
        // The && skips the transfer whenever validation fails, so a refused OK never reaches
        // TransferDataFromWindow.
        return dialog->Validate() && dialog->TransferDataFromWindow();
    }

    // Lets the fixture's helpers and tests call the support function by its short name.
    static void RunEventsFor(std::chrono::milliseconds duration) { test::RunEventsFor(duration); }

    // The temporary folder that holds this test's profile and logs; TearDown deletes it.
    fs::path dir_;
    std::string profilePath_;
    // Owned here and reset in TearDown before the folder is deleted.
    std::unique_ptr<FakeApp> app_;
};

// Each comparison algorithm value is shown by the two radio buttons and read back: 0 ticks the
// first, 1 the second, any other value ticks neither, and reading back with neither ticked gives
// -1, so 2 comes back as -1.
TEST_F(ParameterDialogTest, FieldsGoIntoTheControlsAndComeBack) {
    struct Case {
        int32_t algorithm;
        bool tick1, tick2;
        int32_t readBack;
    };
    const Case cases[] = {
        {0, true, false, 0}, {1, false, true, 1}, {2, false, false, -1}, {-1, false, false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Vergleichsalgorithmus " << c.algorithm);
        // Starts from default settings and then sets the fields on the dialog's own copy, so the
        // values seen in the controls come from these assignments alone.
        CDlgParameter dialog(nullptr, *app_, AppSettings());
        // A path with a blank and "ä" checks that the name survives the UTF-8 round trip through
        // the text control unchanged.
        dialog.settings.Logdatei = "/var/log/dolvanik ä.log";
        dialog.settings.Archiv = 1;
        dialog.settings.Hidden = 0;
        dialog.settings.RDOnly = 1;
        dialog.settings.System = 0;
        dialog.settings.Normal = 1;
        dialog.settings.Vergleichsalgorithmus = c.algorithm;
        dialog.settings.RefreshTime = 1234;
        dialog.settings.Beep = 1;
        ASSERT_TRUE(dialog.TransferDataToWindow());

        EXPECT_EQ(Control<wxTextCtrl>(&dialog, CDlgParameter::kLogFile)->GetValue(),
                  wxString::FromUTF8("/var/log/dolvanik ä.log"));
        EXPECT_TRUE(Control<wxCheckBox>(&dialog, CDlgParameter::kArchive)->GetValue());
        EXPECT_FALSE(Control<wxCheckBox>(&dialog, CDlgParameter::kHidden)->GetValue());
        EXPECT_TRUE(Control<wxCheckBox>(&dialog, CDlgParameter::kReadOnly)->GetValue());
        EXPECT_FALSE(Control<wxCheckBox>(&dialog, CDlgParameter::kSystem)->GetValue());
        EXPECT_TRUE(Control<wxCheckBox>(&dialog, CDlgParameter::kNormal)->GetValue());
        EXPECT_EQ(Control<wxRadioButton>(&dialog, CDlgParameter::kAlgorithm1)->GetValue(), c.tick1);
        EXPECT_EQ(Control<wxRadioButton>(&dialog, CDlgParameter::kAlgorithm2)->GetValue(), c.tick2);
        EXPECT_EQ(Control<wxTextCtrl>(&dialog, CDlgParameter::kRefreshTime)->GetValue(), "1234");
        EXPECT_TRUE(Control<wxCheckBox>(&dialog, CDlgParameter::kBeep)->GetValue());

        // Two controls are changed before OK, so the read-back below proves edited controls
        // overwrite the fields, while untouched ones keep their values.
        Control<wxCheckBox>(&dialog, CDlgParameter::kSystem)->SetValue(true);
        Control<wxCheckBox>(&dialog, CDlgParameter::kBeep)->SetValue(false);
        ASSERT_TRUE(PressOk(&dialog));
        EXPECT_EQ(dialog.settings.Logdatei, "/var/log/dolvanik ä.log");
        EXPECT_EQ(dialog.settings.System, 1);
        EXPECT_EQ(dialog.settings.Beep, 0);
        EXPECT_EQ(dialog.settings.Archiv, 1);
        EXPECT_EQ(dialog.settings.Vergleichsalgorithmus, c.readBack);
        EXPECT_EQ(dialog.settings.RefreshTime, 1234);
    }
}

TEST_F(ParameterDialogTest, TheRefreshIntervalIsReadLikeFormattedInputAndChecked) {
    const std::string noNumber = "Geben Sie eine positive ganze Zahl ein.";
    const std::string range = "Geben Sie eine ganze Zahl zwischen 100 und 5000 ein.";
    struct Case {
        const char* entry;
        // Zero can mark a refusal because 0 itself lies outside the allowed 100 to 5000.
        int32_t accepted;     // 0: refused
        std::string message;  // the message of a refusal
    };
    // Leading zeros, blanks, a plus sign and text after the digits are accepted ("0100" is 100, "
    // 250 ms" is 250); a text without leading digits is refused as no number. "4294967396" is 2^32
    // + 100, so a reading that wrapped at 32 bits would give the allowed 100; it must be refused
    // for its range instead.
    const Case cases[] = {
        {"100", 100, ""},         {"5000", 5000, ""}, {"0100", 100, ""},
        {"  250 ms", 250, ""},    {"+300", 300, ""},  {"99", 0, range},
        {"5001", 0, range},       {"-5", 0, range},   {"0", 0, range},
        {"4294967396", 0, range}, {"", 0, noNumber},  {"abc", 0, noNumber},
        {"ms 250", 0, noNumber},  {"-", 0, noNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry \"" << c.entry << "\"");
        DialogHook::Get().Reset();
        // Created on the heap and shown, because focus only moves between shown windows and a
        // shown dialog is released with Destroy() rather than by scope.
        auto* dialog = new CDlgParameter(nullptr, *app_, AppSettings());
        // 777 is a marker: a refused entry must leave this value in the settings.
        dialog->settings.RefreshTime = 777;
        dialog->settings.Archiv = 0;
        dialog->settings.Beep = 0;
        dialog->TransferDataToWindow();
        dialog->Show();
        // Archive is changed before the interval field is read and Beep after it, which lets the
        // refusal branch show how far the transfer got.
        Control<wxCheckBox>(dialog, CDlgParameter::kArchive)->SetValue(true);
        Control<wxCheckBox>(dialog, CDlgParameter::kBeep)->SetValue(true);
        auto* field = Control<wxTextCtrl>(dialog, CDlgParameter::kRefreshTime);
        field->ChangeValue(wxString::FromUTF8(c.entry));
        Control<wxCheckBox>(dialog, CDlgParameter::kFillNameColumn)->SetValue(true);
        Control<wxCheckBox>(dialog, CDlgParameter::kKeepSort)->SetValue(false);
        // The focus starts on another field, so the check below proves that a refusal moves it to
        // the interval field.
        Control<wxTextCtrl>(dialog, CDlgParameter::kLogFile)->SetFocus();

        const bool closed = PressOk(dialog);
        // Lets the focus change and the message made by the refusal be processed before they are
        // checked.
        RunEventsFor(std::chrono::milliseconds(20));
        const auto& messages = DialogHook::Get().shown;
        if (c.accepted != 0) {
            EXPECT_TRUE(closed);
            EXPECT_EQ(dialog->settings.RefreshTime, c.accepted);
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(dialog->settings.Beep, 1);
        } else {
            EXPECT_FALSE(closed);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].message, c.message);
            EXPECT_TRUE(messages[0].style & wxICON_WARNING);
            EXPECT_EQ(dialog->settings.RefreshTime, 777);
            EXPECT_EQ(wxWindow::FindFocus(), field);
            // The fields before the interval already hold the new values, those after not.
            EXPECT_EQ(dialog->settings.Archiv, 1);
            EXPECT_EQ(dialog->settings.Beep, 0);
        }
        dialog->Destroy();
    }
}

TEST_F(ParameterDialogTest, TheLaterSettingsAreExchangedAndCheckedOnOk) {
    const std::string range = "Geben Sie eine ganze Zahl zwischen 0 und 86400 ein.";
    // The expected message for the invalid pattern is taken from the filter itself, so the test
    // depends on no particular wording of that error.
    std::string unclosed;
    ExclusionFilter::Make({"[ab"}, unclosed);
    struct Case {
        const char* what;
        const char* exclude;
        const char* tolerance;
        int focused;          // the field a refusal puts the focus on; 0: accepted
        std::string message;  // the message of a refusal
    };
    // Blanks and empty parts between the semicolons are accepted, and the text is stored exactly
    // as typed; 86400 is the largest tolerance allowed, 86401 the first refused.
    const Case cases[] = {
        {"AllEmptyAndZero", "", "0", 0, ""},
        {"PatternsAndTheLargestTolerance", " *.o ; build/ ;; /tmp", "86400", 0, ""},
        {"InvalidPattern", "*.o;[ab", "2", CDlgParameter::kExclude, unclosed},
        {"ToleranceTooLarge", "*.o", "86401", CDlgParameter::kTimeTolerance, range},
        {"ToleranceNegative", "", "-1", CDlgParameter::kTimeTolerance, range},
        {"ToleranceNoNumber", "", "zwei", CDlgParameter::kTimeTolerance,
         "Geben Sie eine positive ganze Zahl ein."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogHook::Get().Reset();
        auto* dialog = new CDlgParameter(nullptr, *app_, AppSettings());
        // Each field gets a value different from what the test types later, so a missing exchange
        // in either direction shows.
        dialog->settings.Ausschliessen = "alt";
        dialog->settings.Zeittoleranz = 5;
        dialog->settings.Sommerzeit = 0;
        dialog->settings.Vergleichsprogramm = "meld %1 %2";
        dialog->settings.SortierungBehalten = 1;
        dialog->settings.BeideSchreibweisen = 1;
        dialog->settings.SshProgramm = "ssh -p 2222";
        dialog->TransferDataToWindow();
        dialog->Show();
        EXPECT_EQ(Control<wxTextCtrl>(dialog, CDlgParameter::kExclude)->GetValue(), "alt");
        EXPECT_EQ(Control<wxTextCtrl>(dialog, CDlgParameter::kTimeTolerance)->GetValue(), "5");
        EXPECT_FALSE(Control<wxCheckBox>(dialog, CDlgParameter::kSummerTime)->GetValue());
        EXPECT_FALSE(Control<wxCheckBox>(dialog, CDlgParameter::kKeepCancelled)->GetValue());
        EXPECT_EQ(Control<wxTextCtrl>(dialog, CDlgParameter::kCompareProgram)->GetValue(),
                  "meld %1 %2");
        EXPECT_FALSE(Control<wxCheckBox>(dialog, CDlgParameter::kFillNameColumn)->GetValue());
        EXPECT_TRUE(Control<wxCheckBox>(dialog, CDlgParameter::kKeepSort)->GetValue());
        EXPECT_TRUE(Control<wxCheckBox>(dialog, CDlgParameter::kBothSpellings)->GetValue());
        EXPECT_FALSE(Control<wxCheckBox>(dialog, CDlgParameter::kCompareAfterCopy)->GetValue());
        EXPECT_EQ(Control<wxTextCtrl>(dialog, CDlgParameter::kSshProgram)->GetValue(),
                  "ssh -p 2222");
        // EntferntesProgramm is not set above, so the field shows the default settings' value.
        EXPECT_EQ(Control<wxTextCtrl>(dialog, CDlgParameter::kRemoteProgram)->GetValue(), "");

        Control<wxTextCtrl>(dialog, CDlgParameter::kExclude)->ChangeValue(c.exclude);
        Control<wxTextCtrl>(dialog, CDlgParameter::kTimeTolerance)->ChangeValue(c.tolerance);
        Control<wxCheckBox>(dialog, CDlgParameter::kSummerTime)->SetValue(true);
        Control<wxCheckBox>(dialog, CDlgParameter::kKeepCancelled)->SetValue(true);
        Control<wxTextCtrl>(dialog, CDlgParameter::kCompareProgram)
            ->ChangeValue(wxString::FromUTF8("kdiff3 \"%1\" \"%2\""));
        Control<wxCheckBox>(dialog, CDlgParameter::kFillNameColumn)->SetValue(true);
        Control<wxCheckBox>(dialog, CDlgParameter::kKeepSort)->SetValue(false);
        Control<wxCheckBox>(dialog, CDlgParameter::kBothSpellings)->SetValue(false);
        Control<wxCheckBox>(dialog, CDlgParameter::kCompareAfterCopy)->SetValue(true);
        Control<wxTextCtrl>(dialog, CDlgParameter::kSshProgram)->ChangeValue("");
        Control<wxTextCtrl>(dialog, CDlgParameter::kRemoteProgram)
            ->ChangeValue("/opt/dolvanik/bin/dolvanik-cli");
        // The focus starts on a field of another page, so the checks below prove a refusal moves
        // both the page and the focus.
        Control<wxTextCtrl>(dialog, CDlgParameter::kLogFile)->SetFocus();

        const bool closed = PressOk(dialog);
        RunEventsFor(std::chrono::milliseconds(20));
        const auto& messages = DialogHook::Get().shown;
        if (c.focused == 0) {
            EXPECT_TRUE(closed);
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(dialog->settings.Ausschliessen, c.exclude);
            // atoi turns the accepted texts "0" and "86400" into the expected numbers.
            EXPECT_EQ(dialog->settings.Zeittoleranz, std::atoi(c.tolerance));
            EXPECT_EQ(dialog->settings.Sommerzeit, 1);
            EXPECT_EQ(dialog->settings.AbgebrochenBehalten, 1);
            EXPECT_EQ(dialog->settings.Vergleichsprogramm, "kdiff3 \"%1\" \"%2\"");
            EXPECT_EQ(dialog->settings.NamensspalteFuellen, 1);
            EXPECT_EQ(dialog->settings.SortierungBehalten, 0);
            EXPECT_EQ(dialog->settings.BeideSchreibweisen, 0);
            EXPECT_EQ(dialog->settings.NachKopierenVergleichen, 1);
            EXPECT_EQ(dialog->settings.SshProgramm, "");
            EXPECT_EQ(dialog->settings.EntferntesProgramm, "/opt/dolvanik/bin/dolvanik-cli");
        } else {
            // A refusal leaves these two fields at their earlier values even though their controls
            // were changed, unlike Archive in the interval test.
            EXPECT_EQ(dialog->settings.NamensspalteFuellen, 0);
            EXPECT_EQ(dialog->settings.SortierungBehalten, 1);
            EXPECT_FALSE(closed);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].message, c.message);
            EXPECT_TRUE(messages[0].style & wxICON_WARNING);
            EXPECT_EQ(wxWindow::FindFocus(), dialog->FindWindow(c.focused));
            // The field's page is the one shown, whichever page was shown before.
            EXPECT_TRUE(dialog->FindWindow(c.focused)->IsShownOnScreen());
            // The refused field keeps the settings' value.
            if (c.focused == CDlgParameter::kExclude) {
                EXPECT_EQ(dialog->settings.Ausschliessen, "alt");
            } else {
                EXPECT_EQ(dialog->settings.Zeittoleranz, 5);
            }
        }
        dialog->Destroy();
    }
}

// A dialog whose file chooser answers with a prepared path, or is cancelled.
class ChoosingDialog : public CDlgParameter {
  public:
    // An empty answer stands for a cancelled chooser.
    ChoosingDialog(ParameterHost& app, std::string answer)
        : CDlgParameter(nullptr, app, AppSettings()), answer_(answer) {}
    wxString offered;
    // A copy of the application's call record taken when the chooser opens, proving the log is
    // already closed then.
    std::string callsDuringChooser;
    // Null means no snapshot is taken.
    std::string* calls = nullptr;

  protected:
    // On cancel it returns false and leaves the path as offered; otherwise it replaces the path
    // with the prepared answer.
    bool ChooseLogFile(wxString& path) override {
        offered = path;
        if (calls != nullptr) callsDuringChooser = *calls;
        if (answer_.empty()) return false;
        path = wxString::FromUTF8(answer_);
        return true;
    }

  private:
    std::string answer_;
};

// In both rounds the log is closed while the chooser is open and reopened for appending under the
// old name; a chosen file goes only into the dialog's settings and field, not into the
// application's settings.
TEST_F(ParameterDialogTest, TheLogButtonClosesTheLogAroundTheChooserAndContinuesTheOldOne) {
    const fs::path oldLog = dir_ / "old.log";
    const fs::path newLog = dir_ / "new.log";
    for (const std::string& answer : {newLog.string(), std::string()}) {
        SCOPED_TRACE(answer.empty() ? "chooser cancelled" : "file chosen");
        // Rewritten each round, so the second round starts from the same content.
        WriteFile(oldLog, "earlier\r\n");
        app_->settings.Logdatei = oldLog.string();
        // Opened directly rather than through OpenLog, so this opening leaves no token in the call
        // record.
        app_->log.Open(oldLog.string(), true);
        app_->calls.clear();

        ChoosingDialog dialog(*app_, answer);
        dialog.calls = &app_->calls;
        dialog.settings.Logdatei = oldLog.string();
        dialog.settings.RefreshTime = 1000;
        dialog.TransferDataToWindow();
        dialog.OnBrowseLog();

        EXPECT_EQ(dialog.offered, wxString(oldLog.string()));
        EXPECT_EQ(dialog.callsDuringChooser, "close;");
        EXPECT_EQ(app_->calls, "close;open-append;");
        const std::string shown = answer.empty() ? oldLog.string() : answer;
        EXPECT_EQ(dialog.settings.Logdatei, shown);
        EXPECT_EQ(Control<wxTextCtrl>(&dialog, CDlgParameter::kLogFile)->GetValue(),
                  wxString(shown));
        // The old log is in use again and keeps what it held.
        EXPECT_EQ(app_->settings.Logdatei, oldLog.string());
        app_->log.Write("later");
        // Write appends "\r\n", so the old line followed by the new one proves the reopened file
        // was appended to, not emptied.
        EXPECT_EQ(ReadFile(oldLog), "earlier\r\nlater\r\n");
        app_->log.Close();
    }
}

// Answers the settings dialog as a user would: `edit` changes the controls, then OK or
// Abbrechen is pressed.
void AnswerDialog(std::function<void(wxDialog*)> edit, int button) {
    // Captures edit and button by value, because the answer runs later, when the command shows the
    // dialog, after this function has returned.
    DialogHook::Get().answer = [edit, button](wxDialog* dialog) {
        // InitDialog fills the controls from the settings as a shown dialog would, so edit changes
        // controls that already hold the current values.
        dialog->InitDialog();
        if (edit) edit(dialog);
        // The same steps as PressOk; if the dialog refuses, the test fails and the dialog is
        // answered as cancelled.
        if (button == wxID_OK && !(dialog->Validate() && dialog->TransferDataFromWindow())) {
            ADD_FAILURE() << "the dialog refused OK";
            return int(wxID_CANCEL);
        }
        return button;
    };
}

// The keys of section "Parameter" in the order in which the file lists them.
std::vector<std::string> KeyLines(const std::string& profileText) {
    // Keeps every line that holds "=", after dropping a trailing "\r" so a file with CRLF line
    // ends compares the same; headers and blank lines fall out.
    std::vector<std::string> lines;
    std::istringstream in(profileText);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find('=') != std::string::npos) lines.push_back(line);
    }
    return lines;
}

TEST_F(ParameterDialogTest, OkWithoutChangesRewritesAllNineKeysAndLeavesTheLogAlone) {
    const fs::path log = dir_ / "run.log";
    app_->settings.Logdatei = log.string();
    app_->settings.Vergleichsalgorithmus = 0;
    // Opens through the host, so this test expects the record it then clears.
    app_->OpenLog(false);
    app_->log.Write("before");
    app_->calls.clear();

    AnswerDialog(nullptr, wxID_OK);
    RunParameterCommand(nullptr, *app_);

    // All nine keys appear in this fixed order even though none was changed; RDOnly comes before
    // Hidden, unlike the order of the fields.
    EXPECT_EQ(KeyLines(ReadFile(profilePath_)),
              (std::vector<std::string>{"Logdatei=" + log.string(), "Archiv=1", "RDOnly=1",
                                        "Hidden=0", "System=0", "Normal=1",
                                        "Vergleichsalgorithmus=0", "RefreshTime=1000", "Beep=1"}));
    // The log name is unchanged, so no close or open happens and the log started before keeps
    // growing.
    EXPECT_EQ(app_->calls, "");
    app_->log.Write("after");
    EXPECT_EQ(ReadFile(log), "before\r\nafter\r\n");
}

TEST_F(ParameterDialogTest, OkStoresTheNewSettingsInProfileAndApplication) {
    // With 7 neither radio button is ticked, so OK stores -1 in both the application and the
    // profile.
    app_->settings.Vergleichsalgorithmus = 7;  // shows neither button; OK without one stores -1
    AnswerDialog(
        [](wxDialog* dialog) {
            Control<wxCheckBox>(dialog, CDlgParameter::kHidden)->SetValue(true);
            Control<wxCheckBox>(dialog, CDlgParameter::kNormal)->SetValue(false);
            Control<wxCheckBox>(dialog, CDlgParameter::kBeep)->SetValue(false);
            Control<wxTextCtrl>(dialog, CDlgParameter::kRefreshTime)->ChangeValue("250");
        },
        wxID_OK);
    RunParameterCommand(nullptr, *app_);

    const AppSettings& s = app_->settings;
    EXPECT_EQ(s.Hidden, 1);
    EXPECT_EQ(s.Normal, 0);
    EXPECT_EQ(s.Beep, 0);
    EXPECT_EQ(s.RefreshTime, 250);
    EXPECT_EQ(s.Vergleichsalgorithmus, -1);
    // A fresh ProfileFile reads the file from disk, proving the values were written and not only
    // held in memory.
    platform::ProfileFile reread(profilePath_);
    const AppSettings stored = LoadSettings(reread);
    EXPECT_EQ(stored.Hidden, 1);
    EXPECT_EQ(stored.Normal, 0);
    EXPECT_EQ(stored.Beep, 0);
    EXPECT_EQ(stored.RefreshTime, 250);
    EXPECT_EQ(stored.Vergleichsalgorithmus, -1);
    EXPECT_EQ(app_->calls, "");
}

TEST_F(ParameterDialogTest, CancelChangesNothing) {
    app_->settings.RefreshTime = 1500;
    AnswerDialog(
        [](wxDialog* dialog) {
            Control<wxTextCtrl>(dialog, CDlgParameter::kRefreshTime)->ChangeValue("300");
            Control<wxTextCtrl>(dialog, CDlgParameter::kLogFile)->ChangeValue("/tmp/other.log");
        },
        wxID_CANCEL);
    RunParameterCommand(nullptr, *app_);
    // Cancel does not even create the profile file.
    EXPECT_FALSE(fs::exists(profilePath_));
    EXPECT_EQ(app_->settings.RefreshTime, 1500);
    EXPECT_EQ(app_->settings.Logdatei, "");
    EXPECT_EQ(app_->calls, "");
}

// A different name closes the log and opens the new file emptied; a name that differs only in
// letter case keeps the old log open; an empty name closes the log and opens none, and the profile
// stores the name in each case.
TEST_F(ParameterDialogTest, ANewLogNameStartsThatFileEmptyButANewLetterCaseSwitchesNothing) {
    const fs::path oldLog = dir_ / "old.log";
    struct Case {
        std::string newName;
        bool switches;
    };
    const Case cases[] = {
        {(dir_ / "new.log").string(), true},
        {(dir_ / "OLD.LOG").string(), false},
        {"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("new name " + c.newName);
        // Puts text into new.log before each round, so an empty file afterwards proves that
        // switching empties it.
        WriteFile(dir_ / "new.log", "text from before\r\n");
        app_->settings.Logdatei = oldLog.string();
        // Each round starts with old.log open and an empty call record, whatever the round before
        // left.
        app_->log.Close();
        app_->OpenLog(false);
        app_->calls.clear();

        AnswerDialog(
            [&](wxDialog* dialog) {
                Control<wxTextCtrl>(dialog, CDlgParameter::kLogFile)
                    ->ChangeValue(wxString::FromUTF8(c.newName));
            },
            wxID_OK);
        RunParameterCommand(nullptr, *app_);

        platform::ProfileFile reread(profilePath_);
        EXPECT_EQ(LoadSettings(reread).Logdatei, c.newName);
        if (c.switches) {
            EXPECT_EQ(app_->calls, "close;open-new;");
            EXPECT_EQ(app_->settings.Logdatei, c.newName);
            // After an empty name the log stays closed; after a real one it is open.
            EXPECT_EQ(app_->log.IsOpen(), !c.newName.empty());
            if (!c.newName.empty()) {
                EXPECT_EQ(ReadFile(c.newName), "");
            }
        } else {
            EXPECT_EQ(app_->calls, "");
            EXPECT_EQ(app_->settings.Logdatei, oldLog.string());
            EXPECT_TRUE(app_->log.IsOpen());
        }
    }
}

}  // namespace
}  // namespace dolvanik
