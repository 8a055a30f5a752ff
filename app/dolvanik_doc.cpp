#include "app/dolvanik_doc.h"

#include "app/dolvanik_app.h"
#include "app/window_host.h"
#include "frame/command_ids.h"
#include "frame/main_frame.h"

namespace dolvanik {

wxIMPLEMENT_DYNAMIC_CLASS(CDolvanikDoc, wxDocument);

wxBEGIN_EVENT_TABLE(CDolvanikDoc, wxDocument)
    EVT_MENU(ids::kCompare, CDolvanikDoc::OnCompareCommand) wxEND_EVENT_TABLE()

        CDolvanikDoc::CDolvanikDoc() = default;

void CDolvanikDoc::OnCompareCommand(wxCommandEvent&) {
    CMainFrame* frame = wxGetApp().MainFrame();
    if (frame == nullptr || Host() != nullptr) return;  // no window, or a run is busy
    CWindowHost host(wxGetApp(), *frame, frame->GetActiveView(), *this);
    SetHost(&host);
    OnCompare();
    SetHost(nullptr);
}

}  // namespace dolvanik
