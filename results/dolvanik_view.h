// The result list: one row per record of the comparison document, in a list control that asks
// for its texts and pictures only for the rows it shows (a million rows cost no more to show
// than a hundred).
#pragma once

#include <wx/dataview.h>
#include <wx/docview.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/weakref.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/app_settings.h"
#include "engine/compare_entry.h"
#include "results/folder_tree_model.h"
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
    // The records of the selected rows, top to bottom.
    std::vector<CompareEntry*> SelectedRecords();

    // "Ansicht" > "Ordnerbaum": the records of the rows shown as a tree of folders in place of
    // the list. The commands on the rows (sorting, marking, the clipboard, the CSV, printing,
    // copying) keep working on the list's rows, its order and its marks, while the tree is
    // shown. The tree is built when it is first shown and again whenever the rows shown change;
    // the folders that were open stay open where they are still there.
    void SetTreeMode(bool tree);
    bool InTreeMode() const { return treeMode_; }
    // The tree's control and model; none before the tree was first shown.
    wxDataViewCtrl* GetTreeCtrl() const { return tree_.get(); }
    FolderTreeModel* TreeModel() const { return treeModel_.get(); }
    // Opens every folder that holds a file that differs and closes every other.
    void ExpandDifferences();
    // The control that shows the rows: the list, or the tree.
    wxWindow* RowsControl() const;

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

    // The rows' context menu. A right click opens it on the row under the pointer, which it
    // selects alone unless it is selected already; the Menu key and Shift+F10 open it on the
    // focused row. `screenPosition` is the click's, wxDefaultPosition for a key.
    void ShowRowMenu(const wxPoint& screenPosition);
    // The menu for the row's record `record` (nullptr: no row), each item enabled where it can
    // act: the files of the sides the record has, the commands on the rows while some are
    // selected.
    std::unique_ptr<wxMenu> MakeRowMenu(const CompareEntry* record);
    // Whether directory `side` of the last run is on this machine, so that its folders can be
    // shown.
    bool DirectoryHere(int side) const;
    // The record the menu was last opened on, the one its file commands act on; nullptr when it
    // was opened on no row or that row has gone.
    CompareEntry* MenuRecord() const { return menuRecord_; }
    // How the menu is shown, at a place in the list control's coordinates: popped up on the
    // list, where it keeps a loop of its own until it closes. Tests record it instead.
    std::function<void(wxMenu&, const wxPoint&)> showMenu;

  private:
    void OnInitialUpdate();
    void BuildColumns();
    void BuildImageList();
    void OnMouseMove(wxMouseEvent& event);
    // Sorts by `column` in direction `factor` (+1 ascending, -1 descending).
    void SortRowsBy(int column, int factor);
    void OnColumnDragged(wxListEvent& event);
    // Fills the rows from `order_`, leaving out the ones the filter hides; the selection goes
    // with the records. `gone` (sorted) names records of the present rows that have left
    // `order_`.
    void FillRows(const std::vector<const CompareEntry*>& gone = {});
    // After records were compared again: each row shows its record as it is now, where it
    // stands; the rows of `removed` go, and the selection stays with the records.
    void ShowChangedRecords(const std::vector<const CompareEntry*>& removed);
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
    void ForgetSelection() { selectionKnown_ = false; }
    void CreateTree();
    // Builds the tree from the rows shown, keeping open the folders that were open.
    void RebuildTree();
    // The rows shown changed: the tree follows at once while it is shown, else when it is.
    void RowsChanged();
    // Right, Left, "+" and "-" on the tree's current row.
    void OnTreeKey(wxKeyEvent& event);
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
    NameForm nameForm_ = NameForm::kName;  // the name cell of a case-only pair
    bool recompareAfterCopy_ = false;      // the copy's rows are compared again afterwards
    std::string sshProgram_;               // the settings SshProgramm and EntferntesProgramm,
    std::string remoteProgram_;            // for a copy to or from another machine
    CompareEntry* menuRecord_ = nullptr;
    bool fillNameColumn_ = false;
    bool nameWidthByHand_ = false;
    wxWeakRef<wxDataViewCtrl> tree_;
    wxObjectDataPtr<FolderTreeModel> treeModel_;
    bool treeMode_ = false;
    bool treeStale_ = true;        // the rows shown changed since the tree was built
    std::vector<char> selection_;  // one per row, while selectionKnown_
    long selectedCount_ = 0;       // of selection_
    bool selectionKnown_ = false;
    long anchor_ = -1;  // where a range begins; -1: at the focused row

    wxDECLARE_DYNAMIC_CLASS(CDolvanikView);
};

}  // namespace dolvanik
