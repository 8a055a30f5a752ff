#include "tests/support/dialog_hook.h"

#include <wx/dirdlg.h>
#include <wx/msgdlg.h>

#include "results/zusammenfassung.h"

namespace dolvanik::test {

DialogHook& DialogHook::Get() {
    static DialogHook hook;
    return hook;
}

void DialogHook::Reset() {
    shown.clear();
    messageAnswer = wxID_OK;
    dirAnswer.clear();
    answer = nullptr;
}

int DialogHook::Enter(wxDialog* dialog) {
    const int result = Answer(dialog);
    // The answered dialog ends as a shown one does: the program's own hooks hear of its end.
    CallExit(dialog);
    return result;
}

int DialogHook::Answer(wxDialog* dialog) {
    if (auto* summary = dynamic_cast<CZusammenfassung*>(dialog)) {
        std::string counts;
        for (int row = 0; row < 6; ++row) {
            if (row > 0) counts += ",";
            counts += summary->CountText(row).utf8_str();
        }
        if (!summary->UnreadableText().empty()) {
            counts += ";" + std::string(summary->UnreadableText().utf8_str());
        }
        shown.push_back({"summary", counts, 0, std::string(summary->GetTitle().utf8_str())});
        return wxID_OK;
    }
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        shown.push_back(
            {"message", std::string(box->GetMessage().utf8_str()), box->GetMessageDialogStyle()});
        return messageAnswer;
    }
    if (auto* dirs = dynamic_cast<wxDirDialog*>(dialog)) {
        shown.push_back({"dir", std::string(dirs->GetMessage().utf8_str())});
        if (dirAnswer.empty()) return wxID_CANCEL;
        // The GTK dialog reports only what its own chooser confirmed; the base class holds the
        // result it hands out.
        dirs->wxDirDialogBase::SetPath(wxString::FromUTF8(dirAnswer));
        return wxID_OK;
    }
    shown.push_back({"other", std::string()});
    return answer ? answer(dialog) : wxID_CANCEL;
}

}  // namespace dolvanik::test
