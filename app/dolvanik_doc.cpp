#include "app/dolvanik_doc.h"

#include "app/dolvanik_app.h"
#include "app/window_host.h"
#include "engine/status_texts.h"
#include "frame/main_frame.h"
#include "frame/my_dialog_bar.h"
#include "platform/profile_file.h"
#include "res/string_table.h"
#include "ui/command_ids.h"

namespace dolvanik {

wxIMPLEMENT_DYNAMIC_CLASS(CDolvanikDoc, ResultDocument);

CDolvanikDoc::CDolvanikDoc() {
    Bind(wxEVT_MENU, &CDolvanikDoc::OnCompareCommand, this, ids::kCompare);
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
    const std::string keptTitle = host.GetTitle();
    host.SetTitle(res::LoadString(res::IDS_CANCEL_WITH_ESC));
    // The rows point to the records: they go before the records of the last run.
    host.ClearList();
    result = CompareResult{};
    const CMyDialogBar& directoryBar = *frame->directoryBar;
    CompareRequest request{directoryBar.GetDirectory(1), directoryBar.GetDirectory(2),
                           directoryBar.IsWithSubdirectories() != 0,
                           directoryBar.IsOnlyDir1Subdirectories() != 0, settings};
    request.settingsFile = wxGetApp().Profile().Path();  // named when a setting is not valid
    result = engine_.Run(request);
    host.SetTitle(keptTitle);
    host.UpdateViews();
    if (settings.Beep != 0) host.Signal();
    host.ShowSummary(result.entries);

    engine_.SetSink(nullptr);
}

}  // namespace dolvanik
