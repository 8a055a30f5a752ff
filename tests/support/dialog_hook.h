// Answers every modal dialog that a window test opens, without showing it: records what it
// showed and returns the answer set for its kind.
#pragma once

#include <wx/modalhook.h>

#include <functional>
#include <string>
#include <vector>

class wxDialog;

namespace dolvanik::test {

class DialogHook : public wxModalDialogHook {
  public:
    struct Shown {
        std::string kind;        // "message", "summary", "dir", "other"
        std::string message;     // a message box's text, a summary's six counts joined by ",",
                                 // a folder dialog's title
        long style = 0;          // a message box's style (its icon and buttons)
        std::string title = {};  // a summary's title
    };

    // The one hook of the test process, registered by its main.
    static DialogHook& Get();

    std::vector<Shown> shown;
    int messageAnswer = wxID_OK;  // wxID_YES / wxID_NO for questions
    std::string dirAnswer;        // the folder "picked" in the folder dialog; empty = cancel
    // Answers every other dialog (the commands' own dialogs, the save dialog), for instance by
    // setting its fields or pressing its buttons first; without it they are cancelled. Message
    // boxes that it opens are recorded after the dialog itself.
    std::function<int(wxDialog*)> answer;

    // Forgets what was shown and the answers set (each test starts with its own).
    void Reset();

  protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

  private:
    int Answer(wxDialog* dialog);
};

}  // namespace dolvanik::test
