// The document the result list shows: the window's front end keeps the result of its last
// comparison run here, and the list's rows, its dialogs, the printout and the main window's
// enabling rules read the records and the run's directories from it.
#pragma once

#include <wx/docview.h>

#include <vector>

#include "engine/compare_request.h"

namespace dolvanik {

// The hint of a view update after records of the result were compared again in place: the views
// keep their rows where they stand and show what the records are now; `removed` are the records
// that left the result (their files are gone from both sides).
class RecordsChanged : public wxObject {
  public:
    std::vector<const CompareEntry*> removed;
};

class ResultDocument : public wxDocument {
  public:
    CompareResult result;  // empty until the first run

    // Compares `records` of the result again without a run and updates the views with
    // RecordsChanged. Only the window's document has the engine for it.
    virtual void RecompareRecords(const std::vector<CompareEntry*>& records) { (void)records; }

  private:
    wxDECLARE_ABSTRACT_CLASS(ResultDocument);
};

}  // namespace dolvanik
