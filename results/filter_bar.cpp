#include "results/filter_bar.h"

#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/tglbtn.h>

#include "engine/flag_table.h"
#include "res/format_text.h"
#include "res/icons/pictures.h"
#include "res/string_table.h"
#include "results/dolvanik_view.h"
#include "rows/row_filter.h"
#include "ui/command_ids.h"

namespace dolvanik {

CFilterBar::CFilterBar(wxWindow* parent, CDolvanikView& view)
    : wxPanel(parent, wxID_ANY), view_(view), nameTimer_(this) {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    switchRow_ = sizer;
    const auto& flags = FlagsInSummaryOrder();
    for (size_t i = 0; i < flags.size(); ++i) {
        const FlagInfo& flag = flags[i];
        // Made with a label: GTK's button without one takes a picture as its only content.
        auto* button = new wxToggleButton(this, wxID_ANY,
                                          wxString::FromUTF8(res::LoadString(flag.codeStringId)),
                                          wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        // The picture of the list's rows of that flag.
        button->SetBitmap(res::FlagBitmap(flag.iconId, CDolvanikView::kImageSize));
        button->SetValue(true);
        const std::string& description = res::LoadString(flag.descriptionStringId);
        button->SetToolTip(wxString::FromUTF8(
            flag.bit == kFlagEqual ? res::Format<res::IDS_FILTER_EQUAL_TIP>(description)
                                   : res::Format<res::IDS_FILTER_SWITCH_TIP>(description)));
        button->Bind(wxEVT_TOGGLEBUTTON, [this, i](wxCommandEvent&) { OnSwitch(i); });
        sizer->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP | wxBOTTOM, FromDIP(2));
        switches_[i] = button;
    }
    ShowCounts();

    name_ = new wxSearchCtrl(this, wxID_ANY, wxString(), wxDefaultPosition,
                             wxSize(FromDIP(220), -1), wxTE_PROCESS_ENTER);
    name_->ShowCancelButton(true);
    name_->SetDescriptiveText(wxString::FromUTF8(res::LoadString(res::IDS_FILTER_NAME_HINT)));
    name_->SetToolTip(wxString::FromUTF8(res::LoadString(res::IDS_FILTER_NAME_TIP)));
    // The hint whole, with room for the field's two pictures.
    name_->SetMinSize(
        wxSize(name_->GetTextExtent(name_->GetDescriptiveText()).x + FromDIP(72), -1));
    sizer->Add(name_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, FromDIP(2));
    name_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { nameTimer_.StartOnce(kNameDelayMs); });
    name_->Bind(wxEVT_SEARCH, [this](wxCommandEvent&) { ApplyName(); });
    name_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ApplyName(); });
    name_->Bind(wxEVT_SEARCH_CANCEL, [this](wxCommandEvent&) {
        name_->ChangeValue(wxString());
        ApplyName();
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ApplyName(); });

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(sizer, 0, wxEXPAND | wxALL, FromDIP(2));
    SetSizer(outer);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        PlaceNameField();
        event.Skip();
    });
}

void CFilterBar::PlaceNameField() {
    // In a narrow window the name field goes below the switches rather than out of sight.
    if (name_ == nullptr) return;  // not made yet
    int switches = 0;
    for (const wxToggleButton* button : switches_) {
        switches += button->GetBestSize().x + FromDIP(2);
    }
    const bool below = GetClientSize().x < switches + name_->GetMinSize().x + FromDIP(12);
    if (below == nameBelow_) return;
    nameBelow_ = below;
    wxSizer* outer = GetSizer();
    if (below) {
        switchRow_->Detach(name_);
        outer->Add(name_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(2));
    } else {
        outer->Detach(name_);
        switchRow_->Add(name_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, FromDIP(2));
    }
    // The bar's height changes: the window places the list anew, after this size event.
    CallAfter([this] {
        if (GetParent() != nullptr) GetParent()->Layout();
    });
}

wxToggleButton* CFilterBar::Switch(uint32_t flag) const {
    const auto& flags = FlagsInSummaryOrder();
    for (size_t i = 0; i < flags.size(); ++i) {
        if (flags[i].bit == flag) return switches_[i];
    }
    return nullptr;
}

void CFilterBar::RefreshCounts() {
    counts_ = view_.WholeResultCounts();
    ShowCounts();
}

void CFilterBar::ShowCounts() {
    const auto& flags = FlagsInSummaryOrder();
    bool changed = false;
    for (size_t i = 0; i < flags.size(); ++i) {
        const wxString label = wxString::FromUTF8(res::Format<res::IDS_FILTER_SWITCH>(
            res::LoadString(flags[i].codeStringId), counts_[i]));
        if (switches_[i]->GetLabel() == label) continue;
        switches_[i]->SetLabel(label);
        switches_[i]->InvalidateBestSize();
        changed = true;
    }
    if (!changed) return;
    Layout();
    PlaceNameField();  // wider numbers may leave the field no room beside them
}

void CFilterBar::ShowFilter(const RowFilter& filter) {
    const auto& flags = FlagsInSummaryOrder();
    for (size_t i = 0; i < flags.size(); ++i) {
        switches_[i]->SetValue(filter.FlagShown(flags[i].bit));
    }
    // The field keeps what is being typed; only a pattern set elsewhere replaces it.
    if (!nameTimer_.IsRunning() && name_->GetValue().utf8_string() != filter.Name().Text()) {
        name_->ChangeValue(wxString::FromUTF8(filter.Name().Text()));
    }
}

void CFilterBar::OnSwitch(size_t index) {
    const FlagInfo& flag = FlagsInSummaryOrder()[index];
    const bool shown = switches_[index]->GetValue();
    if (flag.bit == kFlagEqual) {
        // The "=" switch is "Ansicht" > "Nur Unterschiede", which the window keeps in the
        // settings: the same command, so that the two never disagree.
        wxCommandEvent command(wxEVT_MENU, ids::kViewDifferencesOnly);
        command.SetEventObject(this);
        if (GetParent() != nullptr && GetParent()->ProcessWindowEvent(command)) {
            ShowFilter(view_.Filter());  // as the command left it
            return;
        }
    }
    view_.SetFlagShown(flag.bit, shown);
}

void CFilterBar::ApplyName() {
    nameTimer_.Stop();
    view_.SetNamePattern(name_->GetValue().utf8_string());
}

}  // namespace dolvanik
