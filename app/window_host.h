// The comparison run's host in the window: the status panes, the gauge, message boxes, the
// signal, the summary, and the Escape poll that keeps the window painted while the run works.
#pragma once

#include <wx/docview.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/compare_entry.h"
#include "engine/compare_host.h"
#include "results/input_grab.h"
#include "results/zusammenfassung.h"
#include "ui/window_catch_up.h"

namespace dolvanik {
class CDolvanikApp;
class CDolvanikView;
class CMainFrame;

class CWindowHost : public CompareHost {
  public:
    CWindowHost(CDolvanikApp& app, CMainFrame& frame, CDolvanikView* view, wxDocument& document);
    // The texts still kept for the next refresh stay in the status bar.
    ~CWindowHost() override;

    // The window's side of the command before and after the run.
    std::string GetTitle();
    void SetTitle(const std::string& title);
    // Deletes every row of the result list and repaints it at once (the records behind the rows
    // are about to be discarded).
    void ClearList();
    void UpdateViews();
    void Signal();
    // The summary dialog for the result, modal.
    void ShowSummary(const std::vector<CompareEntry*>& entries, CZusammenfassung::RunEnd end);

    // CompareHost
    void SetPaneText(int indicator, const std::string& text, bool redrawNow) override;
    void SetGaugePercent(int percent) override;
    void ShowMessage(const std::string& text) override;
    void WriteLog(const std::string& text) override;
    bool PollEscape() override;
    uint32_t GetTickCount() override;

  private:
    CDolvanikApp& app_;
    CMainFrame& frame_;
    CDolvanikView* view_;
    wxDocument& document_;
    // For the whole run the status bar takes the window's input, which the catch-up swallows:
    // no menu opens, no tool bar prompt replaces the run's text.
    InputGrab inputGrab_;
    // Paints the status bar's waiting texts if the last paint was WindowCatchUp::kInterval ms
    // ago or more.
    void PaintWaitingTexts();
    // The catch-up, then the texts that wait.
    void CatchUp();
    // Hands the texts kept for the next refresh to the status bar.
    void ApplyPendingTexts();
    // Whether this run last gave the pane of `indicator` that text; gives it one.
    bool BarShows(int indicator, const std::string& text) const;
    void SetBarText(int indicator, const std::string& text);

    // Texts for the next refresh, by indicator (the last one of each).
    std::map<int, std::string> pendingTexts_;
    // The texts this run gave the status bar, by indicator.
    std::map<int, std::string> barTexts_;
    // Texts or a gauge step set since the status bar was last painted, and when that was.
    bool textsWaiting_ = false;
    bool paintedOnce_ = false;
    uint32_t lastPaint_ = 0;
    // At most every WindowCatchUp::kInterval ms the window repaints (covered and uncovered,
    // resized) while the run works; an Escape seen then waits for the run's next poll.
    WindowCatchUp catchUp_;
};

}  // namespace dolvanik
