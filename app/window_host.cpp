#include "app/window_host.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "app/dolvanik_app.h"
#include "frame/main_frame.h"
#include "frame/my_dialog_bar.h"
#include "frame/my_status_bar.h"
#include "platform/tick_count.h"
#include "res/string_table.h"
#include "results/display_text.h"
#include "results/dolvanik_view.h"
#include "results/zusammenfassung.h"

namespace dolvanik {
namespace {

// Texts of the run may carry file names that are not valid UTF-8.
wxString Shown(const std::string& text) {
    return wxString::FromUTF8(DisplayUtf8(text));
}

bool IsInputEvent(const wxEvent& event) {
    if (event.GetEventType() == wxEVT_THREAD) return false;
    return wxDynamicCast(&event, wxKeyEvent) != nullptr ||
           wxDynamicCast(&event, wxMouseEvent) != nullptr || event.IsCommandEvent();
}

}  // namespace

int CWindowHost::signalsSounded = 0;
uint32_t CWindowHost::pollInterval = CWindowHost::kPollInterval;
std::function<void(int, const std::string&)> CWindowHost::paneTextObserver;

int RunInputFilter::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN) {
        if (static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE) escape_ = true;
        return Event_Processed;
    }
    return IsInputEvent(event) ? Event_Processed : Event_Skip;
}

bool RunInputFilter::TakeEscape() {
    const bool escape = escape_;
    escape_ = false;
    return escape;
}

CWindowHost::CWindowHost(CDolvanikApp& app, CMainFrame& frame, CDolvanikView* view,
                         wxDocument& document)
    : app_(app), frame_(frame), view_(view), document_(document) {}

const AppSettings& CWindowHost::Settings() {
    return app_.settings;
}

std::string CWindowHost::GetDirectory(int nDir) {
    return frame_.dialogBar->GetDirectory(nDir);
}

int CWindowHost::IsWithSubdirectories() {
    return frame_.dialogBar->IsWithSubdirectories();
}

int CWindowHost::IsOnlyDir1Subdirectories() {
    return frame_.dialogBar->IsOnlyDir1Subdirectories();
}

std::string CWindowHost::GetTitle() {
    return std::string(frame_.GetTitle().utf8_str());
}

void CWindowHost::SetTitle(const std::string& title) {
    frame_.SetTitle(Shown(title));
}

void CWindowHost::SetPaneText(int indicator, const std::string& text, bool redrawNow) {
    frame_.statusBar->SetPaneText(indicator, Shown(text), redrawNow);
    if (paneTextObserver) paneTextObserver(indicator, text);
}

void CWindowHost::SetGaugePercent(int percent) {
    frame_.SetGaugePercent(percent);
    CatchUp();  // the gauge moves inside a long pair too, where no poll comes
}

void CWindowHost::ShowMessage(const std::string& text) {
    wxMessageBox(Shown(text), wxString::FromUTF8(res::LoadString(res::IDS_APP_TITLE)),
                 wxOK | wxICON_WARNING, &frame_);
}

void CWindowHost::WriteLog(const std::string& text) {
    app_.WriteLog(text);
}

bool CWindowHost::PollEscape() {
    CatchUp();
    return filter_.TakeEscape();
}

void CWindowHost::CatchUp() {
    const uint32_t now = platform::GetTickCount();
    if (polledOnce_ && now - lastPoll_ < pollInterval) return;
    polledOnce_ = true;
    lastPoll_ = now;
    // The window catches up here: waiting paint and size events are handled, input is
    // filtered. Message boxes and the summary run their own loops without the filter.
    wxEvtHandler::AddFilter(&filter_);
    wxTheApp->Yield(true);
    wxEvtHandler::RemoveFilter(&filter_);
}

uint32_t CWindowHost::GetTickCount() {
    return platform::GetTickCount();
}

void CWindowHost::ClearList() {
    if (view_ != nullptr) view_->DeleteAllRows();
}

void CWindowHost::UpdateViews() {
    document_.UpdateAllViews(nullptr, nullptr);
}

void CWindowHost::Signal() {
    ++signalsSounded;
    wxBell();
}

void CWindowHost::ShowSummary(const std::vector<std::unique_ptr<CompareEntry>>& entries) {
    CZusammenfassung dialog(entries, &frame_);
    dialog.ShowModal();
}

}  // namespace dolvanik
