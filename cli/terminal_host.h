// The comparison run's host in a terminal: progress on one line of standard error, messages
// on standard error, Ctrl-C as Escape.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/compare_entry.h"
#include "engine/compare_host.h"
#include "engine/compare_request.h"

namespace dolvanik::cli {

struct RunOptions {
    std::string dir1;
    std::string dir2;
    bool withSubdirectories = true;
    bool onlyDir1Subdirectories = false;
};

// The run's request: the directories and options of the command line, the settings of the
// profile.
CompareRequest MakeRequest(const RunOptions& options, const AppSettings& settings);

class TerminalHost : public CompareHost {
  public:
    // `progress`: draw the progress line (standard error is a terminal and --quiet is not given).
    // `interrupted` is set by the Ctrl-C handler.
    // `settings`: those of the run (the progress line is redrawn at most every `RefreshTime`).
    TerminalHost(AppSettings settings, bool progress, const std::atomic<bool>& interrupted,
                 std::FILE* err = stderr);

    void SetPaneText(int indicator, const std::string& text, bool redrawNow) override;
    void SetGaugePercent(int percent) override;
    // Each message is a failure of the run (a file that could not be opened or read, ...).
    void ShowMessage(const std::string& text) override;
    void WriteLog(const std::string&) override {}  // the window's log is never touched here
    // Names on standard error are always shown escaped, terminal or not: a line feed in a name
    // would otherwise start a line that reads as a message of its own.
    std::string PathInMessage(const std::string& path) override;
    void DirectoryUnreadable(const std::string& path, int code) override;
    bool PollEscape() override { return interrupted_.load(std::memory_order_relaxed); }
    uint32_t GetTickCount() override;

    // At the end of the run, cancelled or not: the last progress figures and the count of each
    // flag.
    void ShowSummary(const std::vector<CompareEntry*>& entries);
    // The end of a run without records (a manifest written): the last progress figures.
    void FinishProgress();

    // The progress line as it stands now (for tests).
    std::string ProgressLine() const;
    // How many failures the run reported: something was not read, so "equal" is not proven.
    int Failures() const { return failures_; }

  private:
    void DrawProgress(bool force);
    void ClearProgress();

    AppSettings settings_;
    bool progress_;
    const std::atomic<bool>& interrupted_;
    std::FILE* err_;
    std::string message_, files_, rate_, time_;
    int gauge_ = -1;
    bool lineShown_ = false;
    bool errIsTerminal_ = false;
    int failures_ = 0;
    bool drawnOnce_ = false;
    uint32_t lastDraw_ = 0;
};

}  // namespace dolvanik::cli
