// The marking dialog: which flags to mark, whether to clear the marks first and whether the
// marked rows go to the top of the list.
#pragma once

#include <wx/dialog.h>

#include "rows/marking.h"

namespace dolvanik {

class CDlgMarkieren : public wxDialog {
  public:
    static constexpr int kUnequal = 1007;
    static constexpr int kOnlyInSource = 1008;
    static constexpr int kSourceNewer = 1009;
    static constexpr int kSourceOlder = 1010;
    static constexpr int kMarkedToTop = 1011;
    static constexpr int kClearFirst = 1012;

    explicit CDlgMarkieren(wxWindow* parent);

    // The choices before the dialog is shown, and as the user left them after OK. The check
    // boxes' validators exchange them.
    MarkChoices choices;
};

}  // namespace dolvanik
