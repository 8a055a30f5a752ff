// The main window's status bar: five panes, one of which shows the progress gauge of a run.
#pragma once

#include <wx/statusbr.h>

namespace dolvanik {

class CMyStatusBar : public wxStatusBar {
  public:
    // The panes' indicators, left to right (see engine/compare_host.h).
    static constexpr int kPaneCount = 5;
    static const int statusIndicators[kPaneCount];

    explicit CMyStatusBar(wxWindow* parent, wxWindowID id = wxID_ANY);

    // The pane of an indicator, or -1 for none.
    static int CommandToIndex(int indicator);

    // Sets a pane's text; `redrawNow` paints the bar before returning (a run does not return to
    // the event loop between its updates), otherwise the text shows at the bar's next paint.
    void SetPaneText(int indicator, const wxString& text, bool redrawNow);
    wxString GetPaneText(int indicator) const;

    // 0 ... 100 draws the gauge with that share, -1 hides it; `redrawNow` paints the bar before
    // returning, otherwise the gauge shows at the bar's next paint. The same value twice
    // repaints nothing.
    void SetGaugePercent(int percent, bool redrawNow = true);
    int GaugePercent() const { return gaugePercent_; }

    // The inner rectangle of the gauge pane (its frame shrunk by one pixel on every side).
    wxRect GaugeRect() const;

  protected:
    void DrawField(wxDC& dc, int i, int textHeight) override;
    // Only invalidates the pane: the generic bar paints at once on every text, which costs a
    // run with a text per file most of its time.
    void DoUpdateStatusText(int number) override;

  private:
    int gaugePercent_ = -1;
};

}  // namespace dolvanik
