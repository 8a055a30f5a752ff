/*
 * Builds the panel above the result list where the two directories and the subdirectory options
 * are chosen, and keeps one history per directory field. Each history is a vector of entries
 * sorted by lower-cased text and then by exact text, held at the same indices as the items of its
 * combo box; every insert, delete and clear changes both together. CreateControls builds and binds
 * the controls, and InitControls must follow it to load the histories from profile sections
 * "Verzeichnis1" and "Verzeichnis2" and to set up the logo's place. Typed text, dropped folders
 * and browse results all reach the history through AddDirectory. UI update events check each field
 * and colour it when its directory is unusable, and SaveHistory writes both histories back.
 */
#include "frame/my_dialog_bar.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/gbsizer.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textwrapper.h>

#include <algorithm>

#include "frame/logo.h"
#include "frame/util.h"
#include "manifest/manifest.h"
#include "platform/file_exists.h"
#include "platform/path.h"
#include "platform/profile_file.h"
#include "remote/location.h"
#include "remote/remote_source.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "ui/command_ids.h"

namespace dolvanik {
namespace {

constexpr const char* kSectionDir1 = "Verzeichnis1";
constexpr const char* kSectionDir2 = "Verzeichnis2";
// Width in pixels at which the tool tip texts are broken into lines.
constexpr int kToolTipWidth = 256;
// A damaged profile may claim any number of entries; reading stops here so that the window
// still opens at once (every key costs a lookup, whether it exists or not).
constexpr int32_t kMaxHistoryEntries = 1000000;

wxString FromUtf8(const std::string& text) {
    return wxString::FromUTF8(text);
}

// Equal with the letters A to Z folded to one case, every other character compared exactly.
bool EqualFoldingAsciiLetters(const wxString& a, const wxString& b) {
    // Folding A to Z never changes a string's length, so a difference in length settles the answer
    // before any character is compared.
    if (a.length() != b.length()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        wxUniChar ca = *ia, cb = *ib;
        if (ca == cb) continue;
        // Only the lowercase letters a to z are raised: "/daten/X" equals "/Daten/x", but "/müll"
        // and "/MÜLL" stay different.
        auto fold = [](wxUniChar c) -> wxUniChar {
            return (c >= 'a' && c <= 'z') ? wxUniChar(c.GetValue() - 'a' + 'A') : c;
        };
        if (fold(ca) != fold(cb)) return false;
    }
    return true;
}

// Collects the lines that wxTextWrapper breaks a text into, joined by line feeds.
class ToolTipWrapper : public wxTextWrapper {
  public:
    wxString Wrapped(wxWindow& window, const wxString& text, int width) {
        // Cleared first so that each call returns only the text of this call.
        wrapped_.clear();
        Wrap(&window, text, width);
        return wrapped_;
    }

  protected:
    void OnOutputLine(const wxString& line) override { wrapped_ += line; }
    void OnNewLine() override { wrapped_ += "\n"; }

  private:
    wxString wrapped_;
};

// Folders dropped onto a directory field.
class DirectoryDropTarget : public wxFileDropTarget {
  public:
    DirectoryDropTarget(CMyDialogBar& bar, int nDir) : bar_(bar), nDir_(nDir) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        // Returning false tells the drag source that the drop was refused.
        return bar_.TakeDropped(nDir_, names);
    }

  private:
    CMyDialogBar& bar_;
    int nDir_;
};

}  // namespace

// `profile` may be null; loading and saving the histories then leave the profile alone. The
// histories are not loaded here but in InitControls.
CMyDialogBar::CMyDialogBar(wxWindow* parent, wxWindowID id, platform::ProfileFile* profile)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE),
      profile_(profile) {
    CreateControls();
}

void CMyDialogBar::CreateControls() {
    // The controls' sizes come from the bar's layout in dialog units
    // and grow where a GTK control needs more room.
    auto dlu = [this](int x, int y) { return ConvertDialogToPixels(wxSize(x, y)); };
    auto label = [&](const char* text) {
        auto* control = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(text));
        // At least 69 dialog units, or the text's own width when that is larger, so a long label
        // is not cut; the height is left to the control.
        control->SetMinSize(wxSize(std::max(dlu(69, 8).x, control->GetBestSize().x), -1));
        return control;
    };
    auto combo = [&](int id) {
        auto* control = new wxComboBox(this, id, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                       nullptr, wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
        // The fields start 202 dialog units wide; the grid's wxEXPAND fills their cells in height
        // only, since no column is growable.
        control->SetMinSize(wxSize(dlu(202, 0).x, -1));
        return control;
    };
    auto button = [&](int id, const char* text) {
        auto* control = new wxButton(this, id, wxString::FromUTF8(text));
        control->SetMinSize(wxSize(std::max(dlu(42, 0).x, control->GetBestSize().x), -1));
        return control;
    };

    // Created row by row: the tab order follows the screen.
    wxStaticText* label1 = label("Verzeichnis 1 (Quelle)");
    combo1_ = combo(ids::kComboDir1);
    wxButton* browse1 = button(ids::kBrowseDir1, "Suchen ...");
    wxButton* remove1 = button(ids::kRemoveDir1, "Löschen ...");
    wxStaticText* label2 = label("Verzeichnis 2 (Ziel)");
    combo2_ = combo(ids::kComboDir2);
    wxButton* browse2 = button(ids::kBrowseDir2, "Suchen ...");
    wxButton* remove2 = button(ids::kRemoveDir2, "Löschen ...");
    // The place of the logo.
    auto* logo =
        new wxWindow(this, ids::kLogoFrame, wxDefaultPosition, dlu(149, 54), wxBORDER_SIMPLE);
    logo->SetMinSize(dlu(149, 54));
    withSubdirectories_ = new wxCheckBox(this, ids::kWithSubdirectories,
                                         wxString::FromUTF8("Mit Unterverzeichnissen"));
    onlyDir1Subdirectories_ = new wxCheckBox(
        this, ids::kOnlyDir1Subdirectories,
        wxString::FromUTF8("Nur Unterverzeichnisse aus Verzeichnis 1 (Quelle) berücksichtigen"));

    // The gap is 3 dialog units across and 1 down, and no less than 2 pixels down.
    const wxSize gap = dlu(3, 1);
    auto* grid = new wxGridBagSizer(std::max(gap.y, 2), gap.x);
    const int center = wxALIGN_CENTER_VERTICAL;
    grid->Add(label1, wxGBPosition(0, 0), wxDefaultSpan, center);
    grid->Add(combo1_, wxGBPosition(0, 1), wxDefaultSpan, center | wxEXPAND);
    grid->Add(browse1, wxGBPosition(0, 2), wxDefaultSpan, center);
    grid->Add(remove1, wxGBPosition(0, 3), wxDefaultSpan, center);
    grid->Add(label2, wxGBPosition(1, 0), wxDefaultSpan, center);
    grid->Add(combo2_, wxGBPosition(1, 1), wxDefaultSpan, center | wxEXPAND);
    grid->Add(browse2, wxGBPosition(1, 2), wxDefaultSpan, center);
    grid->Add(remove2, wxGBPosition(1, 3), wxDefaultSpan, center);
    // The two check boxes sit under the fields, spanning columns 1 to 3.
    grid->Add(withSubdirectories_, wxGBPosition(2, 1), wxGBSpan(1, 3), center);
    grid->Add(onlyDir1Subdirectories_, wxGBPosition(3, 1), wxGBSpan(1, 3), center);
    grid->Add(logo, wxGBPosition(0, 4), wxGBSpan(4, 1), wxEXPAND);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(grid, 0, wxALL, std::max(gap.y, 2));
    SetSizer(outer);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseDir1(); }, ids::kBrowseDir1);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseDir2(); }, ids::kBrowseDir2);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemoveDir1(); }, ids::kRemoveDir1);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemoveDir2(); }, ids::kRemoveDir2);
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnWithSubdirectories(); },
        ids::kWithSubdirectories);
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnOnlyDir1Subdirectories(); },
        ids::kOnlyDir1Subdirectories);
    for (int nDir : {1, 2}) {
        // Paths complete as they are typed, and a folder dropped onto the field sets it.
        GetComboBox(nDir)->AutoCompleteDirectories();
        // The window takes ownership of the drop target.
        GetComboBox(nDir)->SetDropTarget(new DirectoryDropTarget(*this, nDir));
        // Leaving a field adds the text typed into it to its history; Skip lets the combo box
        // handle the focus loss as well.
        GetComboBox(nDir)->Bind(wxEVT_KILL_FOCUS, [this, nDir](wxFocusEvent& event) {
            OnKillFocusDir(nDir);
            event.Skip();
        });
    }

    // Controls created with wxID_ANY carry automatic ids, which ToolTipText answers with no tip.
    for (wxWindow* control : GetChildren()) {
        const wxString tip = ToolTipText(control->GetId());
        if (!tip.empty()) control->SetToolTip(tip);
    }
    // Checked as often as the compare button's state: a directory may come or go meanwhile.
    for (int nDir : {1, 2}) {
        // Bound on the bar but filtered by the field's id; Skip leaves the event to the other
        // update handlers.
        Bind(
            wxEVT_UPDATE_UI,
            [this, nDir](wxUpdateUIEvent& event) {
                ShowDirectoryProblem(nDir);
                event.Skip();
            },
            GetComboBox(nDir)->GetId());
    }
}

bool CMyDialogBar::TakeDropped(int nDir, const wxArrayString& names) {
    // Only the first dropped name counts.
    if (names.empty() || GetComboBox(nDir) == nullptr) return false;
    wxString folder = names[0];
    // A dropped file gives its folder: "/data/a.txt" sets "/data". A name without a folder part
    // gives empty text, which AddDirectory refuses, so the drop fails.
    if (!wxDirExists(folder)) folder = wxFileName(folder).GetPath();
    return AddDirectory(nDir, folder) >= 0;
}

// An empty result means nothing to show. A field with neither a selection nor text has no problem.
// The checks run in order: the remote form first, then existence, then a manifest, and only then
// the two messages.
wxString CMyDialogBar::DirectoryProblem(int nDir) const {
    const wxComboBox* combo = GetComboBox(nDir);
    if (combo == nullptr || (combo->GetSelection() == wxNOT_FOUND && combo->GetValue().empty())) {
        return wxString();
    }
    const std::string directory = GetDirectory(nDir);
    // A directory on another machine is looked at there when a run connects; a text that only
    // looks like one says what is wrong with it.
    remote::RemoteLocation location;
    std::string locationError;
    switch (remote::ParseLocation(directory, location, locationError)) {
        case remote::LocationKind::kRemote:
            return wxString();
        case remote::LocationKind::kInvalid:
            return wxString::FromUTF8(locationError);
        case remote::LocationKind::kLocal:
            break;
    }
    if (platform::PathExists(directory)) return wxString();
    // A file is a manifest, a tree as it was; what it holds is read when a run starts.
    if (manifest::IsManifestPath(directory)) return wxString();
    // Without its separator the name is looked up as whatever it is.
    std::string name = directory;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    return wxString::FromUTF8(platform::PathExists(name) ? "Das ist kein Verzeichnis"
                                                         : "Das Verzeichnis existiert nicht");
}

// Runs on every UI update, so the colours and the tip are touched only when the problem differs
// from the one shown last; shownProblem_ holds one text per field.
void CMyDialogBar::ShowDirectoryProblem(int nDir) {
    wxComboBox* combo = GetComboBox(nDir);
    if (combo == nullptr) return;
    const wxString problem = DirectoryProblem(nDir);
    wxString& shown = shownProblem_[nDir - 1];
    if (problem == shown) return;
    shown = problem;
    if (problem.empty()) {
        // wxNullColour returns the field to the theme's colours.
        combo->SetBackgroundColour(wxNullColour);
        combo->SetForegroundColour(wxNullColour);
        const wxString tip = ToolTipText(combo->GetId());
        if (tip.empty()) {
            combo->UnsetToolTip();
        } else {
            combo->SetToolTip(tip);
        }
    } else {
        // A light red under dark text, readable in a light and a dark theme alike.
        combo->SetBackgroundColour(wxColour(255, 205, 205));
        combo->SetForegroundColour(*wxBLACK);
        combo->SetToolTip(problem);
    }
    // Repaints the field at once with its new colours.
    combo->Refresh();
}

wxComboBox* CMyDialogBar::GetComboBox(int nDir) const {
    // Any number but 1 or 2 gives null, which the callers check.
    return nDir == 1 ? combo1_ : nDir == 2 ? combo2_ : nullptr;
}

CMyDialogBar::History* CMyDialogBar::GetHistory(int nDir) {
    return nDir == 1 ? &history1_ : nDir == 2 ? &history2_ : nullptr;
}

const CMyDialogBar::History* CMyDialogBar::GetHistory(int nDir) const {
    return nDir == 1 ? &history1_ : nDir == 2 ? &history2_ : nullptr;
}

std::string CMyDialogBar::GetDirectory(int nDir) const {
    const wxComboBox* combo = GetComboBox(nDir);
    if (combo == nullptr) return std::string();
    // A selected index reads the history entry at the same index, because the combo items and the
    // entries are kept parallel; without a selection the typed text counts.
    const int selection = combo->GetSelection();
    const wxString text =
        selection != wxNOT_FOUND ? GetHistory(nDir)->entries[selection].text : combo->GetValue();
    // A directory on another machine keeps its form (remote/location.h).
    return remote::DirectoryText(std::string(text.utf8_str()));
}

// Returns 1 or 0 rather than a bool; a missing check box counts as unchecked.
int CMyDialogBar::IsWithSubdirectories() const {
    return withSubdirectories_ != nullptr && withSubdirectories_->GetValue() ? 1 : 0;
}

int CMyDialogBar::IsOnlyDir1Subdirectories() const {
    return onlyDir1Subdirectories_ != nullptr && onlyDir1Subdirectories_->GetValue() ? 1 : 0;
}

int CMyDialogBar::GetEntryCount(int nDir) const {
    const History* history = GetHistory(nDir);
    return history == nullptr ? 0 : static_cast<int>(history->entries.size());
}

// Lower() also folds letters beyond A to Z, so lower_bound on the key alone reaches the first
// entry whose lower-cased text matches, and the scan then applies the narrower A-to-Z folding.
// "/Daten" and "/daten" are one entry, while "/Übung" and "/übung" share a key yet stay two
// entries. When nothing matches, `insertAt` receives the position that keeps the (key, text)
// order.
int CMyDialogBar::FindEntry(const History& history, const wxString& text, size_t* insertAt) {
    const wxString key = text.Lower();
    auto less = [](const Entry& a, const Entry& b) {
        int byKey = a.key.compare(b.key);
        return byKey != 0 ? byKey < 0 : a.text.compare(b.text) < 0;
    };
    // The probe carries the exact text, so a new entry sorts by its spelling among entries with
    // the same key.
    const Entry probe{text, key};
    auto first =
        std::lower_bound(history.entries.begin(), history.entries.end(), Entry{wxString(), key},
                         [](const Entry& a, const Entry& b) { return a.key.compare(b.key) < 0; });
    for (auto it = first; it != history.entries.end() && it->key == key; ++it) {
        if (EqualFoldingAsciiLetters(it->text, text))
            return static_cast<int>(it - history.entries.begin());
    }
    if (insertAt != nullptr) {
        *insertAt = static_cast<size_t>(
            std::lower_bound(history.entries.begin(), history.entries.end(), probe, less) -
            history.entries.begin());
    }
    return -1;
}

int CMyDialogBar::AddDirectory(int nDir, const wxString& text) {
    // Empty text is never added and returns -1.
    if (text.empty()) return -1;
    wxComboBox* combo = GetComboBox(nDir);
    if (combo == nullptr) return -1;
    History& history = *GetHistory(nDir);
    size_t insertAt = 0;
    int index = FindEntry(history, text, &insertAt);
    // An existing match is selected with its stored spelling: adding "/daten" beside "/Daten"
    // selects "/Daten".
    if (index < 0) {
        history.entries.insert(history.entries.begin() + insertAt, Entry{text, text.Lower()});
        index = static_cast<int>(insertAt);
        // Should the combo box refuse the item, the entry is taken out again so the history and
        // the list keep the same indices.
        if (combo->Insert(text, static_cast<unsigned>(index)) == wxNOT_FOUND) {
            history.entries.erase(history.entries.begin() + insertAt);
            return -1;
        }
    }
    combo->SetSelection(index);
    return index;
}

void CMyDialogBar::SelectEntry(int nDir, int index) {
    wxComboBox* combo = GetComboBox(nDir);
    // -1 leaves the field as it is; any other index out of range, such as the entry count that
    // SwapDirectories passes, empties it.
    if (combo == nullptr || index == -1) return;
    if (index >= 0 && index < GetEntryCount(nDir)) {
        combo->SetSelection(index);
    } else {
        // The list refuses the index: no selection, and the edit field follows the list.
        combo->SetSelection(wxNOT_FOUND);
        // ChangeValue sets the text without sending a text event.
        combo->ChangeValue(wxString());
    }
}

int CMyDialogBar::GetDirectoryList(int nDir, wxArrayString& list) const {
    const wxComboBox* combo = GetComboBox(nDir);
    if (combo == nullptr) return -1;
    // Appends to `list` without clearing it; the result is the combo box's selection, -1 for none.
    for (const Entry& entry : GetHistory(nDir)->entries) list.Add(entry.text);
    return combo->GetSelection();
}

// `nDir` must be 1 or 2, since the combo box and the history are used without a check. Both are
// emptied first, so a second call replaces the history.
void CMyDialogBar::LoadHistory(int nDir, const char* section) {
    wxComboBox* combo = GetComboBox(nDir);
    History& history = *GetHistory(nDir);
    history.entries.clear();
    combo->Clear();
    if (profile_ == nullptr) return;

    // Every value read becomes the selected entry in turn: the list is built first and handed
    // to the control at once (thousands of entries are inserted in one step), and the entry
    // read last is selected then.
    profile_->BeginBatch();
    // A negative "Anzahl" reads nothing.
    const int32_t count = std::min(profile_->GetInt(section, "Anzahl", 0), kMaxHistoryEntries);
    const int32_t curSel = profile_->GetInt(section, "CurSel", -1);
    wxString lastRead;
    for (int32_t i = 0; i < count; ++i) {
        const wxString value =
            FromUtf8(profile_->GetString(section, res::FormatText("Verz%d", i), ""));
        // Empty values are skipped, and a value that matches an earlier one from A to Z without
        // regard to case keeps the spelling read first.
        if (value.empty()) continue;
        lastRead = value;
        size_t insertAt = 0;
        if (FindEntry(history, value, &insertAt) < 0) {
            history.entries.insert(history.entries.begin() + insertAt, Entry{value, value.Lower()});
        }
    }
    profile_->EndBatch();

    wxArrayString items;
    items.reserve(history.entries.size());
    for (const Entry& entry : history.entries) items.Add(entry.text);
    combo->Append(items);
    // The value read last is selected first. SelectEntry then moves to "CurSel" when it is in
    // range, keeps that choice when it is -1, and empties the field otherwise. With "Anzahl" 3 and
    // "CurSel" 1, the second entry of the sorted list is selected, not the second value read.
    if (!lastRead.empty()) combo->SetSelection(FindEntry(history, lastRead, nullptr));
    SelectEntry(nDir, curSel);
}

void CMyDialogBar::InitControls() {
    LoadHistory(1, kSectionDir1);
    LoadHistory(2, kSectionDir2);
    // The check boxes start in these states each time; they are not read from the profile.
    withSubdirectories_->SetValue(true);
    onlyDir1Subdirectories_->SetValue(false);

    // The placeholder only keeps the logo's place in the layout; the bar paints the logo there.
    if (wxWindow* logo = FindWindow(ids::kLogoFrame)) {
        if (wxSizerItem* item = GetSizer()->GetItem(logo, true)) {
            // With this flag the grid keeps the placeholder's cell while the placeholder is
            // hidden.
            item->SetFlag(item->GetFlag() | wxRESERVE_SPACE_EVEN_IF_HIDDEN);
        }
        logo->Hide();
        pictureRect = logo->GetRect();
        // The bar's minimum width with the logo's column, against which OnSize judges whether the
        // logo fits.
        widthWithLogo_ = GetSizer()->GetMinSize().x;
        // Painting and sizing are bound only when the placeholder exists; without it no logo is
        // drawn.
        Bind(wxEVT_PAINT, &CMyDialogBar::OnPaint, this);
        Bind(wxEVT_SIZE, &CMyDialogBar::OnSize, this);
    }
}

void CMyDialogBar::OnSize(wxSizeEvent& event) {
    // With widthWithLogo_ 900 and a width of 850, the logo no longer fits: its cell is released so
    // the other controls keep their room, and nothing is painted there.
    const bool fits = GetClientSize().x >= widthWithLogo_;
    if (fits != logoShown_) {
        logoShown_ = fits;
        wxWindow* logo = FindWindow(ids::kLogoFrame);
        if (wxSizerItem* item = logo != nullptr ? GetSizer()->GetItem(logo, true) : nullptr) {
            item->SetFlag(fits ? item->GetFlag() | wxRESERVE_SPACE_EVEN_IF_HIDDEN
                               : item->GetFlag() & ~wxRESERVE_SPACE_EVEN_IF_HIDDEN);
        }
        Refresh();
    }
    event.Skip();  // the bar lays its controls out
}

void CMyDialogBar::OnPaint(wxPaintEvent&) {
    // The paint DC is created before the early return, since a paint handler must create one even
    // when it draws nothing.
    wxPaintDC dc(this);
    if (!logoShown_) return;
    // The layout moves the place when the bar changes its size.
    if (const wxWindow* logo = FindWindow(ids::kLogoFrame)) pictureRect = logo->GetRect();
    PaintLogo(dc, pictureRect.GetTopLeft());
}

void CMyDialogBar::SaveOneHistory(int nDir, const char* section) {
    wxArrayString list;
    const int selection = GetDirectoryList(nDir, list);
    // "CurSel" is the index in the sorted list, which a later load sorts the same way. Keys
    // "Verz<n>" at or above the new count are not removed; loading stops at "Anzahl".
    profile_->WriteInt(section, "Anzahl", static_cast<int32_t>(list.size()));
    profile_->WriteInt(section, "CurSel", selection);
    for (size_t i = 0; i < list.size(); ++i) {
        profile_->WriteString(section, res::FormatText("Verz%zu", i),
                              std::string(list[i].utf8_str()));
    }
}

void CMyDialogBar::SaveHistory() {
    // Without a profile nothing is saved.
    if (profile_ == nullptr) return;
    profile_->BeginBatch();
    SaveOneHistory(1, kSectionDir1);
    SaveOneHistory(2, kSectionDir2);
    profile_->EndBatch();
}

void CMyDialogBar::BrowseDirectory(int nDir) {
    if (GetComboBox(nDir) == nullptr) return;
    // The browse dialog shows this machine's folders: a directory elsewhere is not its start.
    const std::string directory = GetDirectory(nDir);
    // The dialog starts empty when the field holds a directory that is not on this machine.
    const wxString current = remote::IsOnThisMachine(directory) ? FromUtf8(directory) : wxString();
    const wxString title = FromUtf8(
        res::LoadString(nDir == 1 ? res::IDS_BROWSE_TITLE_DIR1 : res::IDS_BROWSE_TITLE_DIR2));
    wxString result = current;
    CUtil::BrowseForFolder(title, result, 0);
    // A result equal to the start folder without regard to case adds nothing, and neither does
    // empty text.
    if (result.CmpNoCase(current) != 0) {
        AddDirectory(nDir, result);
    }
}

void CMyDialogBar::RemoveEntry(int nDir) {
    wxComboBox* combo = GetComboBox(nDir);
    if (combo == nullptr) return;
    const std::string current = GetDirectory(nDir);
    // The question names the directory the field shows, which may be typed text.
    const std::string question = res::Format<res::IDS_REMOVE_QUESTION>(current);
    const int answer =
        wxMessageBox(FromUtf8(question), FromUtf8(res::LoadString(res::IDS_APP_TITLE)),
                     wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this);
    if (answer != wxYES) return;
    const int selection = combo->GetSelection();
    // Text typed without a selection is no entry, so nothing is removed even after "Yes".
    if (selection == wxNOT_FOUND) return;
    History& history = *GetHistory(nDir);
    // The entry and the combo item go at the same index, keeping both parallel.
    history.entries.erase(history.entries.begin() + selection);
    combo->Delete(static_cast<unsigned>(selection));
    // The first entry is selected afterwards, or the field is emptied when the history has none
    // left.
    if (!history.entries.empty()) {
        combo->SetSelection(0);
    } else {
        combo->SetSelection(wxNOT_FOUND);
        combo->ChangeValue(wxString());
    }
}

void CMyDialogBar::OnKillFocusDir(int nDir) {
    wxComboBox* combo = GetComboBox(nDir);
    if (combo == nullptr) return;
    // A selected entry is already in the list; only text typed by hand needs adding.
    if (combo->GetSelection() != wxNOT_FOUND) return;
    // The typed text becomes an entry and is selected; empty text is refused.
    AddDirectory(nDir, combo->GetValue());
}

void CMyDialogBar::TakeTypedDirectories() {
    OnKillFocusDir(1);
    OnKillFocusDir(2);
}

void CMyDialogBar::SwapDirectories() {
    // Typed text is taken into the histories first, so both fields read from their entries where
    // they hold text.
    TakeTypedDirectories();
    wxString texts[2];
    for (int nDir : {1, 2}) {
        const wxComboBox* combo = GetComboBox(nDir);
        const int selection = combo->GetSelection();
        texts[nDir - 1] = selection != wxNOT_FOUND ? GetHistory(nDir)->entries[selection].text
                                                   : combo->GetValue();
    }
    for (int nDir : {1, 2}) {
        // Each side takes the other's text: field 1 gets texts[1], field 2 gets texts[0]. "/a" and
        // "/b" become "/b" and "/a", each added to the other side's history.
        const wxString& text = texts[2 - nDir];
        if (text.empty()) {
            SelectEntry(nDir, GetEntryCount(nDir));  // no entry: the field empty
        } else {
            AddDirectory(nDir, text);
        }
    }
}

void CMyDialogBar::OnWithSubdirectories() {
    if (!withSubdirectories_->GetValue() && onlyDir1Subdirectories_->GetValue()) {
        onlyDir1Subdirectories_->SetValue(false);
    }
}

void CMyDialogBar::OnOnlyDir1Subdirectories() {
    if (onlyDir1Subdirectories_->GetValue() && !withSubdirectories_->GetValue()) {
        withSubdirectories_->SetValue(true);
    }
}

wxString CMyDialogBar::ToolTipText(int controlId) const {
    // Zero and negative ids, the automatic ones, have no tip.
    if (controlId <= 0) return wxString();
    wxString tip = FromUtf8(res::StringTip(controlId));
    tip.Replace("\r", "\n");
    // The wrapper measures with the window's font; it changes nothing of the window.
    return ToolTipWrapper().Wrapped(const_cast<CMyDialogBar&>(*this), tip, kToolTipWidth);
}

}  // namespace dolvanik
