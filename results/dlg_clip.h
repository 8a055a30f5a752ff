// The clipboard dialog: the names of the chosen rows, with or without their directory, go to the
// clipboard as text, one per line. The dialog stays open for further copies.
#pragma once

#include <wx/dialog.h>

#include <string>

#include "rows/clipboard_text.h"

class wxStaticText;

namespace dolvanik {

class CDolvanikView;
struct CompareResult;

class CDlgClip : public wxDialog {
  public:
    static constexpr int kMarked = 1012;
    static constexpr int kInDir1 = 1021;
    static constexpr int kInDir2 = 1022;
    static constexpr int kToClipboard = 1023;
    static constexpr int kWithDirectory = 1024;
    static constexpr int kStatus = 1025;

    CDlgClip(wxWindow* parent, CDolvanikView* view, const CompareResult* result);

    ClipChoices choices;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // The button "Zwischenablage": puts the names on the clipboard and reports in the status
    // text.
    void OnToClipboard(wxCommandEvent& event);
    wxString StatusText() const;
    // The text of the last press, as it went to the clipboard (UTF-8).
    const std::string& LastText() const { return lastText_; }

  private:
    CDolvanikView* view_;
    const CompareResult* result_;
    wxStaticText* status_ = nullptr;
    std::string lastText_;
};

}  // namespace dolvanik
