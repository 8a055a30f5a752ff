// The clipboard dialog: the names of the chosen rows, with or without their directory, go to the
// clipboard as text, one per line. The dialog stays open for further copies.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

#include "rows/clipboard_text.h"

class wxStaticText;

namespace dolvanik {

class CDlgClip : public wxDialog {
  public:
    static constexpr int kMarked = 1012;
    static constexpr int kInDir1 = 1021;
    static constexpr int kInDir2 = 1022;
    static constexpr int kToClipboard = 1023;
    static constexpr int kWithDirectory = 1024;
    static constexpr int kStatus = 1025;

    // `rows` are the list's rows in its order with their marks; `runDir1` and `runDir2` the
    // directories of the run that the names may be given with.
    CDlgClip(wxWindow* parent, std::vector<ClipRow> rows, std::string runDir1, std::string runDir2);

    // The check boxes' validators exchange them.
    ClipChoices choices;

    // The button "Zwischenablage": puts the names on the clipboard and reports in the status
    // text.
    void OnToClipboard(wxCommandEvent& event);

  private:
    std::vector<ClipRow> rows_;
    std::string runDir1_;
    std::string runDir2_;
    wxStaticText* status_ = nullptr;
};

}  // namespace dolvanik
