// What a comparison run tells the window it runs in while it works, and what it asks of it (the
// Escape key, the tick count). The window program implements it with wx, the terminal front end
// and the tests implement it their own way, so the engine itself never touches a window. What
// the run works on comes in with its request (engine/compare_request.h); what comes before and
// after the run (the title, the list, the signal, the summary) is the front end's.
#pragma once

#include <cstdint>
#include <string>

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
};

}  // namespace dolvanik
