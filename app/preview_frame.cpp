#include "app/preview_frame.h"

namespace dolvanik {

CPreviewFrame::CPreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent, const wxString& title)
    : wxPreviewFrame(preview, parent, title) {}

void CPreviewFrame::Initialize() {
    wxPreviewFrame::Initialize();
    // The window is shown after this, by the document manager. Only a shown window can be made
    // the active one, and GTK puts the keys of an inactive window nowhere: without this the
    // preview answers only the mouse.
    CallAfter([this] {
        Raise();
        if (m_previewCanvas != nullptr) m_previewCanvas->SetFocus();
    });
}

wxPreviewFrame* CDocManager::CreatePreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent,
                                                const wxString& title) {
    return new CPreviewFrame(preview, parent, title);
}

}  // namespace dolvanik
