// Answers the modal dialogs that a test opens: every message box is recorded and closed with
// OK; any other dialog is given to the test's answer function, or cancelled.
#pragma once

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <functional>
#include <string>
#include <vector>

namespace dolvanik::test {

class ModalAnswers : public wxModalDialogHook {
  public:
    struct Message {
        std::string text;
        long style;
    };

    static void Install() {
        static ModalAnswers hook;
        hook.Register();
        instance_ = &hook;
    }
    static ModalAnswers& Get() { return *instance_; }

    // Called for every dialog that is not a message box; returns the dialog's result.
    std::function<int(wxDialog*)> answer;
    std::vector<Message> messages;
    // Called for each message box while it is "open" (for instance to see the focus).
    std::function<void()> onMessage;

    void Reset() {
        answer = nullptr;
        onMessage = nullptr;
        messages.clear();
    }

  protected:
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            messages.push_back({box->GetMessage().utf8_string(), box->GetMessageDialogStyle()});
            if (onMessage) onMessage();
            return wxID_OK;
        }
        return answer ? answer(dialog) : wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

  private:
    static inline ModalAnswers* instance_ = nullptr;
};

}  // namespace dolvanik::test
