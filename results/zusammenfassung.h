// The summary dialog at the end of a comparison run: each flag with its icon, description and
// the number of records that carry it.
#pragma once

#include <wx/dialog.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/compare_entry.h"

class wxStaticText;

namespace dolvanik {

class CZusammenfassung : public wxDialog {
  public:
    // Control ids of the six counts (in the dialog's row order) and of the two headings.
    static constexpr std::array<int, 6> kCountIds = {1035, 1036, 1037, 1038, 1039, 1040};
    static constexpr int kHeadingDescription = 1041;
    static constexpr int kHeadingCount = 1042;

    // The counts are taken from `entries` now, once.
    CZusammenfassung(const std::vector<CompareEntry*>& entries, wxWindow* parent);

    // The count text of row 0 to 5, as shown.
    wxString CountText(int row) const;

  private:
    void CreateControls(const std::array<int, 6>& counts);

    std::array<wxStaticText*, 6> counts_{};
};

}  // namespace dolvanik
