#include "frame/refused_field.h"

#include <wx/bookctrl.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

namespace dolvanik {

void RefuseField(wxTextCtrl* field, const std::string& message) {
    wxMessageBox(wxString::FromUTF8(message), "Dolvanik", wxOK | wxICON_WARNING,
                 wxGetTopLevelParent(field));
    // A field on a page that is not shown cannot take the focus.
    for (wxWindow* child = field; child->GetParent() != nullptr; child = child->GetParent()) {
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(child->GetParent())) {
            const int page = book->FindPage(child);
            if (page != wxNOT_FOUND && page != book->GetSelection()) book->SetSelection(page);
        }
    }
    field->SetFocus();
    field->SelectAll();
}

}  // namespace dolvanik
