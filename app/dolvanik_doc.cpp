#include "app/dolvanik_doc.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <atomic>
#include <cstdlib>
#include <optional>

#include "app/dolvanik_app.h"
#include "app/window_host.h"
#include "engine/status_texts.h"
#include "frame/main_frame.h"
#include "frame/my_dialog_bar.h"
#include "manifest/manifest.h"
#include "platform/path.h"
#include "platform/profile_file.h"
#include "remote/connections.h"
#include "remote/remote_source.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "results/dolvanik_view.h"
#include "transfer/transfer_run.h"
#include "transfer/tree_side.h"
#include "ui/command_ids.h"

namespace dolvanik {

wxIMPLEMENT_DYNAMIC_CLASS(CDolvanikDoc, ResultDocument);

namespace {

// How the window reaches a directory on another machine: through ssh, which the status bar tells
// while it lasts (a connection may take seconds). The window has no terminal for a password
// prompt: ssh may not ask unless SSH_ASKPASS names a program that asks in a window of its own.
remote::Connections WindowConnections(const AppSettings& settings, CWindowHost& host) {
    return remote::Connections(
        remote::FrontEndConnectOptions(settings.SshProgramm, settings.EntferntesProgramm, false),
        [&host](const std::string& machine) {
            host.SetPaneText(kPaneMessage, res::Format<res::IDS_CONNECTING>(machine), true);
        });
}

// The trees of a run, each through a connection of its own: a far end walks one tree at a time.
TreeOpener TreeOpenerFor(const AppSettings& settings, CWindowHost& host) {
    return [settings, &host](const std::string& dir, const TreePoll& poll, std::string& error) {
        remote::Connections own = WindowConnections(settings, host);
        return remote::OpenTree(dir, own, poll, error);
    };
}

// The trees through the connections `connections` keeps.
TreeOpener TreeOpenerOn(remote::Connections& connections) {
    return [&connections](const std::string& dir, const TreePoll& poll, std::string& error) {
        return remote::OpenTree(dir, connections, poll, error);
    };
}

}  // namespace

CDolvanikDoc::CDolvanikDoc() {
    Bind(wxEVT_MENU, &CDolvanikDoc::OnCompareCommand, this, ids::kCompare);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnRecompareSelected(); }, ids::kRecompareSelected);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnSaveManifest(); }, ids::kSaveManifest);
}

void CDolvanikDoc::OnCompareCommand(wxCommandEvent&) {
    OnCompare();
}

void CDolvanikDoc::OnCompare() {
    CMainFrame* frame = wxGetApp().MainFrame();
    if (frame == nullptr || engine_.Sink() != nullptr) return;  // no window, or a run is busy
    // Tool bar buttons and menus take no focus: what is typed joins its history now.
    frame->directoryBar->TakeTypedDirectories();
    const AppSettings settings = wxGetApp().settings;
    CWindowHost host(wxGetApp(), *frame, frame->GetActiveView(), *this);
    StatusTexts texts(host);
    engine_.SetSink(&texts);

    texts.RunStarting(settings.RefreshTime);
    host.SetTitle(res::LoadString(res::IDS_CANCEL_WITH_ESC));
    // The rows point to the records: they go before the records of the last run.
    host.ClearList();
    result = CompareResult{};
    const CMyDialogBar& directoryBar = *frame->directoryBar;
    CompareRequest request{directoryBar.GetDirectory(1), directoryBar.GetDirectory(2),
                           directoryBar.IsWithSubdirectories() != 0,
                           directoryBar.IsOnlyDir1Subdirectories() != 0, settings};
    request.keepFinishedOnCancel = settings.AbgebrochenBehalten != 0;
    request.settingsFile = wxGetApp().Profile().Path();  // named when a setting is not valid
    request.openTree = TreeOpenerFor(settings, host);
    result = engine_.Run(request);
    // The list of a cancelled run that kept its finished pairs is not the whole comparison: the
    // title says so until the next run.
    const bool incomplete = result.cancelled && request.keepFinishedOnCancel;
    const std::string& appTitle = res::LoadString(res::IDS_APP_TITLE);
    host.SetTitle(incomplete ? appTitle + " - " + res::LoadString(res::IDS_INCOMPLETE_RESULT)
                             : appTitle);
    host.UpdateViews();
    // The run's failures went into the log too: a log that did not take them is told of once.
    if (const std::string logFailure = wxGetApp().TakeLogFailure(); !logFailure.empty()) {
        host.ShowMessage(logFailure);
    }
    if (settings.Beep != 0) host.Signal();
    using RunEnd = CZusammenfassung::RunEnd;
    host.ShowSummary(result.entries, incomplete         ? RunEnd::kCancelledKept
                                     : result.cancelled ? RunEnd::kCancelled
                                                        : RunEnd::kComplete);

    engine_.SetSink(nullptr);
    frame->FocusList();
}

void CDolvanikDoc::OnSaveManifest() {
    CMainFrame* frame = wxGetApp().MainFrame();
    if (frame == nullptr || engine_.Sink() != nullptr) return;
    frame->directoryBar->TakeTypedDirectories();
    const std::string dirs[2] = {frame->directoryBar->GetDirectory(1),
                                 frame->directoryBar->GetDirectory(2)};
    const wxString appTitle = wxString::FromUTF8(res::LoadString(res::IDS_APP_TITLE));
    // A manifest is not a tree to record again: only a directory is offered.
    const bool directory[2] = {!manifest::IsManifestPath(dirs[0]),
                               !manifest::IsManifestPath(dirs[1])};
    int side = directory[0] ? 1 : 2;
    if (directory[0] && directory[1]) {
        wxMessageDialog ask(
            frame, wxString::FromUTF8(res::Format<res::IDS_MANIFEST_WHICH>(dirs[0], dirs[1])),
            appTitle, wxYES_NO | wxCANCEL | wxICON_QUESTION);
        ask.SetYesNoCancelLabels("Verzeichnis &1", "Verzeichnis &2", "Abbrechen");
        const int answer = ask.ShowModal();
        if (answer == wxID_CANCEL) return;
        side = answer == wxID_YES ? 1 : 2;
    } else if (!directory[0] && !directory[1]) {
        return;
    }
    wxFileDialog dialog(frame, wxString::FromUTF8(res::StringPrompt(ids::kSaveManifest)),
                        wxString(), "manifest.mtree",
                        "mtree (*.mtree)|*.mtree|Alle Dateien (*.*)|*.*",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return;
    const std::string path(dialog.GetPath().fn_str());

    const AppSettings settings = wxGetApp().settings;
    CompareRequest request{dirs[0], dirs[1], frame->directoryBar->IsWithSubdirectories() != 0,
                           false, settings};
    request.settingsFile = wxGetApp().Profile().Path();
    std::string error;
    std::optional<ExclusionFilter> exclusions = MakeExclusions(request, error);
    if (!exclusions) {
        wxMessageBox(wxString::FromUTF8(error), appTitle, wxOK | wxICON_WARNING, frame);
        return;
    }
    CWindowHost host(wxGetApp(), *frame, frame->GetActiveView(), *this);
    StatusTexts texts(host);
    texts.RunStarting(settings.RefreshTime);
    const std::string title = host.GetTitle();
    host.SetTitle(res::LoadString(res::IDS_CANCEL_WITH_ESC));
    std::atomic<bool> stop{false};
    WalkRules rules = manifest::ManifestRules(request, &*exclusions);
    rules.stop = &stop;
    rules.poll = [&texts] { return texts.CancelRequested(); };
    int code = 0;
    int unreadable = 0;
    std::unique_ptr<TreeSource> tree =
        TreeOpenerFor(settings, host)(dirs[side - 1], rules.poll, error);
    if (tree) {
        code = manifest::WriteMtreeFile(*tree, rules, path, &texts, error, unreadable);
        stop.store(true);
        tree.reset();
    }
    host.SetTitle(title);
    texts.ShowRecordCount(static_cast<int32_t>(result.entries.size()));
    if (!tree && error.empty()) return;  // cancelled while it connected
    if (code == ECANCELED) return;
    if (code != 0 || !error.empty()) {
        const std::string text = !error.empty() ? error
                                                : res::Format<res::IDS_MANIFEST_NOT_WRITTEN>(
                                                      path, FormatSystemError(code));
        wxMessageBox(wxString::FromUTF8(text), appTitle, wxOK | wxICON_WARNING, frame);
    }
    if (settings.Beep != 0) host.Signal();
}

void CDolvanikDoc::OnRecompareSelected() {
    CMainFrame* frame = wxGetApp().MainFrame();
    CDolvanikView* view = frame != nullptr ? frame->GetActiveView() : nullptr;
    if (view != nullptr) RecompareRecords(view->SelectedRecords());
}

void CDolvanikDoc::RecompareRecords(const std::vector<CompareEntry*>& records) {
    CMainFrame* frame = wxGetApp().MainFrame();
    if (frame == nullptr || engine_.Sink() != nullptr || records.empty()) return;
    const AppSettings settings = wxGetApp().settings;
    CWindowHost host(wxGetApp(), *frame, frame->GetActiveView(), *this);
    StatusTexts texts(host);
    engine_.SetSink(&texts);
    texts.RunStarting(settings.RefreshTime);
    const std::string title = host.GetTitle();
    host.SetTitle(res::LoadString(res::IDS_CANCEL_WITH_ESC));
    // A file only in directory 1 is looked for in directory 2 where the copy puts it: under the
    // spelling directory 2 already has for its directories.
    const std::string dir1 = platform::WithTrailingSeparator(result.runDir1);
    const std::string dir2 = platform::WithTrailingSeparator(result.runDir2);
    SpellingCache spellings;
    // A far directory is connected to once: its connection serves the comparison's reading and
    // the spellings. The write halves are opened at the first name asked for.
    remote::Connections connections = WindowConnections(settings, host);
    std::optional<TreeSide> source;
    std::optional<TreeSide> target;
    const RecompareOutcome outcome = engine_.Recompare(
        result, records, settings,
        [&](const CompareEntry& entry) {
            if (!source) {
                source = OpenTreeSide(dir1, connections, false);
                target = OpenTreeSide(dir2, connections, true);
            }
            if (!source->tree || !target->tree) return std::string(entry.name);
            return TargetRelativeName(*source->tree, *target->tree, entry, &spellings);
        },
        TreeOpenerOn(connections));
    host.SetTitle(title);
    RecordsChanged changed;
    changed.removed = outcome.removed;
    UpdateAllViews(nullptr, &changed);
    const int compared = outcome.compared;
    const int removed = static_cast<int>(outcome.removed.size());
    host.SetPaneText(kPaneMessage,
                     outcome.cancelled
                         ? res::Format<res::IDS_RECOMPARE_CANCELLED>(compared, records.size())
                     : removed > 0 ? res::Format<res::IDS_RECOMPARED_REMOVED>(compared, removed)
                                   : res::Format<res::IDS_RECOMPARED>(compared),
                     true);
    texts.ShowRecordCount(static_cast<int32_t>(result.entries.size()));
    if (const std::string logFailure = wxGetApp().TakeLogFailure(); !logFailure.empty()) {
        host.ShowMessage(logFailure);
    }
    engine_.SetSink(nullptr);
    frame->FocusList();
}

}  // namespace dolvanik
