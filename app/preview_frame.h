// The print preview's window, and the document manager that opens it. wx's own preview frame,
// with the keyboard in it as soon as it shows: Escape closes it, the arrow and page keys page
// through it.
#pragma once

#include <wx/docview.h>
#include <wx/print.h>

namespace dolvanik {

class CPreviewFrame : public wxPreviewFrame {
  public:
    CPreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent, const wxString& title);

    // The preview's controls; the window then takes the keyboard once it is on the screen.
    void Initialize() override;
};

class CDocManager : public wxDocManager {
  public:
    CDocManager() : wxDocManager(0, true) {}

  protected:
    wxPreviewFrame* CreatePreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent,
                                       const wxString& title) override;
};

}  // namespace dolvanik
