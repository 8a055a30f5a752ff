#include "frame/exclusion_validator.h"

#include <wx/textctrl.h>

#include "engine/exclusion_filter.h"
#include "frame/refused_field.h"

namespace dolvanik {

bool ExclusionValidator::TransferToWindow() {
    auto* field = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (field == nullptr) return false;
    field->ChangeValue(wxString::FromUTF8(*patterns_));
    return true;
}

bool ExclusionValidator::TransferFromWindow() {
    auto* field = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (field == nullptr) return false;
    const std::string text = field->GetValue().utf8_string();
    std::string error;
    // The run makes the same filter; a pattern it would refuse is refused here already.
    if (!ExclusionFilter::Make(SplitPatternList(text), error)) {
        RefuseField(field, error);
        return false;
    }
    *patterns_ = text;
    return true;
}

}  // namespace dolvanik
