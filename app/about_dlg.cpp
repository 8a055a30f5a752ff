/*
 * Builds the About dialog: an empty sizer space kept for the logo, the program's icon, name and
 * version label, an OK button, and a three-column legend of icon, code and description for each
 * flag. The constructor lays out the controls. The init-dialog event then fills the version label
 * from the build's dotted version and records where the logo's space landed. Each paint draws the
 * logo at that place, so until initialisation has run, the logo is drawn at (0,0) from the default
 * rectangle.
 */
#include "app/about_dlg.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/flag_table.h"
#include "frame/logo.h"
#include "res/format_text.h"
#include "res/icons/pictures.h"
#include "res/pictures/lettered_pictures.h"
#include "res/string_table.h"

namespace dolvanik {
namespace {

wxString Text(const char* utf8) {
    return wxString::FromUTF8(utf8);
}

constexpr int kIconSize = 32;

wxBitmap FlagIcon(int iconId) {
    return res::FlagBitmap(iconId, kIconSize);
}

wxBitmap AppIcon() {
    const wxIcon icon = res::AppIcons().GetIcon(wxSize(kIconSize, kIconSize));
    // An icon bundle without a usable icon gives an empty bitmap rather than a conversion of an
    // invalid icon.
    return icon.IsOk() ? wxBitmap(icon) : wxBitmap();
}

}  // namespace

std::string VersionLabel(const std::string& dottedVersion) {
    std::array<unsigned, 4> parts = {0, 0, 0, 0};
    // sscanf stops at the first part it cannot read, so missing parts keep their 0: "2.5" gives 2,
    // 5, 0, 0.
    std::sscanf(dottedVersion.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
    // The four parts are 16-bit numbers, as a program file's version carries them.
    for (unsigned& part : parts) part &= 0xFFFF;
    return res::FormatText("Version:  %d, %d, %d, %d", int(parts[0]), int(parts[1]), int(parts[2]),
                           int(parts[3]));
}

const char* ProgramVersion() {
    return DOLVANIK_FILE_VERSION;
}

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, Text("Info über Dolvanik")) {
    CreateControls();
    Bind(wxEVT_PAINT, &CAboutDlg::OnPaint, this);
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        OnInitDialog();
        event.Skip();
    });
}

void CAboutDlg::CreateControls() {
    auto dlu = [this](int x, int y) { return ConvertDialogToPixels(wxSize(x, y)); };
    // The minimum width is the larger of the given dialog units and the control's best width, and
    // the height stays the best height, so a long text is never cut to the fixed width.
    auto fit = [&](wxWindow* control, int width) {
        control->SetMinSize(
            wxSize(std::max(dlu(width, 0).x, control->GetBestSize().x), control->GetBestSize().y));
        return control;
    };
    const int border = dlu(7, 0).x;
    const int gap = dlu(4, 0).x;

    auto* top = new wxBoxSizer(wxVERTICAL);

    // Upper part: the logo's place above the icon, the name and the version; OK on the right.
    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    // The space is at least 149 by 31 dialog units, and never smaller than the logo plus one pixel
    // on each side.
    const wxSize logoSize(std::max(dlu(149, 0).x, res::kLogoWidth + 2),
                          std::max(dlu(0, 31).y, res::kLogoHeight + 2));
    // Adding a width and height adds a spacer; its sizer item is kept so its position can be read
    // once the layout has placed it.
    logoPlace_ = left->Add(logoSize.x, logoSize.y, 0, wxALIGN_CENTER_HORIZONTAL);
    auto* identity = new wxBoxSizer(wxHORIZONTAL);
    identity->Add(new wxStaticBitmap(this, wxID_ANY, AppIcon()), 0, wxALIGN_CENTER_VERTICAL);
    identity->AddSpacer(gap * 2);
    identity->Add(fit(new wxStaticText(this, wxID_ANY, Text("Dolvanik")), 41), 0,
                  wxALIGN_CENTER_VERTICAL);
    identity->AddSpacer(gap * 3);
    version_ = new wxStaticText(this, kVersion, Text("Version: 0, 0, 0, 0"));
    identity->Add(fit(version_, 105), 0, wxALIGN_CENTER_VERTICAL);
    left->Add(identity, 0, wxTOP, gap);
    upper->Add(left, 1, wxEXPAND);
    upper->AddSpacer(gap * 4);
    auto* ok = new wxButton(this, wxID_OK, Text("OK"));
    upper->Add(fit(ok, 50), 0, wxALIGN_BOTTOM);
    ok->SetDefault();
    top->Add(upper, 0, wxEXPAND | wxALL, border);

    // The legend of the flags.
    auto* legend = new wxStaticBoxSizer(wxVERTICAL, this, Text("Beschreibung von Kennzeichen"));
    wxStaticBox* box = legend->GetStaticBox();
    // Three columns matching the three controls added per flag, with rows 7 vertical dialog units
    // apart.
    auto* rows = new wxFlexGridSizer(3, dlu(0, 7).y, gap * 2);
    // Icon, code and the box's own description of each flag, in the summary's order.
    for (const FlagInfo& flag : FlagsInSummaryOrder()) {
        rows->Add(new wxStaticBitmap(box, wxID_ANY, FlagIcon(flag.iconId)), 0,
                  wxALIGN_CENTER_VERTICAL);
        rows->Add(
            fit(new wxStaticText(box, wxID_ANY, Text(res::LoadString(flag.codeStringId).c_str())),
                21),
            0, wxALIGN_CENTER_VERTICAL);
        rows->Add(fit(new wxStaticText(box, wxID_ANY, Text(flag.dialogDescription)), 183), 0,
                  wxALIGN_CENTER_VERTICAL);
    }
    legend->Add(rows, 0, wxALL, gap * 2);
    top->Add(legend, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);

    // The dialog takes the minimum size of the whole layout, so the fitted widths above decide its
    // size.
    SetSizerAndFit(top);
}

void CAboutDlg::OnInitDialog() {
    versionText = VersionLabel(ProgramVersion());
    version_->SetLabel(wxString::FromUTF8(versionText));
    // The logo is painted by the dialog itself into the place kept for it.
    Layout();
    // Layout runs first so the spacer has its final position; read before it, the rectangle could
    // still be unplaced.
    pictureRect = logoPlace_->GetRect();
}

void CAboutDlg::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    PaintLogo(dc, pictureRect.GetTopLeft());
}

}  // namespace dolvanik
