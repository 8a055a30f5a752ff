#include "frame/refresh_time_validator.h"

#include <wx/textctrl.h>

#include <limits>

#include "frame/refused_field.h"
#include "res/format_text.h"

namespace dolvanik {
namespace {

constexpr const char* kNoNumberMessage = "Geben Sie eine positive ganze Zahl ein.";
constexpr const char* kRangeMessage = "Geben Sie eine ganze Zahl zwischen %u und %u ein.";

}  // namespace

std::optional<uint64_t> ParseUnsignedLikeScanf(const std::string& text) {
    constexpr uint64_t kTooLarge = std::numeric_limits<uint64_t>::max();
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t firstDigit = i;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value > std::numeric_limits<uint32_t>::max() ? value : value * 10 + (text[i] - '0');
    }
    if (i == firstDigit) return std::nullopt;
    // The C library turns -5 into a huge unsigned number; a number past 32 bits would wrap
    // into any range. Both must be refused, never taken for a small value.
    if ((negative && value != 0) || value > std::numeric_limits<uint32_t>::max()) return kTooLarge;
    return value;
}

RefreshTimeValidator::RefreshTimeValidator(int32_t* interval, uint32_t min, uint32_t max)
    : interval_(interval), min_(min), max_(max) {}

bool RefreshTimeValidator::TransferToWindow() {
    auto* field = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (field == nullptr) return false;
    // The interval is unsigned to the program; a negative one from the profile shows as such.
    field->ChangeValue(wxString::Format("%u", static_cast<uint32_t>(*interval_)));
    return true;
}

bool RefreshTimeValidator::TransferFromWindow() {
    auto* field = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (field == nullptr) return false;
    auto refuse = [field](const std::string& message) {
        RefuseField(field, message);
        return false;
    };
    const std::string text = field->GetValue().utf8_string().substr(0, kMaxChars);
    const std::optional<uint64_t> value = ParseUnsignedLikeScanf(text);
    if (!value) return refuse(kNoNumberMessage);
    if (*value < min_ || *value > max_) return refuse(res::FormatText(kRangeMessage, min_, max_));
    *interval_ = static_cast<int32_t>(*value);
    return true;
}

}  // namespace dolvanik
