// The exclusion field of the settings dialog: patterns separated by ";", taken only when every
// one of them is valid.
#pragma once

#include <wx/validate.h>

#include <string>

namespace dolvanik {

// Shows the setting in its text field and takes the field's text back as it stands when its
// patterns make a filter. A refused entry shows the German message naming the pattern, puts the
// focus on the field with its text selected and leaves the setting as it was.
class ExclusionValidator : public wxValidator {
  public:
    explicit ExclusionValidator(std::string* patterns) : patterns_(patterns) {}
    ExclusionValidator(const ExclusionValidator& other) = default;

    wxObject* Clone() const override { return new ExclusionValidator(*this); }
    // Checked when the value is taken, as the other fields of the dialog are.
    bool Validate(wxWindow*) override { return true; }
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

  private:
    std::string* patterns_;
};

}  // namespace dolvanik
