// What a comparison run needs of the window it runs in. The window program implements it with
// wx, the terminal front end and the tests implement it their own way, so the engine itself
// never touches a window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app_settings.h"
#include "engine/compare_entry.h"

namespace dolvanik {

// Indicators of the status bar's five panes, left to right.
inline constexpr int kPaneMessage = 0;
inline constexpr int kPaneGauge = 165;
inline constexpr int kPaneFiles = 127;
inline constexpr int kPaneRate = 166;
inline constexpr int kPaneTime = 169;

class CompareHost {
  public:
    virtual ~CompareHost() = default;

    // The settings as they are at this moment (the settings dialog may change them between runs).
    virtual const AppSettings& Settings() = 0;

    // The directory bar: the chosen directory (ending in the separator) and the two options.
    virtual std::string GetDirectory(int nDir) = 0;
    virtual int IsWithSubdirectories() = 0;
    virtual int IsOnlyDir1Subdirectories() = 0;

    // The main window's title.
    virtual std::string GetTitle() = 0;
    virtual void SetTitle(const std::string& title) = 0;

    // Sets the text of the pane with that indicator: redrawn at once, or shown at the status
    // bar's next refresh of its texts.
    virtual void SetPaneText(int indicator, const std::string& text, bool redrawNow) = 0;
    // The progress gauge: 0 ... 100, or -1 to hide it.
    virtual void SetGaugePercent(int percent) = 0;

    // Shows a failure and waits until the user has read it (OK).
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void WriteLog(const std::string& text) = 0;
    // A directory of the scan could not be listed (`code`: the system's error number); the scan
    // counts it as empty. The window says nothing of it; a front end for scripts reports it.
    virtual void DirectoryUnreadable(const std::string& path, int code) {
        (void)path;
        (void)code;
    }

    // Takes the next waiting key press, if any: true when it was Escape. Other keys are dropped.
    virtual bool PollEscape() = 0;
    virtual uint32_t GetTickCount() = 0;

    // Deletes every row of the result list and repaints it at once (the entries behind the rows
    // are about to be discarded).
    virtual void ClearList() = 0;
    // The result is complete: the views show it.
    virtual void UpdateViews() = 0;
    virtual void Signal() = 0;
    // The summary dialog for the result, modal.
    virtual void ShowSummary(const std::vector<std::unique_ptr<CompareEntry>>& entries) = 0;
};

}  // namespace dolvanik
