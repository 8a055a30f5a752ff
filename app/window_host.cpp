#include "app/window_host.h"

#include <malloc.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "app/dolvanik_app.h"
#include "frame/main_frame.h"
#include "frame/my_status_bar.h"
#include "platform/tick_count.h"
#include "res/string_table.h"
#include "results/dolvanik_view.h"
#include "results/zusammenfassung.h"
#include "ui/display_text.h"

namespace dolvanik {

CWindowHost::CWindowHost(CDolvanikApp& app, CMainFrame& frame, CDolvanikView* view,
                         wxDocument& document)
    : app_(app), frame_(frame), view_(view), document_(document), inputGrab_(frame.statusBar) {}

CWindowHost::~CWindowHost() {
    ApplyPendingTexts();
}

std::string CWindowHost::GetTitle() {
    return std::string(frame_.GetTitle().utf8_str());
}

void CWindowHost::SetTitle(const std::string& title) {
    frame_.SetTitle(ShownText(title));
}

void CWindowHost::SetPaneText(int indicator, const std::string& text, bool redrawNow) {
    // A run sets texts for every file, far more often than an eye can follow: a text for the
    // next refresh waits here until the next catch-up, and a text "at once" paints the bar no
    // more often than the window catches up.
    if (redrawNow) {
        pendingTexts_.erase(indicator);
        // Mostly the pane has that text already (the record count while directory 2 pairs with
        // the records of directory 1): then the bar is left alone.
        if (!BarShows(indicator, text)) {
            SetBarText(indicator, text);
            textsWaiting_ = true;
        }
        PaintWaitingTexts();
    } else {
        pendingTexts_[indicator] = text;
        textsWaiting_ = true;
    }
}

bool CWindowHost::BarShows(int indicator, const std::string& text) const {
    const auto shown = barTexts_.find(indicator);
    return shown != barTexts_.end() && shown->second == text;
}

void CWindowHost::SetBarText(int indicator, const std::string& text) {
    frame_.statusBar->SetPaneText(indicator, ShownText(text), false);
    barTexts_[indicator] = text;
}

void CWindowHost::ApplyPendingTexts() {
    for (const auto& [indicator, text] : pendingTexts_) {
        if (!BarShows(indicator, text)) SetBarText(indicator, text);
    }
    pendingTexts_.clear();
}

void CWindowHost::SetGaugePercent(int percent) {
    frame_.SetGaugePercent(percent);
    CatchUp();  // the gauge moves inside a long pair too, where no poll comes
}

void CWindowHost::PaintWaitingTexts() {
    if (!textsWaiting_) return;
    const uint32_t now = platform::GetCoarseTickCount();
    if (paintedOnce_ && now - lastPaint_ < WindowCatchUp::kInterval) return;
    paintedOnce_ = true;
    lastPaint_ = now;
    textsWaiting_ = false;
    ApplyPendingTexts();
    frame_.statusBar->Update();
}

void CWindowHost::CatchUp() {
    if (!catchUp_.Due()) return;
    // The waiting texts are painted before the events are dispatched, and the paint's time is
    // taken before it: a slow paint inside the dispatch would otherwise hold back the next text
    // meant to show at once by a whole interval.
    PaintWaitingTexts();
    catchUp_.CatchUp();
}

void CWindowHost::ShowMessage(const std::string& text) {
    ApplyPendingTexts();  // shown behind the message box
    wxMessageBox(ShownText(text), wxString::FromUTF8(res::LoadString(res::IDS_APP_TITLE)),
                 wxOK | wxICON_WARNING, &frame_);
}

void CWindowHost::WriteLog(const std::string& text) {
    app_.WriteLog(text);
}

bool CWindowHost::PollEscape() {
    CatchUp();
    return catchUp_.TakeEscape();
}

uint32_t CWindowHost::GetTickCount() {
    return platform::GetTickCount();
}

void CWindowHost::ClearList() {
    if (view_ != nullptr) view_->DeleteAllRows();
}

void CWindowHost::UpdateViews() {
    // The run's last texts first: a list that hides rows says so in the message pane.
    ApplyPendingTexts();
    document_.UpdateAllViews(nullptr, nullptr);
    // The run's passing memory (the scan's buffers, freed in the heaps of its threads) goes back
    // to the system: what the window does with the rows afterwards starts from what the records
    // take, not from the run's peak.
    malloc_trim(0);
}

void CWindowHost::Signal() {
    wxBell();
}

void CWindowHost::ShowSummary(const std::vector<CompareEntry*>& entries,
                              CZusammenfassung::RunEnd end) {
    ApplyPendingTexts();  // the run's last texts stay when it ends
    CZusammenfassung dialog(entries, &frame_, end);
    dialog.ShowModal();
}

}  // namespace dolvanik
