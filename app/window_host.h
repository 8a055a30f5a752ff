// The comparison run's host in the window: the status panes, the gauge, message boxes, the
// signal, the summary, and the Escape poll that keeps the window painted while the run works.
#pragma once

#include <wx/docview.h>
#include <wx/eventfilter.h>

#include <functional>
#include <string>

#include "engine/compare_host.h"

namespace dolvanik {
class CDolvanikApp;
class CDolvanikView;
class CMainFrame;

// While it is installed, lets painting, sizing, timers and the like through, turns an Escape
// key press into the cancel, and swallows every other key, mouse and command event, so that
// nothing else starts while a run works.
class RunInputFilter : public wxEventFilter {
  public:
    int FilterEvent(wxEvent& event) override;
    // True once per Escape press seen since the last call.
    bool TakeEscape();

  private:
    bool escape_ = false;
};

class CWindowHost : public CompareHost {
  public:
    // The pause between two dispatches of waiting events: often enough to keep the window
    // painted and to notice Escape at once, rare enough to cost the run nothing.
    static constexpr uint32_t kPollInterval = 40;
    // The pause in force; the window tests set 0 to dispatch at every poll.
    static uint32_t pollInterval;
    // Told every pane text the run sets (the window tests press Escape in a chosen phase).
    static std::function<void(int indicator, const std::string& text)> paneTextObserver;

    CWindowHost(CDolvanikApp& app, CMainFrame& frame, CDolvanikView* view, wxDocument& document);

    const AppSettings& Settings() override;
    std::string GetDirectory(int nDir) override;
    int IsWithSubdirectories() override;
    int IsOnlyDir1Subdirectories() override;
    std::string GetTitle() override;
    void SetTitle(const std::string& title) override;
    void SetPaneText(int indicator, const std::string& text, bool redrawNow) override;
    void SetGaugePercent(int percent) override;
    void ShowMessage(const std::string& text) override;
    void WriteLog(const std::string& text) override;
    bool PollEscape() override;
    uint32_t GetTickCount() override;
    void ClearList() override;
    void UpdateViews() override;
    void Signal() override;
    void ShowSummary(const std::vector<std::unique_ptr<CompareEntry>>& entries) override;

    // How often the signal sounded in this process (the bell leaves no other trace).
    static int signalsSounded;

  private:
    // At most every `pollInterval` ms: dispatches the waiting events through the filter, so
    // that the window repaints (covered and uncovered, resized) while the run works. An Escape
    // seen here waits for the run's next poll.
    void CatchUp();

    CDolvanikApp& app_;
    CMainFrame& frame_;
    CDolvanikView* view_;
    wxDocument& document_;
    RunInputFilter filter_;
    bool polledOnce_ = false;
    uint32_t lastPoll_ = 0;
};

}  // namespace dolvanik
