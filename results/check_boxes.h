// The check boxes of the result list's dialogs: each placed from the dialog's layout (dialog
// units) and bound to one choice.
#pragma once

#include <wx/checkbox.h>
#include <wx/dialog.h>

#include <algorithm>

namespace dolvanik {

template <typename Choices>
struct CheckBoxLayout {
    int id;
    const char* text;  // UTF-8
    int x;
    int y;
    int width;  // dialog units; wider where the text needs more room
    bool Choices::*choice;
};

// Creates the check boxes and returns the right edge (pixels) of the widest.
template <typename Choices, size_t N>
int CreateCheckBoxes(wxDialog& dialog, const CheckBoxLayout<Choices> (&boxes)[N]) {
    int right = 0;
    for (const auto& layout : boxes) {
        const wxPoint at = dialog.ConvertDialogToPixels(wxPoint(layout.x, layout.y));
        auto* box = new wxCheckBox(&dialog, layout.id, wxString::FromUTF8(layout.text), at);
        const wxSize room = dialog.ConvertDialogToPixels(wxSize(layout.width, 10));
        box->SetSize(
            wxSize(std::max(room.x, box->GetBestSize().x), std::max(room.y, box->GetBestSize().y)));
        right = std::max(right, box->GetRect().GetRight());
    }
    return right;
}

template <typename Choices, size_t N>
void ChoicesToWindow(wxDialog& dialog, const CheckBoxLayout<Choices> (&boxes)[N],
                     const Choices& choices) {
    for (const auto& layout : boxes) {
        static_cast<wxCheckBox*>(dialog.FindWindow(layout.id))->SetValue(choices.*layout.choice);
    }
}

template <typename Choices, size_t N>
void ChoicesFromWindow(wxDialog& dialog, const CheckBoxLayout<Choices> (&boxes)[N],
                       Choices& choices) {
    for (const auto& layout : boxes) {
        choices.*layout.choice = static_cast<wxCheckBox*>(dialog.FindWindow(layout.id))->GetValue();
    }
}

}  // namespace dolvanik
