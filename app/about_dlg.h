// The About box (template 100): the program's icon, name and version, the logo, and the legend
// of the six flags of the result list.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxSizerItem;
class wxStaticText;

namespace dolvanik {

// "Version:  a, b, c, d" (two blanks after the colon) from a dotted version "a.b.c.d"; parts
// that are missing read 0.
std::string VersionLabel(const std::string& dottedVersion);

// The version this program was built as.
const char* ProgramVersion();

class CAboutDlg : public wxDialog {
  public:
    // Control ids of template 100.
    enum : int { kVersion = 1034 };

    explicit CAboutDlg(wxWindow* parent);

    // The logo's place in the dialog's client coordinates, taken when the dialog is set up.
    wxRect pictureRect;
    // The version label's text; empty until the dialog is set up.
    std::string versionText;

    // Sets the version label and records the logo's place (the framework's initialisation).
    void OnInitDialog();

  private:
    void CreateControls();
    void OnPaint(wxPaintEvent& event);

    // The logo's place in the layout: an empty space of at least the logo's size.
    wxSizerItem* logoPlace_ = nullptr;
    wxStaticText* version_ = nullptr;
};

}  // namespace dolvanik
