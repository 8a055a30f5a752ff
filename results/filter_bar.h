// The bar above the result list that says which rows it shows: a switch for each flag with its
// picture and the number of records of the whole result that carry it, and a field for a name
// pattern. The view holds the filter; the bar shows it and hands the user's changes to the view.
#pragma once

#include <wx/panel.h>
#include <wx/timer.h>

#include <array>
#include <cstdint>

class wxToggleButton;
class wxSearchCtrl;
class wxSizer;

namespace dolvanik {

class CDolvanikView;
class RowFilter;

class CFilterBar : public wxPanel {
  public:
    // The name typed is applied this long after the last key, so that typing never waits for
    // the rows of a long list to be filtered for every letter.
    static constexpr int kNameDelayMs = 150;

    CFilterBar(wxWindow* parent, CDolvanikView& view);

    // Counts the records of each flag in the view's whole result again (the rows hidden
    // included): after a run, and whenever the flags of records have changed.
    void RefreshCounts();
    // Shows `filter` on the switches and in the field, sending nothing.
    void ShowFilter(const RowFilter& filter);

    // The switch of a flag (kFlagEqual, ...), or nullptr.
    wxToggleButton* Switch(uint32_t flag) const;
    wxSearchCtrl* NameField() const { return name_; }
    // The number each switch shows, in the summary's order (=, 1<2D, 2<1D, <>, 1, 2).
    const std::array<int, 6>& Counts() const { return counts_; }
    // Applies the name typed at once (Enter, or the end of the pause after the last key).
    void ApplyName();
    bool NamePending() const { return nameTimer_.IsRunning(); }

    // Whether the name field stands below the switches, as it does in a narrow window.
    bool NameBelow() const { return nameBelow_; }

  private:
    void OnSwitch(size_t index);
    void ShowCounts();
    void PlaceNameField();

    CDolvanikView& view_;
    std::array<wxToggleButton*, 6> switches_{};  // in the summary's order
    std::array<int, 6> counts_{};
    wxSearchCtrl* name_ = nullptr;
    wxTimer nameTimer_;
    wxSizer* switchRow_ = nullptr;
    bool nameBelow_ = false;
};

}  // namespace dolvanik
