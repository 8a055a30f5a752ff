#include "results/dolvanik_view.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "engine/flag_table.h"
#include "platform/profile_file.h"
#include "remote/location.h"
#include "res/format_text.h"
#include "res/icons/pictures.h"
#include "res/string_table.h"
#include "results/dlg_clip.h"
#include "results/dlg_copy.h"
#include "results/dlg_markieren.h"
#include "results/filter_bar.h"
#include "results/list_printout.h"
#include "results/result_document.h"
#include "rows/clipboard_text.h"
#include "rows/flag_counts.h"
#include "rows/marking.h"
#include "rows/row_order.h"
#include "rows/row_sort.h"
#include "transfer/tree_side.h"
#include "ui/command_ids.h"
#include "ui/display_text.h"
#include "ui/menu_table.h"
#include "ui/work_beside_window.h"

// GTK's own moves of the tree's cursor, which wx does not offer: wx's setting of the current
// row leaves GTK's keyboard cursor where it was. The build has no GTK development headers, so
// the one call is declared here; wx names the widget type already.
extern "C" {
void g_signal_emit_by_name(void* instance, const char* signal, ...);
}

namespace dolvanik {
namespace {

// The tree's signals that its own keys emit: a step to the next row, and to the folder above.
void MoveTreeCursor(wxDataViewCtrl& tree, int rows) {
    constexpr int kDisplayLines = 3;  // GTK_MOVEMENT_DISPLAY_LINES
    int done = 0;
    g_signal_emit_by_name(tree.GtkGetTreeView(), "move-cursor", kDisplayLines, rows, &done);
}

void MoveTreeCursorToParent(wxDataViewCtrl& tree) {
    int done = 0;
    g_signal_emit_by_name(tree.GtkGetTreeView(), "select-cursor-parent", &done);
}

platform::ProfileFile* g_layoutProfile = nullptr;
// The key of section "Layout" that says the name column's width was set by hand.
constexpr const char* kNameWidthByHandKey = "col1fest";
// The key of section "Layout" that says whether the filter bar is shown (1, the default) or not.
constexpr const char* kFilterBarKey = "Filterleiste";

// The window of the list control that shows the rows (below the header), found among its
// children: its class is private to the control.
wxWindow* RowsWindow(wxListCtrl& list) {
    for (wxWindow* child : list.GetChildren()) {
        if (static_cast<const void*>(child) == static_cast<const void*>(list.m_mainWin)) {
            return child;
        }
    }
    return &list;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CDolvanikView, wxView);

int CDolvanikView::sortDirection[kColumnCount] = {1, 1, 1, 1, 1, 1};

CResultListCtrl::CResultListCtrl(wxWindow* parent, CDolvanikView* view)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxBORDER_THEME),
      view_(view) {}

wxString CResultListCtrl::OnGetItemText(long item, long column) const {
    return view_ == nullptr ? wxString() : view_->CellText(item, column);
}

int CResultListCtrl::OnGetItemImage(long item) const {
    return OnGetItemColumnImage(item, 0);
}

int CResultListCtrl::OnGetItemColumnImage(long item, long column) const {
    return view_ == nullptr ? -1 : view_->CellImage(item, column);
}

CDolvanikView::CDolvanikView() {
    for (int& direction : sortDirection) direction = 1;
}

CDolvanikView::~CDolvanikView() {
    if (filterBar_) filterBar_->Destroy();
    if (list_) {
        list_->DetachView();
        list_->Destroy();
    }
}

void CDolvanikView::SetLayoutProfile(platform::ProfileFile* profile) {
    g_layoutProfile = profile;
}

CompareResult* CDolvanikView::Result() const {
    auto* document = dynamic_cast<ResultDocument*>(GetDocument());
    return document == nullptr ? nullptr : &document->result;
}

bool CDolvanikView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    // The single document's view lives in the main window, below the bars.
    auto* frame = dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow());
    if (frame == nullptr) return false;
    SetFrame(frame);
    // The filter bar stands above the list, and comes before it in the tab order.
    filterBar_ = new CFilterBar(frame, *this);
    filterBar_->Show(g_layoutProfile == nullptr ||
                     g_layoutProfile->GetInt("Layout", kFilterBarKey, 1) != 0);
    list_ = new CResultListCtrl(frame, this);
    wxWindow* rows = RowsWindow(*list_);
    rows->Bind(wxEVT_MOTION, &CDolvanikView::OnMouseMove, this);
    // The user changes the selection with the mouse and the keys; the control reports the
    // changes of single rows, and the view makes the ranges.
    for (const auto type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN}) {
        rows->Bind(type, &CDolvanikView::OnRowsMouse, this);
    }
    rows->Bind(wxEVT_KEY_DOWN, &CDolvanikView::OnRowsKey, this);
    list_->Bind(wxEVT_LIST_ITEM_SELECTED,
                [this](wxListEvent& event) { OnRowSelected(event, true); });
    list_->Bind(wxEVT_LIST_ITEM_DESELECTED,
                [this](wxListEvent& event) { OnRowSelected(event, false); });
    list_->Bind(wxEVT_LIST_COL_CLICK, &CDolvanikView::OnColumnClick, this);
    list_->Bind(wxEVT_LIST_COL_END_DRAG, &CDolvanikView::OnColumnDragged, this);
    list_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        FitNameColumn();
        event.Skip();
    });
    // Keys on the rows; in the directory fields the same keys edit the text.
    std::vector<wxAcceleratorEntry> keys;
    for (const ids::ListShortcut& key : ids::ListShortcuts()) {
        keys.emplace_back(key.modifiers, key.keyCode, key.command);
    }
    list_->SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
    list_->Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { SelectAllRows(); }, wxID_SELECTALL);
    for (const int copy : {static_cast<int>(wxID_COPY), ids::kRowCopyNames}) {
        list_->Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { CopySelectedNames(); }, copy);
    }
    // The context menu: from the mouse as the system reports it, from the keys here (the rows'
    // window would take the Menu key and Shift+F10 as keys of its own).
    list_->Bind(wxEVT_CONTEXT_MENU, [this, rows](wxContextMenuEvent& event) {
        // A right click on the header is no click on a row.
        if (event.GetPosition() != wxDefaultPosition &&
            !rows->GetScreenRect().Contains(event.GetPosition())) {
            event.Skip();
            return;
        }
        ShowRowMenu(event.GetPosition());
    });
    rows->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const bool menuKey = event.GetKeyCode() == WXK_MENU && event.GetModifiers() == 0;
        const bool shiftF10 = event.GetKeyCode() == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT;
        if (menuKey || shiftF10) {
            ShowRowMenu(wxDefaultPosition);
        } else {
            event.Skip();
        }
    });
    showMenu = [this](wxMenu& menu, const wxPoint& at) {
        if (list_) list_->PopupMenu(&menu, at);
    };
    // Menu and tool bar commands reach the view through the document manager.
    Bind(wxEVT_MENU, &CDolvanikView::OnMarkRecords, this, ids::kMarkRecords);
    Bind(wxEVT_MENU, &CDolvanikView::OnCopyMarked, this, ids::kCopyMarked);
    Bind(wxEVT_MENU, &CDolvanikView::OnNamesToClipboard, this, ids::kClipboard);
    if (wxSizer* sizer = frame->GetSizer()) {
        sizer->Add(filterBar_.get(), 0, wxEXPAND);
        sizer->Add(list_.get(), 1, wxEXPAND);
        frame->Layout();
    }
    Activate(true);
    OnInitialUpdate();
    return true;
}

void CDolvanikView::OnInitialUpdate() {
    OnUpdate(nullptr, nullptr);
    BuildColumns();
    BuildImageList();
}

int CDolvanikView::ColumnWidthInRange(int64_t width) {
    return static_cast<int>(std::clamp<int64_t>(width, kMinColumnWidth, kMaxColumnWidth));
}

void CDolvanikView::BuildColumns() {
    list_->DeleteAllColumns();
    const auto& headings = ColumnHeadings();
    // The built-in widths, widened where the system's font needs more room for the heading, a
    // date or a size.
    const int padding = list_->FromDIP(24);
    const int dateWidth = list_->GetTextExtent(wxString::FromUTF8(DateText(0))).x + padding;
    // Sizes of up to 13 digits (some terabytes) show whole.
    const int sizeWidth = list_->GetTextExtent("8888888888888").x + padding;
    for (int i = 0; i < kColumnCount; ++i) {
        const bool rightAligned = i == 2 || i == 4;
        int width = std::max(kDefaultWidths[i],
                             list_->GetTextExtent(wxString::FromUTF8(headings[i])).x + padding);
        if (i == 3 || i == 5) width = std::max(width, dateWidth);
        if (rightAligned) width = std::max(width, sizeWidth);
        list_->AppendColumn(wxString::FromUTF8(headings[i]),
                            rightAligned ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT, width);
    }
    nameWidthByHand_ = g_layoutProfile != nullptr &&
                       g_layoutProfile->GetInt("Layout", kNameWidthByHandKey, 0) != 0;
    if (g_layoutProfile != nullptr) {
        // The name column's kept width is taken too: the filling, when switched on, replaces it
        // unless it was set by hand.
        for (int i = 0; i < list_->GetColumnCount(); ++i) {
            const int width =
                g_layoutProfile->GetInt("Layout", res::FormatText("%s%d", "col", i), 0);
            if (width != 0) list_->SetColumnWidth(i, ColumnWidthInRange(width));
        }
    }
    FitNameColumn();
}

void CDolvanikView::SetFillNameColumn(bool fill) {
    fillNameColumn_ = fill;
    FitNameColumn();
}

void CDolvanikView::FitNameColumn() {
    if (!list_ || !fillNameColumn_ || nameWidthByHand_ || list_->GetColumnCount() < kColumnCount)
        return;
    // Room is kept for a vertical scroll bar, so that the rows of a run never bring a
    // horizontal one.
    int left = list_->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list_.get());
    for (int i = 0; i < kColumnCount; ++i) {
        if (i != 1) left -= list_->GetColumnWidth(i);
    }
    const int width = std::max(kDefaultWidths[1], left);
    if (list_->GetColumnWidth(1) != width) list_->SetColumnWidth(1, width);
}

void CDolvanikView::SaveColumnWidths(platform::ProfileFile& profile) const {
    if (!list_) return;
    for (int i = 0; i < list_->GetColumnCount(); ++i) {
        profile.WriteInt("Layout", res::FormatText("%s%d", "col", i),
                         ColumnWidthInRange(list_->GetColumnWidth(i)));
    }
    // Without the filling the key means nothing; a profile without it stays without it.
    if (fillNameColumn_ || profile.HasKey("Layout", kNameWidthByHandKey))
        profile.WriteInt("Layout", kNameWidthByHandKey, nameWidthByHand_ ? 1 : 0);
}

void CDolvanikView::OnColumnDragged(wxListEvent& event) {
    // A width set by hand stays; the name column gives way to the others until then.
    if (event.GetColumn() == 1) nameWidthByHand_ = true;
    list_->CallAfter([this] { FitNameColumn(); });
    event.Skip();
}

void CDolvanikView::BuildImageList() {
    imageList_ = std::make_unique<wxImageList>(kImageSize, kImageSize, true, 7);
    for (const FlagInfo& flag : FlagsInListOrder()) {
        imageList_->Add(res::FlagBitmap(flag.iconId, kImageSize));
    }
    imageList_->Add(res::FlagBitmap(kUnreadableIconId, kImageSize));
    list_->SetImageList(imageList_.get(), wxIMAGE_LIST_SMALL);
}

void CDolvanikView::OnUpdate(wxView*, wxObject* hint) {
    if (!list_) return;
    // The record of the last context menu stays while it is still a row.
    if (const auto* changed = dynamic_cast<const RecordsChanged*>(hint);
        changed == nullptr || std::find(changed->removed.begin(), changed->removed.end(),
                                        menuRecord_) != changed->removed.end()) {
        menuRecord_ = nullptr;
    }
    if (const auto* changed = dynamic_cast<const RecordsChanged*>(hint)) {
        ShowChangedRecords(changed->removed);
        return;
    }
    list_->DeleteAllItems();  // also forgets every selection
    rows_.clear();
    order_.clear();
    if (CompareResult* result = Result()) {
        order_.reserve(result->entries.size());
        for (const auto& entry : result->entries) order_.push_back(entry);
    }
    FillRows();
    if (filterBar_) filterBar_->RefreshCounts();
    if (keepSort_ && sortColumn_ >= 0) {
        SortRowsBy(sortColumn_, sortFactor_);
    } else {
        // The rows stand in the order of the scan, which the header shows as no sort.
        sortColumn_ = -1;
        list_->RemoveSortIndicator();
    }
    // Without hiding, the status line stays as the run left it.
    if (!filter_.ShowsEverything()) ShowIdleText();
}

void CDolvanikView::ShowChangedRecords(const std::vector<const CompareEntry*>& removed) {
    std::vector<const CompareEntry*> gone(removed);
    std::sort(gone.begin(), gone.end(), std::less<>());
    if (!gone.empty()) {
        std::erase_if(order_, [&gone](const CompareEntry* entry) {
            return std::binary_search(gone.begin(), gone.end(), entry, std::less<>());
        });
    }
    // The column sort compares the flag's code, which may be another one now; the rows keep
    // their places all the same: a row that jumped away under the pointer would lose the user's
    // place.
    FillRows(gone);
    // The flags changed, and with them the bar's counts.
    if (filterBar_) filterBar_->RefreshCounts();
}

void CDolvanikView::TakeSettings(const AppSettings& settings) {
    SetHideEqual(settings.NurUnterschiede != 0);
    SetFillNameColumn(settings.NamensspalteFuellen != 0);
    SetKeepSort(settings.SortierungBehalten != 0);
    SetTreeMode(settings.Ordnerbaum != 0);
    recompareAfterCopy_ = settings.NachKopierenVergleichen != 0;
    sshProgram_ = settings.SshProgramm;
    remoteProgram_ = settings.EntferntesProgramm;
    const NameForm form =
        settings.BeideSchreibweisen != 0 ? NameForm::kBothSpellings : NameForm::kName;
    if (form != nameForm_) {
        nameForm_ = form;
        if (list_) list_->Refresh();
    }
}

void CDolvanikView::SetFlagShown(uint32_t flag, bool shown) {
    if (filter_.FlagShown(flag) == shown) {
        if (filterBar_) filterBar_->ShowFilter(filter_);  // a switch clicked twice in a row
        return;
    }
    filter_.SetFlagShown(flag, shown);
    FilterChanged();
}

void CDolvanikView::SetNamePattern(std::string_view text) {
    if (filter_.Name().Text() == text) return;
    filter_.SetName(text);
    FilterChanged();
}

void CDolvanikView::FilterChanged() {
    if (filterBar_) filterBar_->ShowFilter(filter_);
    if (!list_) return;
    FillRows();
    // Without records there is nothing to tell of, and during a run (the name field's pause can
    // end within it) the status line is the run's.
    if (!order_.empty()) ShowIdleText();
}

bool CDolvanikView::FilterBarShown() const {
    return filterBar_ && filterBar_->IsShown();
}

void CDolvanikView::ShowFilterBar(bool show) {
    if (!filterBar_ || filterBar_->IsShown() == show) return;
    filterBar_->Show(show);
    if (wxWindow* frame = filterBar_->GetParent()) frame->Layout();
}

void CDolvanikView::SaveFilterBarShown(platform::ProfileFile& profile) const {
    if (!filterBar_) return;
    if (!FilterBarShown() || profile.HasKey("Layout", kFilterBarKey))
        profile.WriteInt("Layout", kFilterBarKey, FilterBarShown() ? 1 : 0);
}

std::array<int, 6> CDolvanikView::WholeResultCounts() const {
    // Every record of the result is in `order_`, shown or not; during a run it is empty.
    return CountFlags(order_);
}

void CDolvanikView::FillRows(const std::vector<const CompareEntry*>& gone) {
    // Each record's selection: the rows are the records of `order_` that the filter let through,
    // in its order, so one walk along both finds them (passing over the rows whose records are
    // gone).
    const std::vector<char>& before = Selection();
    const bool anySelected = std::find(before.begin(), before.end(), 1) != before.end();
    std::vector<char> selectedInOrder(anySelected ? order_.size() : 0, 0);
    if (anySelected) {
        size_t row = 0;
        auto isGone = [&gone](const CompareEntry* entry) {
            return !gone.empty() &&
                   std::binary_search(gone.begin(), gone.end(), entry, std::less<>());
        };
        for (size_t i = 0; i < order_.size() && row < rows_.size(); ++i) {
            while (row < rows_.size() && isGone(rows_[row])) ++row;
            if (row == rows_.size()) break;
            if (rows_[row] != order_[i]) continue;
            selectedInOrder[i] = before[row];
            ++row;
        }
    }
    anchor_ = -1;  // the rows are others now
    list_->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    rows_.clear();
    rows_.reserve(order_.size());
    std::vector<char> after;
    after.reserve(order_.size());
    for (size_t i = 0; i < order_.size(); ++i) {
        CompareEntry* entry = order_[i];
        if (!filter_.Shows(*entry)) {
            entry->marked = 0;
            continue;
        }
        rows_.push_back(entry);
        after.push_back(anySelected ? selectedInOrder[i] : 0);
    }
    list_->SetItemCount(static_cast<long>(rows_.size()));
    SetSelection(std::move(after));
    list_->Refresh();
    RowsChanged();
}

void CDolvanikView::OnRowSelected(wxListEvent& event, bool selected) {
    event.Skip();
    if (!selectionKnown_) return;
    const long row = event.GetIndex();
    if (row == -1) {
        std::fill(selection_.begin(), selection_.end(), selected ? 1 : 0);
        selectedCount_ = selected ? static_cast<long>(selection_.size()) : 0;
        return;
    }
    if (row < 0 || row >= static_cast<long>(selection_.size())) {
        selectionKnown_ = false;
        return;
    }
    char& state = selection_[static_cast<size_t>(row)];
    if ((state != 0) == selected) return;
    state = selected ? 1 : 0;
    selectedCount_ += selected ? 1 : -1;
}

void CDolvanikView::OnRowsMouse(wxMouseEvent& event) {
    if (!event.ShiftDown()) {
        anchor_ = -1;  // the control takes the row clicked as the anchor
        event.Skip();
        return;
    }
    if (event.LeftDown() || event.LeftDClick()) {
        int flags = 0;
        const long row = list_->HitTest(event.GetPosition(), flags);
        if (row >= 0) SelectRangeTo(row, event.ControlDown());
        list_->SetFocus();
        return;
    }
    event.Skip();
}

void CDolvanikView::OnRowsKey(wxKeyEvent& event) {
    const long focused = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    const long last = GetRowCount() - 1;
    const long page = std::max(1, list_->GetCountPerPage() - 1);
    long target = -1;
    switch (event.GetKeyCode()) {
        case WXK_UP:
        case WXK_NUMPAD_UP:
            target = std::max<long>(0, focused - 1);
            break;
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN:
            target = std::min(last, focused + 1);
            break;
        case WXK_PAGEUP:
        case WXK_NUMPAD_PAGEUP:
            target = std::max<long>(0, focused - page);
            break;
        case WXK_PAGEDOWN:
        case WXK_NUMPAD_PAGEDOWN:
            target = std::min(last, focused + page);
            break;
        case WXK_HOME:
        case WXK_NUMPAD_HOME:
            target = 0;
            break;
        case WXK_END:
        case WXK_NUMPAD_END:
            target = last;
            break;
        case WXK_SPACE:
            target = focused;
            break;
        default:
            event.Skip();
            return;
    }
    if (!event.ShiftDown()) {
        anchor_ = -1;  // the control moves, and takes the row it moves to as the anchor
        event.Skip();
        return;
    }
    if (target >= 0 && last >= 0) SelectRangeTo(target, event.ControlDown());
}

void CDolvanikView::SelectRangeTo(long row, bool add) {
    const long count = GetRowCount();
    if (!list_ || count == 0) return;
    row = std::clamp<long>(row, 0, count - 1);
    if (anchor_ < 0 || anchor_ >= count) {
        const long focused = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        anchor_ = focused >= 0 && focused < count ? focused : row;
    }
    std::vector<char> selection =
        add ? Selection() : std::vector<char>(static_cast<size_t>(count), 0);
    const auto [from, to] = std::minmax(anchor_, row);
    std::fill(selection.begin() + from, selection.begin() + to + 1, 1);
    SetSelection(std::move(selection));
    list_->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    list_->EnsureVisible(row);
}

const std::vector<char>& CDolvanikView::Selection() {
    const long selected = list_ ? list_->GetSelectedItemCount() : 0;
    if (selectionKnown_ && selection_.size() == rows_.size() && selected == selectedCount_) {
        return selection_;
    }
    selection_.assign(rows_.size(), 0);
    const long count = std::min<long>(GetRowCount(), list_ ? list_->GetItemCount() : 0);
    if (selected > 0 && selected >= count) {
        std::fill(selection_.begin(), selection_.begin() + count, 1);
    } else if (selected > 0) {
        long found = 0;
        for (long i = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
             i != -1 && i < count;
             i = list_->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
            selection_[static_cast<size_t>(i)] = 1;
            if (++found == selected) break;  // the rest of the rows are not selected
        }
    }
    selectedCount_ = selected;
    selectionKnown_ = true;
    return selection_;
}

void CDolvanikView::SetSelection(std::vector<char> selection) {
    if (!list_) return;
    const long count = static_cast<long>(selection.size());
    const long selected = static_cast<long>(std::count(selection.begin(), selection.end(), 1));
    // The control tells of each row it changes; nothing needs to hear of these (a hundred
    // thousand events take a tenth of a second).
    wxEventBlocker quiet(list_.get(), wxEVT_LIST_ITEM_SELECTED);
    quiet.Block(wxEVT_LIST_ITEM_DESELECTED);
    // The control keeps the rows that differ from the state of most, one by one.
    const bool most = selected * 2 > count;
    list_->SetItemState(-1, most ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    for (long row = 0; row < count; ++row) {
        if ((selection[static_cast<size_t>(row)] != 0) != most) {
            list_->SetItemState(row, most ? 0 : wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        }
    }
    selection_ = std::move(selection);
    selectedCount_ = selected;
    selectionKnown_ = true;
}

void CDolvanikView::ShowIdleText() const {
    if (auto* frame = dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow())) {
        frame->SetStatusText(IdleText(), 0);
    }
}

wxString CDolvanikView::IdleText() const {
    if (HiddenCount() > 0) {
        // "Nur Unterschiede" alone says what it hides.
        const bool onlyEqual =
            filter_.ShownFlags() == (kSixFlags & ~kFlagEqual) && filter_.Name().Empty();
        return wxString::FromUTF8(onlyEqual ? res::Format<res::IDS_EQUAL_HIDDEN>(HiddenCount())
                                            : res::Format<res::IDS_FILTER_HIDDEN>(HiddenCount()));
    }
    return wxString::FromUTF8(res::LoadString(res::IDS_IDLE));
}

void CDolvanikView::DeleteAllRows() {
    menuRecord_ = nullptr;
    rows_.clear();
    order_.clear();
    // The tree points to the records too.
    if (treeModel_) treeModel_->Rebuild({});
    treeStale_ = true;
    if (filterBar_) filterBar_->RefreshCounts();
    if (!list_) return;
    list_->DeleteAllItems();
    list_->Refresh();
    list_->Update();
}

bool CDolvanikView::OnClose(bool deleteWindow) {
    if (!wxView::OnClose(deleteWindow)) return false;
    rows_.clear();
    order_.clear();
    if (treeModel_) treeModel_->Rebuild({});
    if (list_) list_->DetachView();
    if (filterBar_) filterBar_->Destroy();
    return true;
}

CompareEntry* CDolvanikView::RowEntry(long row) const {
    if (row < 0 || row >= GetRowCount()) return nullptr;
    return rows_[static_cast<size_t>(row)];
}

int CDolvanikView::CountSelectedRows() const {
    return list_ ? list_->GetSelectedItemCount() : 0;
}

wxString CDolvanikView::CellText(long row, long column) const {
    const CompareEntry* entry = RowEntry(row);
    if (entry == nullptr || column < 0 || column >= kColumnCount) return wxString();
    if (column == 0) return wxString::FromUTF8(entry->sortKey());
    return ShownText(RowCell(*entry, static_cast<int>(column), nameForm_));
}

int CDolvanikView::CellImage(long row, long column) const {
    if (column != 0) return -1;
    const CompareEntry* entry = RowEntry(row);
    return entry == nullptr ? -1 : RowImageIndex(entry->state);
}

std::vector<const CompareEntry*> CDolvanikView::RowsInOrder() const {
    return std::vector<const CompareEntry*>(rows_.begin(), rows_.end());
}

std::vector<CompareEntry*> CDolvanikView::SelectedRecords() {
    std::vector<CompareEntry*> records;
    if (!list_) return records;
    const std::vector<char>& selection = Selection();
    for (size_t i = 0; i < selection.size(); ++i) {
        if (selection[i] != 0) records.push_back(rows_[i]);
    }
    return records;
}

void CDolvanikView::SortRows(int column) {
    if (column >= 0 && column < kColumnCount) {
        SortRowsBy(column, sortDirection[column]);
        return;
    }
    SortRowsBy(column, 1);
}

void CDolvanikView::SortRowsBy(int column, int factor) {
    if (!list_) return;
    if (column >= 0 && column < kColumnCount) {
        sortColumn_ = column;
        sortFactor_ = factor;
        list_->ShowSortIndicator(column, factor > 0);
    } else {
        // Marked first is no order of a column, and the marks go with the run.
        sortColumn_ = -1;
        list_->RemoveSortIndicator();
    }
    if (order_.empty()) return;
    SortDirections directions;
    if (column >= 0 && column < kColumnCount) directions.factor[column] = factor;
    // Each record goes with its row's selection; the rows are the records of `order_` that are
    // not hidden, in the same order. The hidden records are sorted with the rows so that showing
    // them again keeps the order.
    // Each record's row: 0 for a hidden record, 1 for a row, 2 for a selected row (the filter
    // is not asked again).
    std::vector<char> rowInOrder(order_.size(), 0);
    const std::vector<char>& selected = Selection();
    size_t row = 0;
    for (size_t i = 0; i < order_.size() && row < rows_.size(); ++i) {
        if (rows_[row] != order_[i]) continue;
        rowInOrder[i] = selected[row] != 0 ? 2 : 1;
        ++row;
    }
    // A million rows take a second: sorted beside the window, which keeps painting the rows
    // in their old order meanwhile (nothing the paint reads changes before the sort is done).
    std::vector<uint32_t> positions;
    RunBesideWindow([&] { positions = SortedPositions(order_, column, directions); });
    std::vector<CompareEntry*> sorted;
    sorted.reserve(order_.size());
    std::vector<char> selection;
    selection.reserve(rows_.size());
    rows_.clear();
    for (const uint32_t position : positions) {
        CompareEntry* entry = order_[position];
        sorted.push_back(entry);
        if (rowInOrder[position] == 0) continue;
        rows_.push_back(entry);
        selection.push_back(rowInOrder[position] == 2 ? 1 : 0);
    }
    order_ = std::move(sorted);
    anchor_ = -1;
    SetSelection(std::move(selection));  // the selection moves with its rows
    list_->Refresh();
}

void CDolvanikView::OnColumnClick(wxListEvent& event) {
    const int column = event.GetColumn();
    if (column < 0 || column >= kColumnCount) return;
    SortRows(column);
    sortDirection[column] = -sortDirection[column];
}

void CDolvanikView::OnMarkRecords(wxCommandEvent&) {
    if (!list_) return;
    CDlgMarkieren dialog(wxTheApp->GetTopWindow());
    if (dialog.ShowModal() != wxID_OK) return;
    const MarkChoices& choices = dialog.choices;
    std::vector<char> selection = Selection();
    for (size_t i = 0; i < rows_.size(); ++i) {
        const bool after = SelectedAfterMarking(rows_[i]->state, selection[i] != 0, choices);
        selection[i] = after ? 1 : 0;
        rows_[i]->marked = after ? 1 : 0;
    }
    SetSelection(std::move(selection));
    if (choices.markedToTop) SortRows(kMarkedFirst);
}

void CDolvanikView::OnCopyMarked(wxCommandEvent&) {
    // The marked rows in the list's order; the list cannot change while the dialog is open.
    const std::vector<CompareEntry*> marked = SelectedRecords();
    const CompareResult* result = Result();
    CDlgCopy dialog(wxTheApp->GetTopWindow(),
                    std::vector<const CompareEntry*>(marked.begin(), marked.end()),
                    result != nullptr ? result->runDir1 : std::string(),
                    result != nullptr ? result->runDir2 : std::string());
    // The window cannot answer a password prompt on a terminal.
    dialog.connectOptions = remote::FrontEndConnectOptions(sshProgram_, remoteProgram_, false);
    dialog.ShowModal();
    // The files the dialog copied or moved (and those it failed on, which may be half done:
    // a move whose source could not be deleted) show what they are now.
    auto* document = dynamic_cast<ResultDocument*>(GetDocument());
    if (recompareAfterCopy_ && dialog.transferred && document != nullptr)
        document->RecompareRecords(marked);
}

void CDolvanikView::SelectAllRows() {
    if (!list_ || rows_.empty()) return;
    SetSelection(std::vector<char>(rows_.size(), 1));
}

bool CDolvanikView::CopySelectedNames() {
    if (!list_) return false;
    std::vector<ClipRow> rows;
    const std::vector<char>& selection = Selection();
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (selection[i] != 0) rows.push_back({rows_[i], true});
    }
    if (rows.empty()) return false;
    // The names alone, one a line ended by a line feed: what a shell or an editor takes as
    // pasted lines.
    std::string text = BuildClipText(rows, ClipChoices{}, std::string(), std::string()).text;
    std::string lines;
    lines.reserve(text.size());
    for (const char c : text) {
        if (c != '\r') lines += c;
    }
    if (!wxTheClipboard->Open()) return false;
    const bool taken =
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(DisplayUtf8(lines))));
    wxTheClipboard->Flush();
    wxTheClipboard->Close();
    return taken;
}

void CDolvanikView::OnNamesToClipboard(wxCommandEvent&) {
    std::vector<ClipRow> rows;
    rows.reserve(rows_.size());
    const std::vector<char> none;
    const std::vector<char>& selection = list_ ? Selection() : none;
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows.push_back({rows_[i], i < selection.size() && selection[i] != 0});
    }
    const CompareResult* result = Result();
    CDlgClip dialog(wxTheApp->GetTopWindow(), std::move(rows),
                    result != nullptr ? result->runDir1 : std::string(),
                    result != nullptr ? result->runDir2 : std::string());
    dialog.ShowModal();
}

wxString CDolvanikView::StatusTextAt(const wxPoint& position) const {
    if (!list_) return wxString();
    int flags = 0;
    const long row = list_->HitTest(position, flags);
    const CompareEntry* entry = RowEntry(row);
    return entry == nullptr ? wxString() : wxString::FromUTF8(RowDescription(entry->state));
}

void CDolvanikView::ShowRowMenu(const wxPoint& screenPosition) {
    if (!list_) return;
    long row = -1;
    wxPoint at;
    if (screenPosition != wxDefaultPosition) {
        int flags = 0;
        row = list_->HitTest(RowsWindow(*list_)->ScreenToClient(screenPosition), flags);
        at = list_->ScreenToClient(screenPosition);
        // A click on a row that is not selected makes it the selection, as in a file manager;
        // on a selected row it keeps the selection, so that the commands take all of it.
        if (RowEntry(row) != nullptr && list_->GetItemState(row, wxLIST_STATE_SELECTED) == 0) {
            std::vector<char> selection(rows_.size(), 0);
            selection[static_cast<size_t>(row)] = 1;
            SetSelection(std::move(selection));
            list_->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        }
    } else {
        row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        if (RowEntry(row) == nullptr)
            row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        wxRect rect;
        if (RowEntry(row) != nullptr) {
            list_->EnsureVisible(row);
            if (list_->GetItemRect(row, rect))
                at = wxPoint(rect.x + list_->FromDIP(16), rect.GetBottom());
        }
    }
    menuRecord_ = RowEntry(row);
    std::unique_ptr<wxMenu> menu = MakeRowMenu(menuRecord_);
    showMenu(*menu, at);
}

bool CDolvanikView::DirectoryHere(int side) const {
    const CompareResult* result = Result();
    return result != nullptr && FoldersHere(side == 1 ? result->runDir1 : result->runDir2);
}

std::unique_ptr<wxMenu> CDolvanikView::MakeRowMenu(const CompareEntry* record) {
    auto menu = std::make_unique<wxMenu>();
    const uint32_t sides = record != nullptr ? record->state & (kInDir1 | kInDir2) : 0;
    const bool selected = CountSelectedRows() != 0;
    for (const ids::MenuItemEntry& item : ids::RowMenu()) {
        if (item.kind == ids::MenuItemKind::kSeparator) {
            menu->AppendSeparator();
            continue;
        }
        const int id = ids::WxId(item.resourceId);
        menu->Append(id, wxString::FromUTF8(item.text),
                     wxString::FromUTF8(res::StringPrompt(item.resourceId)));
        bool enabled = true;
        switch (id) {
            case ids::kRowComparePair:
            case ids::kRowOpenBoth:
                enabled = sides == (kInDir1 | kInDir2);
                break;
            case ids::kRowOpen1:
                enabled = (sides & kInDir1) != 0;
                break;
            case ids::kRowOpen2:
                enabled = (sides & kInDir2) != 0;
                break;
            // Only a folder of this machine can be shown; a far file is fetched to be opened.
            case ids::kRowFolder1:
                enabled = (sides & kInDir1) != 0 && DirectoryHere(1);
                break;
            case ids::kRowFolder2:
                enabled = (sides & kInDir2) != 0 && DirectoryHere(2);
                break;
            case ids::kMarkRecords:
                enabled = !rows_.empty();
                break;
            default:  // the commands on the selected rows
                enabled = selected;
                break;
        }
        menu->Enable(id, enabled);
    }
    return menu;
}

void CDolvanikView::OnMouseMove(wxMouseEvent& event) {
    if (auto* frame = dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow())) {
        frame->SetStatusText(StatusTextAt(event.GetPosition()), 0);
    }
    event.Skip();
}

wxWindow* CDolvanikView::RowsControl() const {
    if (treeMode_ && tree_) return tree_.get();
    return list_.get();
}

void CDolvanikView::SetTreeMode(bool tree) {
    if (tree == treeMode_ || !list_) return;
    treeMode_ = tree;
    if (tree && !tree_) CreateTree();
    if (tree && treeStale_) RebuildTree();
    wxWindow* parent = list_->GetParent();
    if (wxSizer* sizer = list_->GetContainingSizer()) {
        sizer->Show(list_.get(), !tree);
        if (tree_) sizer->Show(tree_.get(), tree);
    } else {
        list_->Show(!tree);
        if (tree_) tree_->Show(tree);
    }
    parent->Layout();
    // The keyboard goes where it went before: to the rows.
    if (wxWindow::FindFocus() == (tree ? static_cast<wxWindow*>(list_.get()) : tree_.get())) {
        RowsControl()->SetFocus();
    }
}

void CDolvanikView::CreateTree() {
    wxWindow* parent = list_->GetParent();
    // The native tree of GTK: its expanders, keys and look are those of the desktop's other
    // trees; the model answers from the tree's arrays, so only the rows GTK has open cost an
    // object each.
    tree_ = new wxDataViewCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES | wxBORDER_THEME);
    tree_->Hide();
    treeModel_ = new FolderTreeModel(*imageList_);
    tree_->AssociateModel(treeModel_.get());
    const auto& headings = ColumnHeadings();
    const int padding = tree_->FromDIP(24);
    for (unsigned column = 0; column < FolderTreeModel::kTreeColumnCount; ++column) {
        const int listColumn = FolderTreeModel::ListColumn(column);
        wxDataViewRenderer* renderer = nullptr;
        if (column == FolderTreeModel::kFlagColumn || column == FolderTreeModel::kNameColumn) {
            renderer = new wxDataViewIconTextRenderer();
        } else {
            renderer = new wxDataViewTextRenderer();
        }
        const bool right = column == FolderTreeModel::kCountsColumn ||
                           column == FolderTreeModel::kSize1Column ||
                           column == FolderTreeModel::kSize2Column;
        wxString heading;
        int width = 0;
        if (listColumn >= 0) {
            heading = wxString::FromUTF8(headings[static_cast<size_t>(listColumn)]);
            // The widths the list has now; the name needs room for the folders' indent.
            width = list_->GetColumnWidth(listColumn);
            if (column == FolderTreeModel::kNameColumn) width += tree_->FromDIP(60);
        } else {
            heading = wxString::FromUTF8(res::LoadString(res::IDS_TREE_COUNTS_HEADING));
            width = std::max(tree_->GetTextExtent(heading).x,
                             tree_
                                 ->GetTextExtent(wxString::FromUTF8(
                                     res::Format<res::IDS_TREE_COUNTS>(888888, 8888888)))
                                 .x) +
                    padding;
        }
        auto* shown = new wxDataViewColumn(heading, renderer, column, width,
                                           right ? wxALIGN_RIGHT : wxALIGN_LEFT,
                                           wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE);
        tree_->AppendColumn(shown);
        if (column == FolderTreeModel::kNameColumn) tree_->SetExpanderColumn(shown);
    }
    tree_->Bind(wxEVT_CHAR, &CDolvanikView::OnTreeKey, this);
    // Enter or a double click on a folder opens or closes it; on a file it goes on to the
    // window, as the list's activation does.
    tree_->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [this](wxDataViewEvent& event) {
        const wxDataViewItem item = event.GetItem();
        if (!item.IsOk() || !FolderTreeModel::IsFolder(item)) {
            event.Skip();
            return;
        }
        if (tree_->IsExpanded(item)) {
            tree_->Collapse(item);
        } else {
            tree_->Expand(item);
        }
    });
    if (wxSizer* sizer = list_->GetContainingSizer()) {
        size_t index = 0;
        for (wxSizerItem* item : sizer->GetChildren()) {
            if (item->GetWindow() == list_.get()) break;
            ++index;
        }
        sizer->Insert(index + 1, tree_.get(), 1, wxEXPAND);
    }
}

void CDolvanikView::RowsChanged() {
    treeStale_ = true;
    if (treeMode_ && tree_) RebuildTree();
}

void CDolvanikView::RebuildTree() {
    if (!tree_ || !treeModel_) return;
    const FolderTree& tree = treeModel_->Tree();
    // The paths of the open folders, each after the folder that holds it.
    std::vector<std::string> open;
    std::vector<uint32_t> pending = {FolderTree::kRoot};
    while (!pending.empty()) {
        const uint32_t folder = pending.back();
        pending.pop_back();
        for (uint32_t child = tree.FirstChild(folder) + tree.ChildCount(folder);
             child-- > tree.FirstChild(folder);) {
            if (!tree_->IsExpanded(FolderTreeModel::FolderItem(child))) continue;
            open.push_back(tree.Path(child));
            pending.push_back(child);
        }
    }
    treeModel_->Rebuild(rows_);
    treeStale_ = false;
    for (const std::string& path : open) {
        uint32_t folder = FolderTree::kRoot;
        for (size_t start = 0; start <= path.size();) {
            size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            folder = tree.FindChild(folder, std::string_view(path).substr(start, end - start));
            if (folder == FolderTree::kRoot) break;
            start = end + 1;
        }
        if (folder != FolderTree::kRoot) tree_->Expand(FolderTreeModel::FolderItem(folder));
    }
}

void CDolvanikView::ExpandDifferences() {
    if (!tree_ || !treeModel_) return;
    const FolderTree& tree = treeModel_->Tree();
    // Level by level: a folder is opened after the folder that holds it. A folder inside a
    // closed one is left alone: closing a folder closes everything in it.
    for (uint32_t folder = 1; folder < tree.FolderCount(); ++folder) {
        const uint32_t parent = tree.Parent(folder);
        if (parent != FolderTree::kRoot && tree.Differing(parent) == 0) continue;
        const wxDataViewItem item = FolderTreeModel::FolderItem(folder);
        if (tree.Differing(folder) > 0) {
            if (!tree_->IsExpanded(item)) tree_->Expand(item);
        } else if (tree_->IsExpanded(item)) {
            tree_->Collapse(item);
        }
    }
}

void CDolvanikView::OnTreeKey(wxKeyEvent& event) {
    const wxDataViewItem item = tree_ ? tree_->GetCurrentItem() : wxDataViewItem();
    // Shift may be what gives "+" on the keyboard; other modifiers leave the key to the tree.
    if (!item.IsOk() || (event.GetModifiers() & ~wxMOD_SHIFT) != 0) {
        event.Skip();
        return;
    }
    const bool folder = FolderTreeModel::IsFolder(item);
    const bool open = folder && tree_->IsExpanded(item);
    switch (event.GetKeyCode()) {
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT:
            // As in the desktop's other trees: open a closed folder, or go to the first row in
            // an open one.
            if (event.ShiftDown()) break;
            if (folder && !open) {
                tree_->Expand(item);
            } else if (open) {
                MoveTreeCursor(*tree_, 1);  // the row below an open folder is its first
            }
            return;
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT:
            // Close an open folder, or go to the folder that holds the row.
            if (event.ShiftDown()) break;
            if (open) {
                tree_->Collapse(item);
            } else if (treeModel_->GetParent(item).IsOk()) {
                MoveTreeCursorToParent(*tree_);
            }
            return;
        case '+':
        case WXK_ADD:
        case WXK_NUMPAD_ADD:
            if (folder && !open) tree_->Expand(item);
            return;
        case '-':
        case WXK_SUBTRACT:
        case WXK_NUMPAD_SUBTRACT:
            if (open) tree_->Collapse(item);
            return;
        default:
            break;
    }
    event.Skip();
}

wxPrintout* CDolvanikView::OnCreatePrintout() {
    PrintRows print;
    print.rows.assign(rows_.begin(), rows_.end());
    print.nameForm = nameForm_;
    if (const CompareResult* result = Result()) {
        print.runDir1 = result->runDir1;
        print.runDir2 = result->runDir2;
    }
    return new CListPrintout(std::move(print));
}

}  // namespace dolvanik
