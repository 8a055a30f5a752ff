/*
 * A status bar whose five panes are addressed by indicator id, looked up in statusIndicators, with
 * each fixed pane sized at construction to fit the longest text a run writes there. A text change
 * only invalidates its pane, and SetPaneText and SetGaugePercent can force the paint at once with
 * Update. The gauge value gaugePercent_ is painted over pane 1 by DrawField, after the base class
 * has drawn that pane.
 */
#include "frame/my_status_bar.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

#include "engine/compare_host.h"
#include "res/string_table.h"

namespace dolvanik {

const int CMyStatusBar::statusIndicators[kPaneCount] = {kPaneMessage, kPaneGauge, kPaneFiles,
                                                        kPaneRate, kPaneTime};

namespace {

// Must stay the index of kPaneGauge in statusIndicators.
constexpr int kGaugePane = 1;

}  // namespace

CMyStatusBar::CMyStatusBar(wxWindow* parent, wxWindowID id)
    : wxStatusBar(parent, id, wxSTB_DEFAULT_STYLE | wxFULL_REPAINT_ON_RESIZE) {
    // The panes' widths, widened where the system's font needs more room for the longest text
    // a run puts there.
    int widths[kPaneCount] = {-1, 110, 110, 115, 140};
    // Pane 0 needs no text: its width -1 takes the room the other panes leave. The last pane holds
    // two forms, and the wider one decides.
    const char* longest[][2] = {{"", ""},
                                {"100%", ""},
                                {"Dateien: 9999999", ""},
                                {"9999.99 MByte/Sek", ""},
                                {"Restzeit: 59 Sekunden", "Restzeit: 99:59:59 Std"}};
    const int padding = FromDIP(16);
    // The size grip takes a square at the right end of the last pane, beside its text.
    const int grip = GetBestSize().y;
    // Starts at 1 so the stretching pane keeps -1; std::max keeps the default width when the text
    // is narrower.
    for (int i = 1; i < kPaneCount; ++i) {
        for (const char* text : longest[i]) {
            widths[i] = std::max(
                widths[i], GetTextExtent(text).x + padding + (i == kPaneCount - 1 ? grip : 0));
        }
    }
    const int styles[kPaneCount] = {wxSB_FLAT, wxSB_SUNKEN, wxSB_SUNKEN, wxSB_SUNKEN, wxSB_SUNKEN};
    SetFieldsCount(kPaneCount, widths);
    SetStatusStyles(kPaneCount, styles);
    // Pane 0 starts with the idle message, every other pane with its indicator's own string.
    SetStatusText(wxString::FromUTF8(res::LoadString(res::IDS_IDLE)), 0);
    for (int i = 1; i < kPaneCount; ++i) {
        SetStatusText(wxString::FromUTF8(res::LoadString(statusIndicators[i])), i);
    }
}

int CMyStatusBar::CommandToIndex(int indicator) {
    for (int i = 0; i < kPaneCount; ++i) {
        if (statusIndicators[i] == indicator) return i;
    }
    return -1;
}

void CMyStatusBar::SetPaneText(int indicator, const wxString& text, bool redrawNow) {
    const int pane = CommandToIndex(indicator);
    if (pane < 0) return;
    SetStatusText(text, pane);
    if (redrawNow) Update();
}

void CMyStatusBar::DoUpdateStatusText(int number) {
    wxRect pane;
    // The pane is painted later, at the next paint or when SetPaneText calls Update.
    if (GetFieldRect(number, pane)) RefreshRect(pane);
}

wxString CMyStatusBar::GetPaneText(int indicator) const {
    const int pane = CommandToIndex(indicator);
    return pane < 0 ? wxString() : GetStatusText(pane);
}

wxRect CMyStatusBar::GaugeRect() const {
    wxRect pane;
    if (!GetFieldRect(kGaugePane, pane)) return wxRect();
    return pane.Deflate(1);
}

void CMyStatusBar::SetGaugePercent(int percent, bool redrawNow) {
    // Skipping an unchanged value saves a repaint for every file of a run.
    if (percent == gaugePercent_) return;
    gaugePercent_ = percent;
    RefreshRect(GaugeRect(), true);
    if (redrawNow) Update();
}

void CMyStatusBar::DrawField(wxDC& dc, int i, int textHeight) {
    wxStatusBar::DrawField(dc, i, textHeight);
    // At -1 the pane keeps only what the base class drew.
    if (i != kGaugePane || gaugePercent_ < 0) return;
    const wxRect pane = GaugeRect();
    // Skips the drawing when the update region does not reach the gauge.
    if (!GetUpdateRegion().GetBox().Intersects(pane)) return;

    wxRect bar = pane;
    // Truncates: a 108 pixel gauge at 37% gets a 39 pixel bar (108 * 37 = 3996, / 100 = 39).
    bar.width = pane.width * gaugePercent_ / 100;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    // Filling the whole pane first wipes out a longer bar from an earlier value.
    dc.DrawRectangle(pane);
    if (bar.width > 0) {
        dc.SetBrush(wxBrush(wxColour(255, 0, 0)));
        dc.DrawRectangle(bar);
    }
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawLabel(wxString::Format("%d%%", gaugePercent_), pane, wxALIGN_CENTER);
}

}  // namespace dolvanik
