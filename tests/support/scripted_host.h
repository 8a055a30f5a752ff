// A host for running the comparison without a window: every window action is recorded, the
// tick count and the Escape key follow a script, and hooks let a test change the file system at
// a chosen moment of the run.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/compare_document.h"
#include "engine/compare_host.h"
#include "engine/status_texts.h"

namespace dolvanik::test {

// The status texts of a run, which also keep the byte counts the run gave when its content phase
// ended (-1 while it has not ended).
class RecordingTexts : public StatusTexts {
  public:
    using StatusTexts::StatusTexts;

    void ContentsDone(int64_t done, int64_t total) override {
        doneBytes = done;
        totalBytes = total;
        StatusTexts::ContentsDone(done, total);
    }

    int64_t doneBytes = -1;
    int64_t totalBytes = -1;
};

class ScriptedHost : public CompareHost {
  public:
    // What the directory bar and the settings give the run.
    AppSettings settings;
    std::string dir1;
    std::string dir2;
    int withSubdirectories = 1;
    int onlyDir1Subdirectories = 0;
    std::string settingsFile;  // where `settings` come from
    TreeOpener openTree;       // how the run reaches its trees; none: both are local
    std::string title = "Dolvanik";

    // Tick count: the scripted values first, then `tick`, which grows by `tickStep` at each
    // call after it has been returned.
    std::deque<uint32_t> tickScript;
    uint32_t tick = 1000;
    uint32_t tickStep = 0;

    // Escape: pressed at poll number `escapeAtPoll` (1-based; 0 = never), or at the first poll
    // after `PressEscape` was called (for example from a hook).
    int escapeAtPoll = 0;
    void PressEscape() { escapePending_ = true; }

    // Hooks, called after the call has been recorded.
    std::function<void(int indicator, const std::string& text)> onPaneText;
    std::function<void(int pollNumber)> onPoll;

    // What the run did.
    int polls = 0;
    int escapePoll = 0;                // the poll that returned Escape, 0 when none did
    std::vector<std::string> events;   // every call in order, as short texts (see EventText)
    std::map<int, std::string> panes;  // the last text of each pane
    std::vector<std::string> PaneHistory(int indicator) const;
    std::vector<int> gauge;
    std::vector<std::string> messages;
    std::vector<std::string> logLines;
    std::vector<std::string> titles;  // every title set
    int clearListCalls = 0;
    int updateViewsCalls = 0;
    int signals = 0;
    int summaryCalls = 0;
    size_t summaryEntryCount = 0;
    std::array<int, 6> summaryCounts{};  // in the summary's order: =, 1<2D, 2<1D, <>, 1, 2

    // The status texts of the run, made from its events into this host's panes: the sink of a
    // document run by this host.
    RecordingTexts texts{*this};

    // The command "Dateien einlesen und vergleichen" as the window makes it, with this host's
    // fields for the directory bar and the settings: the time pane emptied, the title set, the
    // list cleared, the run, the title back, the views updated, the signal, the summary.
    CompareResult RunCommand(CompareDocument& document);

    // The window's side of the command, recorded.
    void SetTitle(const std::string& text);
    void ClearList();
    void UpdateViews();
    void Signal();
    void ShowSummary(const std::vector<CompareEntry*>& entries);

    // CompareHost
    void SetPaneText(int indicator, const std::string& text, bool redrawNow) override;
    void SetGaugePercent(int percent) override;
    void ShowMessage(const std::string& text) override;
    void WriteLog(const std::string& text) override;
    bool PollEscape() override;
    uint32_t GetTickCount() override;

  private:
    struct PaneSet {
        int indicator;
        std::string text;
    };
    std::vector<PaneSet> paneSets_;
    bool escapePending_ = false;
};

}  // namespace dolvanik::test
