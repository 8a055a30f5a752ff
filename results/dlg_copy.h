// The copy dialog: copies or moves the files of the marked rows from the source into the target
// directory of the last comparison run, creating missing directories, logging every step.
#pragma once

#include <wx/dialog.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "remote/remote_tree.h"
#include "transfer/transfer_run.h"
#include "ui/window_catch_up.h"

class wxButton;
class wxCheckBox;
class wxGauge;
class wxStaticText;
class wxTextCtrl;
class wxFrame;

namespace dolvanik {

class CDlgCopy : public wxDialog, private TransferHost {
  public:
    static constexpr int kSourceDir = 1004;
    static constexpr int kTargetDir = 1005;
    static constexpr int kCountText = 1013;
    static constexpr int kCurrentName = 1014;
    static constexpr int kProgress = 1015;
    static constexpr int kCopyButton = 1016;
    static constexpr int kResultText = 1017;
    static constexpr int kMoveFiles = 1018;

    // `markedRows` are the marked rows in the list's order (the records are not owned);
    // `runDir1` and `runDir2` the source and target directory of the run.
    CDlgCopy(wxWindow* parent, std::vector<const CompareEntry*> markedRows,
             const std::string& runDir1, const std::string& runDir2);

    int selectedCount;
    std::vector<std::string> copiedNames;
    std::vector<std::string> failedNames;
    // Whether a press of the button has run the transfer (files may have changed).
    bool transferred = false;
    int moveFiles = 0;
    std::string sourceDir;
    std::string targetDir;
    std::string countText;
    std::string resultText;
    // How a directory on another machine is reached: ssh, the program there (the settings).
    remote::ConnectOptions connectOptions;

    // Where the dialog writes its log entries: the application's log, set once by the main
    // window. Without it nothing is logged. `takeFailure` gives the message that a log write
    // failed since it was last asked (empty when none did); a transfer shows it once at its end.
    static void SetLogWriter(std::function<void(const std::string&)> writer,
                             std::function<std::string()> takeFailure = nullptr);

    // Reads the check box: the button says "Verschieben" or "Kopieren".
    void OnMoveToggled(wxCommandEvent& event);
    // One run over the marked rows, top to bottom.
    void OnCopy(wxCommandEvent& event);
    bool EnsureTargetDirectories(const std::string& targetPath);

    wxString ButtonText() const;
    wxString ResultLine() const;
    wxString CountLine() const;
    void SetMoveFiles(bool move);

  private:
    // Asks before files are written into the root or moved out of it (an empty directory field
    // stands for the root); false when the user said no.
    bool ConfirmRootDirectories();
    void OnInitDialog();
    void ShowStrings();
    // What the transfer loop needs of the dialog.
    void WriteLog(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    void ShowCurrentName(const std::string& name) override;
    void SetProgress(int done) override;
    void Connecting(const std::string& machine) override;

    std::vector<const CompareEntry*> rows_;
    wxButton* copyButton_ = nullptr;
    wxGauge* progress_ = nullptr;
    wxCheckBox* moveBox_ = nullptr;
    wxTextCtrl* sourceEdit_ = nullptr;
    wxTextCtrl* targetEdit_ = nullptr;
    wxTextCtrl* currentName_ = nullptr;
    wxStaticText* countLabel_ = nullptr;
    wxStaticText* resultLabel_ = nullptr;
    // Lets the dialog repaint while the loop works, with its input swallowed.
    WindowCatchUp catchUp_;
};

}  // namespace dolvanik
