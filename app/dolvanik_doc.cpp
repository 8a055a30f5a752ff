#include "app/dolvanik_doc.h"

#include "app/dolvanik_app.h"
#include "app/window_host.h"
#include "frame/main_frame.h"
#include "ui/command_ids.h"

namespace dolvanik {

wxIMPLEMENT_DYNAMIC_CLASS(CDolvanikDoc, wxDocument);

CDolvanikDoc::CDolvanikDoc() {
    Bind(wxEVT_MENU, &CDolvanikDoc::OnCompareCommand, this, ids::kCompare);
}

void CDolvanikDoc::OnCompareCommand(wxCommandEvent&) {
    CMainFrame* frame = wxGetApp().MainFrame();
    if (frame == nullptr || Host() != nullptr) return;  // no window, or a run is busy
    CWindowHost host(wxGetApp(), *frame, frame->GetActiveView(), *this);
    SetHost(&host);
    OnCompare();
    SetHost(nullptr);
}

}  // namespace dolvanik
