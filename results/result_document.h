// The document the result list shows: the window's front end keeps the result of its last
// comparison run here, and the list's rows, its dialogs, the printout and the main window's
// enabling rules read the records and the run's directories from it.
#pragma once

#include <wx/docview.h>

#include "engine/compare_request.h"

namespace dolvanik {

class ResultDocument : public wxDocument {
  public:
    CompareResult result;  // empty until the first run

  private:
    wxDECLARE_ABSTRACT_CLASS(ResultDocument);
};

}  // namespace dolvanik
