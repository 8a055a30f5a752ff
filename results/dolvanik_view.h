// The result list: one row per record of the comparison document, in a list control that asks
// for its texts and pictures only for the rows it shows (a million rows cost no more to show
// than a hundred).
#pragma once

#include <wx/docview.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/weakref.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/app_settings.h"
#include "engine/compare_entry.h"
#include "rows/row_filter.h"
#include "rows/row_text.h"

namespace dolvanik {
namespace platform {
class ProfileFile;
}
struct CompareResult;
class CDolvanikView;
class CFilterBar;

// The list control of the view: virtual report mode, texts and pictures from the view's rows.
class CResultListCtrl : public wxListCtrl {
  public:
    CResultListCtrl(wxWindow* parent, CDolvanikView* view);
    void DetachView() { view_ = nullptr; }

  protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    int OnGetItemColumnImage(long item, long column) const override;

  private:
    CDolvanikView* view_;
};

class CDolvanikView : public wxView {
  public:
    // The default widths of the six columns, in pixels.
    static constexpr std::array<int, kColumnCount> kDefaultWidths = {74, 200, 64, 104, 64, 104};
    static constexpr int kImageSize = 14;
    // A column's width within the range a column may have (kept to it when the settings file's
    // "Layout" is read and when it is saved): narrow enough to leave the rows drawn, wide
    // enough to be seen and grabbed.
    static constexpr int kMinColumnWidth = 20;
    static constexpr int kMaxColumnWidth = 4000;
    static int ColumnWidthInRange(int64_t width);

    // The direction of the next header-click sort of each column, shared by every view of the
    // process.
    static int sortDirection[kColumnCount];

    CDolvanikView();
    ~CDolvanikView() override;

    // The profile whose section "Layout" holds the column widths (not owned).
    static void SetLayoutProfile(platform::ProfileFile* profile);

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    // The framework's printing and preview print the rows in their current order.
    wxPrintout* OnCreatePrintout() override;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    bool OnClose(bool deleteWindow) override;
    // The window title never names the document.
    void OnChangeFilename() override {}

    wxListCtrl* GetListCtrl() const { return list_.get(); }
    // The rows shown: the records of the result that the filter lets through.
    long GetRowCount() const { return static_cast<long>(rows_.size()); }

    // The filter of the rows: which flags are shown, and a pattern for the names. A change
    // fills the rows again from the result without a new run, in the present order; a row that
    // stays keeps its selection, a hidden row loses its selection and its mark.
    const RowFilter& Filter() const { return filter_; }
    void SetFlagShown(uint32_t flag, bool shown);
    void SetNamePattern(std::string_view text);
    // Hides or shows the "=" rows ("Ansicht" > "Nur Unterschiede", the filter's "=" switch).
    void SetHideEqual(bool hide) { SetFlagShown(kFlagEqual, !hide); }
    bool HidesEqual() const { return !filter_.FlagShown(kFlagEqual); }
    // The settings that concern the list: hiding, the name column's filling, the kept sort.
    void TakeSettings(const AppSettings& settings);
    // The records of the result that the list does not show.
    long HiddenCount() const { return static_cast<long>(order_.size() - rows_.size()); }
    // The status line's text while nothing else is shown: the number of hidden rows while
    // there are any, "Bereit" otherwise.
    wxString IdleText() const;

    // The bar above the list with the filter's switches and name field.
    CFilterBar* FilterBar() const { return filterBar_.get(); }
    bool FilterBarShown() const;
    void ShowFilterBar(bool show);
    // Writes whether the filter bar is hidden to section "Layout" (a profile that never hid it
    // stays without the key).
    void SaveFilterBarShown(platform::ProfileFile& profile) const;
    // The number of records of each flag in the whole result, in the summary's order.
    std::array<int, 6> WholeResultCounts() const;
    // The record of a row, or nullptr outside the list.
    CompareEntry* RowEntry(long row) const;
    int CountSelectedRows() const;

    // Deletes every row and repaints the list at once: the records behind the rows are about
    // to go.
    void DeleteAllRows();

    // The texts and the picture of a cell as the list shows them.
    wxString CellText(long row, long column) const;
    int CellImage(long row, long column) const;

    // Sorts the rows by a column (0 to 5) with the column's current direction, or puts the
    // marked rows first (kMarkedFirst). Each row keeps its selection. The header shows the
    // column and direction of a sort by a column.
    void SortRows(int column);
    // Whether the rows of a new run are sorted as the last sort by a column sorted them, rather
    // than shown in the order of the scan.
    void SetKeepSort(bool keep) { keepSort_ = keep; }

    // When switched on, the name column takes the width that the other columns leave in the
    // list until the user sets its width by hand; the profile keeps which.
    void SetFillNameColumn(bool fill);
    bool NameWidthByHand() const { return nameWidthByHand_; }
    void FitNameColumn();
    // Writes the column widths and whether the name column's was set by hand to section
    // "Layout".
    void SaveColumnWidths(platform::ProfileFile& profile) const;
    // The records of the rows in the list's current order.
    std::vector<const CompareEntry*> RowsInOrder() const;

    // Ctrl+A: selects every row shown.
    void SelectAllRows();
    // Ctrl+C: the names of the selected rows, one a line, on the clipboard; false when no row
    // is selected or the clipboard refuses them.
    bool CopySelectedNames();

    // The commands on the rows.
    void OnColumnClick(wxListEvent& event);
    void OnMarkRecords(wxCommandEvent& event);
    void OnCopyMarked(wxCommandEvent& event);
    void OnNamesToClipboard(wxCommandEvent& event);

    // The status line text for the mouse at `position` (list window coordinates): the flag
    // description of the row there, empty below the last row.
    wxString StatusTextAt(const wxPoint& position) const;

  private:
    void OnInitialUpdate();
    void BuildColumns();
    void BuildImageList();
    void OnMouseMove(wxMouseEvent& event);
    // Sorts by `column` in direction `factor` (+1 ascending, -1 descending).
    void SortRowsBy(int column, int factor);
    void OnColumnDragged(wxListEvent& event);
    // Fills the rows from `order_`, leaving out the ones the filter hides; the selection goes
    // with the records.
    void FillRows();
    // After a change of the filter: the rows filled again, the bar and the status line told.
    void FilterChanged();
    void ShowIdleText() const;
    // The selection of every row, kept here: the control answers for one row at a time, at a
    // cost that grows with the number of selected rows (a million rows with 100,000 selected
    // take half a minute to read). The control's events for single rows keep it up to date;
    // only when the control's count of selected rows disagrees is it read again, which is
    // quick then (a click leaves one row selected). The selection of a range, which the control
    // would make without telling which rows, is made here (SelectRangeTo).
    const std::vector<char>& Selection();
    // Selects exactly the rows set in `selection` (one per row) with as few changes of single
    // rows as the control allows: all rows at once, then the exceptions.
    void SetSelection(std::vector<char> selection);
    // The control's event for one row (or every row, index -1) selected or deselected.
    void OnRowSelected(wxListEvent& event, bool selected);
    // Shift with a click or a key that moves in the rows: the rows from the anchor (the row of
    // the last click or move without Shift) to `row` are selected, in addition to the others
    // with Ctrl; `row` takes the focus.
    void SelectRangeTo(long row, bool add);
    void OnRowsMouse(wxMouseEvent& event);
    void OnRowsKey(wxKeyEvent& event);
    // The last result of the document, none without a document.
    CompareResult* Result() const;

    wxWeakRef<CResultListCtrl> list_;
    std::unique_ptr<wxImageList> imageList_;
    // Every record of the result in the list's order, the hidden ones included (a stable sort
    // of them all orders the rows shown as a sort of those alone would).
    std::vector<CompareEntry*> order_;
    std::vector<CompareEntry*> rows_;  // not owned: the document's result owns the records
    RowFilter filter_;
    wxWeakRef<CFilterBar> filterBar_;
    // The last sort by a column, repeated on the rows of a new run: -1 for none.
    int sortColumn_ = -1;
    int sortFactor_ = 1;
    bool keepSort_ = false;
    bool fillNameColumn_ = false;
    bool nameWidthByHand_ = false;
    std::vector<char> selection_;  // one per row, while selectionKnown_
    long selectedCount_ = 0;       // of selection_
    bool selectionKnown_ = false;
    long anchor_ = -1;  // where a range begins; -1: at the focused row

    wxDECLARE_DYNAMIC_CLASS(CDolvanikView);
};

}  // namespace dolvanik
