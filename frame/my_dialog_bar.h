// The directory bar under the tool bar: the two directories to compare, each an editable combo
// box with a history kept in the profile, their "Suchen ..." and "Löschen ..." buttons, and the
// two options of the scan.
#pragma once

#include <wx/arrstr.h>
#include <wx/panel.h>

#include <string>
#include <vector>

class wxCheckBox;
class wxComboBox;

namespace dolvanik {
namespace platform {
class ProfileFile;
}

class CMyDialogBar : public wxPanel {
  public:
    // The histories are read from and written to `profile` (not owned; outlives the bar).
    CMyDialogBar(wxWindow* parent, wxWindowID id, platform::ProfileFile* profile);

    // Combo box 1004 for directory 1, 1005 for directory 2, nullptr otherwise.
    wxComboBox* GetComboBox(int nDir) const;
    // The chosen directory (UTF-8), ending in the separator; the root for an empty text; the
    // empty text when there is no such combo box.
    std::string GetDirectory(int nDir) const;
    int IsWithSubdirectories() const;
    int IsOnlyDir1Subdirectories() const;
    int GetEntryCount(int nDir) const;
    // Adds `text` at its sorted place unless an entry equal to it (A to Z without regard to
    // case) exists, and selects the one found or added. -1 for an empty text or no combo box.
    int AddDirectory(int nDir, const wxString& text);
    // Selects entry `index`; -1 does nothing, any other index outside the list leaves the list
    // without a selection and the edit field empty.
    void SelectEntry(int nDir, int index);
    // Appends the entries in list order; returns the selected index or -1.
    int GetDirectoryList(int nDir, wxArrayString& list) const;

    void InitControls();
    // The logo's place (that of the placeholder 1033) in the bar's client coordinates.
    wxRect pictureRect;
    // False while the bar is too narrow to show the logo whole.
    bool LogoShown() const { return logoShown_; }
    void SaveHistory();
    void BrowseDirectory(int nDir);
    void RemoveEntry(int nDir);

    // The buttons' handlers; the main frame's menu and tool bar commands call them too.
    void OnBrowseDir1() { BrowseDirectory(1); }
    void OnBrowseDir2() { BrowseDirectory(2); }
    void OnRemoveDir1() { RemoveEntry(1); }
    void OnRemoveDir2() { RemoveEntry(2); }
    // A directory typed by hand enters the history when the combo box loses the focus.
    void OnKillFocusDir(int nDir);
    // Both typed directories enter their histories as at a loss of focus: when a run starts
    // and when the window closes, which tool bar buttons and menus reach without taking the
    // focus.
    void TakeTypedDirectories();
    void OnWithSubdirectories();
    void OnOnlyDir1Subdirectories();
    // Directory 1 becomes directory 2 and the other way round: each field's text enters the
    // other's history as its current entry. A typed text enters its own history first, as
    // when a run starts; an empty field leaves the other one empty.
    void SwapDirectories();

    // Names dropped onto the field of `nDir`: the first one sets the field, a folder as it is,
    // a file by the folder that holds it. False when nothing was dropped.
    bool TakeDropped(int nDir, const wxArrayString& names);

    // What is wrong with the directory typed or chosen in combo box `nDir`: empty when it is a
    // directory (or the text is empty, the root), otherwise the reason in German.
    wxString DirectoryProblem(int nDir) const;
    // Shows the problem in the field: a warning colour and the reason as its tool tip.
    void ShowDirectoryProblem(int nDir);

    // The tool tip of a control of the bar: the part of its string after the first line feed,
    // a carriage return starting a new line, wrapped at 256 pixels; empty for controls without
    // a string.
    wxString ToolTipText(int controlId) const;

  private:
    // The entries of one combo box as the list holds them, each with its sort key, kept in the
    // list's order so that lookups need not ask the control.
    struct Entry {
        wxString text;
        wxString key;
    };
    struct History {
        std::vector<Entry> entries;
    };

    History* GetHistory(int nDir);
    const History* GetHistory(int nDir) const;
    // The index of the entry equal to `text` (A to Z without regard to case), or -1; `insertAt`
    // receives the sorted position for a new entry.
    static int FindEntry(const History& history, const wxString& text, size_t* insertAt);
    void LoadHistory(int nDir, const char* section);
    void SaveOneHistory(int nDir, const char* section);
    void CreateControls();
    // Draws the logo at `pictureRect`, its magenta background transparent.
    void OnPaint(wxPaintEvent& event);
    // A bar too narrow for the logo gives its room to the other controls rather than cut it.
    void OnSize(wxSizeEvent& event);

    platform::ProfileFile* profile_;
    wxComboBox* combo1_ = nullptr;
    wxComboBox* combo2_ = nullptr;
    wxCheckBox* withSubdirectories_ = nullptr;
    wxCheckBox* onlyDir1Subdirectories_ = nullptr;
    History history1_;
    History history2_;
    bool logoShown_ = true;
    // The problem each combo box shows (index 0 for directory 1).
    wxString shownProblem_[2];
    // The width the bar needs with the logo.
    int widthWithLogo_ = 0;
};

}  // namespace dolvanik
