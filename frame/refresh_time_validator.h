// The refresh interval field of the settings dialog: a whole number of milliseconds within a
// range, read as the C library's formatted input reads an unsigned number.
#pragma once

#include <wx/validate.h>

#include <cstdint>
#include <optional>
#include <string>

namespace dolvanik {

// Reads the refresh interval as the C library's formatted input reads an unsigned number:
// blanks skipped, an optional sign, decimal digits, anything after them ignored. No value when
// no digit can be read; a negative number or one beyond 32 bits reads as a number too large
// for every range.
std::optional<uint64_t> ParseUnsignedLikeScanf(const std::string& text);

// Shows the interval in its text field and takes it back when it lies within [min, max]. A
// refused entry shows its message, puts the focus on the field with its text selected and
// leaves the interval as it was.
class RefreshTimeValidator : public wxValidator {
  public:
    // The field is read up to this many characters.
    static constexpr size_t kMaxChars = 63;

    RefreshTimeValidator(int32_t* interval, uint32_t min, uint32_t max);
    RefreshTimeValidator(const RefreshTimeValidator& other) = default;

    wxObject* Clone() const override { return new RefreshTimeValidator(*this); }
    // The check is made when the value is taken: the dialog takes the fields before the
    // interval even when the interval is refused, and validation would stop it before any.
    bool Validate(wxWindow*) override { return true; }
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

  private:
    int32_t* interval_;
    uint32_t min_;
    uint32_t max_;
};

}  // namespace dolvanik
