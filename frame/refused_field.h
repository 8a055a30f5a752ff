// What the settings dialog does with a field it refuses to take: the reason in a message box,
// then the field brought to the front with its text selected, ready for a new entry.
#pragma once

#include <string>

class wxTextCtrl;

namespace dolvanik {

// Shows `message` over the field's dialog, selects the dialog page that holds the field and
// puts the focus on it with its text selected.
void RefuseField(wxTextCtrl* field, const std::string& message);

}  // namespace dolvanik
