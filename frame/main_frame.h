// The main window: menu, tool bar, directory bar, the result list as its client and the status
// bar. It places itself from section "Layout" of the profile and stores the histories, its
// placement and the column widths there when it closes; every enabling rule of the program's
// commands lives here.
#pragma once

#include <wx/docview.h>

#include <memory>
#include <string>

#include "transfer/fetched_copy.h"

class wxToolBar;
class wxListEvent;
class wxModalDialogHook;

namespace dolvanik {
namespace platform {
class ProfileFile;
}
class ResultDocument;
struct CompareEntry;
class CDolvanikView;
class CMyDialogBar;
class CMyStatusBar;
class CLogoAnimation;

class CMainFrame : public wxDocParentFrame {
  public:
    static constexpr int kMinWidth = 500;
    static constexpr int kMinHeight = 250;

    // `profile` (not owned) holds sections "Layout", "Verzeichnis1" and "Verzeichnis2".
    CMainFrame(wxDocManager* manager, platform::ProfileFile* profile);
    ~CMainFrame() override;

    CMyStatusBar* statusBar = nullptr;
    wxToolBar* toolBar = nullptr;
    CMyDialogBar* directoryBar = nullptr;
    // The animation at the right end of the tool bar row.
    CLogoAnimation* animation = nullptr;

    // The progress gauge in the status bar: 0 ... 100, or -1 to hide it.
    void SetGaugePercent(int percent);

    CDolvanikView* GetActiveView() const;
    ResultDocument* GetActiveDocument() const;

    // The window's rectangle while it is neither maximised nor minimised: what "Layout" keeps.
    wxRect NormalRect() const { return normalRect_; }

    // Where the window opens: the rectangle of "Layout" (x, y, cx, cy), kept on the screen and
    // no smaller than the minimum size; the system's choice where the profile has none.
    static wxRect InitialRect(platform::ProfileFile* profile);

    // The enabling rules, one handler per command.
    void OnUpdateBrowseDir(wxUpdateUIEvent& event);
    void OnUpdateRemoveDir1(wxUpdateUIEvent& event);
    void OnUpdateRemoveDir2(wxUpdateUIEvent& event);
    void OnUpdateCompare(wxUpdateUIEvent& event);
    void OnUpdateMark(wxUpdateUIEvent& event);
    void OnUpdateCopyMarked(wxUpdateUIEvent& event);
    void OnUpdateClipboard(wxUpdateUIEvent& event);
    void OnUpdateRecompareSelected(wxUpdateUIEvent& event);

    // "Speichern ...": the save dialog, then the export of the list as it is shown.
    void OnSaveCsv();
    // Writes the list to `path`; a failure is shown with the file's name and the system's
    // reason, and the lines written so far stay.
    bool WriteCsv(const wxString& path);

    // Gives the keyboard focus to the result list (after a run, after a dialog).
    void FocusList();
    // Enter in a directory field: the comparison starts when the command is enabled.
    void OnDirectoryEnter();

    // Stores the histories, the placement and the column widths, then lets the window close.
    void OnClose(wxCloseEvent& event);
    // Command "Parameter ...": the settings dialog.
    void OnParameter();
    // "Ansicht" > "Nur Unterschiede": hides or shows the "=" rows and keeps the choice in the
    // profile.
    void OnDifferencesOnly();
    // "Ansicht" > "Ordnerbaum": the tree of folders in place of the list, or the list again;
    // the choice is kept in the profile.
    void OnFolderTree();
    // A double-click or Enter on a row: a file present on both sides opens in the compare
    // program (setting "Vergleichsprogramm"), a file of one side with the desktop's default
    // application. A program that is not found or does not start is reported in a message box.
    void OnRowActivated(wxListEvent& event);
    // The same for a record of the tree of folders or the list.
    void OpenRecord(const CompareEntry* entry);
    // The program that opens a file with the desktop's default application, looked up on PATH.
    static constexpr const char* kDefaultOpener = "xdg-open";
    void OpenWithDefaultApplication(const std::string& path);
    // The two files of `entry` in the compare program.
    void OpenInCompareProgram(const CompareEntry& entry);
    // The path on this machine of the file of `entry` in directory `side` of the last run: a
    // file on another machine is fetched first (a read-only copy). Empty when it cannot be
    // fetched, which a message box has told.
    std::string FileHere(int side, const CompareEntry& entry);
    // The commands of the rows' context menu that open the files of the record it was opened
    // on, or the folders that hold them, with the desktop's default application.
    void OnRowMenuCommand(wxCommandEvent& event);

  protected:
    // Pane 0 shows the prompt of the highlighted menu item or tool, and "Bereit" afterwards.
    void DoGiveHelp(const wxString& text, bool show) override;
    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id,
                                   const wxString& name) override;

  private:
    // Placed at `rect`, the place that "Layout" gives (read once).
    CMainFrame(wxDocManager* manager, platform::ProfileFile* profile, const wxRect& rect);
    void CreateMenu();
    void CreateBars();
    // True when both directories of the bar are those of the last run (A to Z without regard
    // to case).
    bool BarShowsRunDirectories() const;
    void TrackNormalRect();
    // The window's size without the window manager's frame.
    wxSize InsideSize() const;
    void KeepPlacedSize();
    void SaveLayout();

    platform::ProfileFile* profile_;
    // The copies of far files opened from the list; removed with the window.
    FetchedCopies fetchedCopies_;
    // Gives the list the focus when a dialog of the window closes.
    std::unique_ptr<wxModalDialogHook> focusAfterDialog_;
    wxRect normalRect_;
    wxRect previousNormalRect_;
    // The outer size the window was placed with, and its inside then, until the window
    // manager's frame is known or the user sizes the window (wxDefaultSize: not watched).
    wxSize placedSize_ = wxDefaultSize;
    wxSize placedInside_;
};

}  // namespace dolvanik
