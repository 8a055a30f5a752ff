// The status line: the gauge's value handling and the flag description under the mouse.
#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include <chrono>
#include <thread>

#include "app/dolvanik_doc.h"
#include "app/window_host.h"
#include "engine/compare_host.h"
#include "frame/main_frame.h"
#include "frame/my_status_bar.h"
#include "results/dolvanik_view.h"
#include "tests/support/paint_watch.h"
#include "ui/window_catch_up.h"
#include "window_fixture.h"

namespace dolvanik::test {
namespace {

class StatusTest : public WindowTest {};

constexpr std::chrono::milliseconds kInterval(WindowCatchUp::kInterval);

TEST_F(StatusTest, GaugeRepaintsOnlyWhenItsValueChanges) {
    ASSERT_TRUE(Start());
    CMyStatusBar& bar = *Frame().statusBar;
    wxTheApp->Yield();  // the window's first paints are over
    EXPECT_EQ(bar.GaugePercent(), -1);
    struct Step {
        int percent;
        int refreshes;  // paints of the bar after the step (a new value shows at once)
    };
    const Step steps[] = {{-1, 0}, {0, 1}, {37, 2}, {37, 2}, {100, 3}, {-1, 4}, {-1, 4}};
    const PaintWatch paints(bar);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.percent);
        Frame().SetGaugePercent(step.percent);
        EXPECT_EQ(bar.GaugePercent(), step.percent);
        EXPECT_EQ(paints.Paints(), step.refreshes);
    }
    // The gauge sits inside the pane of indicator 165, one pixel in from its frame.
    wxRect pane;
    ASSERT_TRUE(bar.GetFieldRect(CMyStatusBar::CommandToIndex(kPaneGauge), pane));
    EXPECT_EQ(bar.GaugeRect(), pane.Deflate(1));
    EXPECT_EQ(CMyStatusBar::CommandToIndex(kPaneTime), 4);
    EXPECT_EQ(CMyStatusBar::CommandToIndex(4711), -1);
}

// A run sets a pane's text for every file: a text meant for the next refresh is not painted at
// once, and texts meant to show at once repaint the bar at most once per catch-up interval; the
// catch-up then paints what waits.
TEST_F(StatusTest, RunTextsRepaintAtMostOncePerCatchUpInterval) {
    ASSERT_TRUE(Start());
    CMyStatusBar& bar = *Frame().statusBar;
    CWindowHost host(App(), Frame(), &View(), Doc());
    wxTheApp->Yield();
    host.PollEscape();  // the interval's catch-up: none follows within the test
    const wxString idle = bar.GetPaneText(kPaneMessage);
    struct Step {
        int indicator;
        const char* text;
        bool redrawNow;
        int paints;         // paints of the bar after the step
        const char* pane0;  // what pane 0 holds then (nullptr: as before the run)
    };
    const Step steps[] = {
        {kPaneMessage, "Lese Datei: a.txt ...", false, 0, nullptr},
        {kPaneFiles, "Dateien: 10", true, 1, "Lese Datei: a.txt ..."},  // painted at once
        {kPaneMessage, "Lese Datei: b.txt ...", false, 1, "Lese Datei: a.txt ..."},
        {kPaneFiles, "Dateien: 20", true, 1, "Lese Datei: a.txt ..."},  // within the interval
        {kPaneRate, " 2.00 MByte/Sek", true, 1, "Lese Datei: a.txt ..."},
    };
    const PaintWatch paints(bar);
    // The steps lie within one interval unless the machine stalls them; the clock says which.
    const auto start = std::chrono::steady_clock::now();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        host.SetPaneText(step.indicator, step.text, step.redrawNow);
        if (step.redrawNow) {
            EXPECT_EQ(bar.GetPaneText(step.indicator), step.text);
        }
        EXPECT_EQ(bar.GetPaneText(kPaneMessage), step.pane0 ? wxString(step.pane0) : idle);
        if (std::chrono::steady_clock::now() - start >= kInterval) {
            GTEST_SKIP() << "the machine took longer than the catch-up interval for the steps";
        }
        EXPECT_EQ(paints.Paints(), step.paints);
    }
    // The catch-up paints what waits. The toolkit may paint the panes set within the interval
    // in a pass of its own in the same catch-up: one update of the screen, one or two paints.
    std::this_thread::sleep_for(kInterval);
    host.PollEscape();
    EXPECT_GE(paints.Paints(), 2);
    EXPECT_LE(paints.Paints(), 3);
    EXPECT_EQ(bar.GetPaneText(kPaneMessage), "Lese Datei: b.txt ...");
    const int afterCatchUp = paints.Paints();
    std::this_thread::sleep_for(kInterval);
    host.PollEscape();  // nothing waits
    EXPECT_EQ(paints.Paints(), afterCatchUp);
}

TEST_F(StatusTest, FlagDescriptionFollowsTheMouse) {
    TempTree one, two;
    one.File("a.txt", "same", 100);
    two.File("a.txt", "same", 100);
    one.File("b.txt", "only", 100);
    ASSERT_TRUE(Start());
    RunCompare(one.Root(), two.Root());
    CDolvanikView& view = View();
    ASSERT_EQ(view.GetRowCount(), 2);
    wxListCtrl* list = view.GetListCtrl();
    wxWindow* rows = nullptr;
    for (wxWindow* child : list->GetChildren()) {
        if (static_cast<void*>(child) == static_cast<void*>(list->m_mainWin)) rows = child;
    }
    ASSERT_NE(rows, nullptr);
    wxRect first;
    ASSERT_TRUE(list->GetItemRect(0, first));
    const int rowHeight = first.height;

    auto moveTo = [&](int y) {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(wxPoint(20, y));
        motion.SetEventObject(rows);
        rows->ProcessWindowEvent(motion);
        return std::string(Frame().statusBar->GetStatusText(0).utf8_str());
    };
    const std::string expected[2] = {
        view.RowEntry(0)->name == "a.txt" ? "Dateien sind gleich, auch im Datum"
                                          : "Datei ist nur im Quellverzeichnis (Verzeichnis 1)",
        view.RowEntry(1)->name == "a.txt" ? "Dateien sind gleich, auch im Datum"
                                          : "Datei ist nur im Quellverzeichnis (Verzeichnis 1)"};
    EXPECT_EQ(moveTo(rowHeight / 2), expected[0]);
    EXPECT_EQ(moveTo(rowHeight + rowHeight / 2), expected[1]);
    EXPECT_EQ(moveTo(rowHeight * 5), "");  // below the last row
}

}  // namespace
}  // namespace dolvanik::test
