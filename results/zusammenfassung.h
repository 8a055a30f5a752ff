// The summary dialog at the end of a comparison run: each flag with its icon, description and
// the number of records that carry it, and under "<>" how many of those could not be read.
#pragma once

#include <wx/dialog.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/compare_entry.h"

class wxStaticText;

namespace dolvanik {

class CZusammenfassung : public wxDialog {
  public:
    // How the run ended, as the title says.
    enum class RunEnd { kComplete, kCancelled, kCancelledKept };

    // Control ids of the six counts (in the dialog's row order) and of the two headings.
    static constexpr std::array<int, 6> kCountIds = {1035, 1036, 1037, 1038, 1039, 1040};
    static constexpr int kHeadingDescription = 1041;
    static constexpr int kHeadingCount = 1042;
    // The line under "<>" with the number of pairs whose content could not be read, shown only
    // when there are any.
    static constexpr int kUnreadableId = 1043;

    // The counts are taken from `entries` now, once.
    CZusammenfassung(const std::vector<CompareEntry*>& entries, wxWindow* parent,
                     RunEnd end = RunEnd::kComplete);

    // The count text of row 0 to 5, as shown.
    wxString CountText(int row) const;
    // The line under "<>", as shown; empty when the dialog has none.
    wxString UnreadableText() const;

  private:
    void CreateControls(const std::array<int, 6>& counts, int unreadable,
                        const std::vector<std::string>& unchecked);

    std::array<wxStaticText*, 6> counts_{};
    wxStaticText* unreadable_ = nullptr;
};

}  // namespace dolvanik
