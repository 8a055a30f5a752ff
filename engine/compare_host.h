// The status line a comparison run is shown in: the panes, the gauge, message boxes, the log, the
// Escape key and the tick count. The window program implements it with wx, the terminal front
// end and the tests implement it their own way; engine/status_texts fills it from the run's
// progress events (engine/progress_sink.h), so the engine itself never touches a window.
#pragma once

#include <cstdint>
#include <string>

#include "res/string_table.h"

namespace dolvanik {

// Indicators of the status bar's five panes, left to right: besides the message pane, the ids of
// the texts the panes show before any run.
inline constexpr int kPaneMessage = 0;
inline constexpr int kPaneGauge = res::IDS_PANE_GAUGE;
inline constexpr int kPaneFiles = res::IDS_PANE_FILES;
inline constexpr int kPaneRate = res::IDS_PANE_RATE;
inline constexpr int kPaneTime = res::IDS_PANE_TIME;

class CompareHost {
  public:
    virtual ~CompareHost() = default;

    // Sets the text of the pane with that indicator: redrawn at once, or shown at the status
    // bar's next refresh of its texts.
    virtual void SetPaneText(int indicator, const std::string& text, bool redrawNow) = 0;
    // The progress gauge: 0 ... 100, or -1 to hide it.
    virtual void SetGaugePercent(int percent) = 0;

    // Shows a failure and waits until the user has read it (OK).
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void WriteLog(const std::string& text) = 0;
    // A path as the messages name it (see ProgressSink::PathInMessage).
    virtual std::string PathInMessage(const std::string& path) { return path; }
    // A directory of the scan could not be listed (`code`: the system's error number); the scan
    // counts it as empty. The window says nothing of it; a front end for scripts reports it.
    virtual void DirectoryUnreadable(const std::string& path, int code) {
        (void)path;
        (void)code;
    }

    // Takes the next waiting key press, if any: true when it was Escape. Other keys are dropped.
    virtual bool PollEscape() = 0;
    virtual uint32_t GetTickCount() = 0;
};

}  // namespace dolvanik
