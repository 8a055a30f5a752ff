// The main window at the sizes a user meets (1280 x 1024 and 800 x 600): the longest texts of
// the status panes and of the size columns show whole, the directory bar shows its logo whole or
// not at all, and the filter bar shows its controls whole.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/listctrl.h>
#include <wx/srchctrl.h>

#include <string>

#include "engine/compare_host.h"
#include "frame/main_frame.h"
#include "frame/my_dialog_bar.h"
#include "frame/my_status_bar.h"
#include "results/dolvanik_view.h"
#include "results/filter_bar.h"
#include "window_fixture.h"

namespace dolvanik::test {
namespace {

class WindowLayoutTest : public WindowTest, public ::testing::WithParamInterface<wxSize> {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(Start());
        Frame().SetSize(wxRect(wxPoint(0, 0), GetParam()));
        Settle();
    }
    // Lets GTK give the window its size and paint it.
    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            wxTheApp->Yield();
            ::usleep(20000);
        }
    }
};

TEST_P(WindowLayoutTest, StatusPanesShowTheirLongestTextsWhole) {
    CMyStatusBar& bar = *Frame().statusBar;
    struct Case {
        int indicator;
        const char* text;
    };
    const Case cases[] = {
        {kPaneFiles, "Dateien: 1000000"},      {kPaneRate, "9999.99 MByte/Sek"},
        {kPaneTime, "Restzeit: 15 Sekunden"},  {kPaneTime, "Restzeit: 59 Sekunden"},
        {kPaneTime, "Restzeit: 99:59:59 Std"}, {kPaneTime, "Zeit: 59:59 Min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bar.SetPaneText(c.indicator, c.text, true);
        bar.Refresh();
        bar.Update();
        EXPECT_FALSE(bar.GetField(CMyStatusBar::CommandToIndex(c.indicator)).IsEllipsized());
    }
}

TEST_P(WindowLayoutTest, SizeColumnsShowThirteenDigits) {
    wxListCtrl& list = *View().GetListCtrl();
    // The list draws a cell's text 8 pixels narrower than its column.
    const int needed = list.GetTextExtent("8888888888888").x + 8;
    EXPECT_LE(needed, list.GetColumnWidth(2));
    EXPECT_LE(needed, list.GetColumnWidth(4));
}

TEST_P(WindowLayoutTest, DirectoryBarShowsItsLogoWholeOrNotAtAll) {
    CMyDialogBar& bar = *Frame().directoryBar;
    const wxRect client(wxPoint(0, 0), bar.GetClientSize());
    if (bar.LogoShown()) {
        EXPECT_TRUE(client.Contains(bar.pictureRect));
    }
    if (GetParam().x >= 1280) {
        EXPECT_TRUE(bar.LogoShown());
    }
    for (const wxWindow* control : bar.GetChildren()) {
        if (!control->IsShown()) continue;
        EXPECT_TRUE(client.Contains(control->GetRect()))
            << control->GetLabel().utf8_str() << " leaves the bar";
    }
}

TEST_P(WindowLayoutTest, FilterBarShowsItsControlsWholeAboveTheList) {
    CFilterBar& bar = *View().FilterBar();
    const wxRect client(wxPoint(0, 0), bar.GetClientSize());
    for (const wxWindow* control : bar.GetChildren()) {
        EXPECT_TRUE(client.Contains(control->GetRect()))
            << control->GetLabel().utf8_str() << " leaves the bar";
    }
    wxSearchCtrl& name = *bar.NameField();
    EXPECT_GE(name.GetSize().x, name.GetTextExtent(name.GetDescriptiveText()).x + 40);
    // In a wide window the field stands beside the switches; in a narrow one below them, and the
    // list below it.
    if (GetParam().x >= 1280) {
        EXPECT_FALSE(bar.NameBelow());
    }
    Frame().SetSize(wxSize(560, GetParam().y));
    Settle();
    EXPECT_TRUE(bar.NameBelow());
    const wxRect below(wxPoint(0, 0), bar.GetClientSize());
    EXPECT_TRUE(below.Contains(name.GetRect()));
    EXPECT_GE(name.GetSize().x, name.GetTextExtent(name.GetDescriptiveText()).x + 40);
    EXPECT_GE(View().GetListCtrl()->GetPosition().y, bar.GetRect().GetBottom());
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowLayoutTest,
                         ::testing::Values(wxSize(1280, 1024), wxSize(800, 600)),
                         [](const auto& info) {
                             return std::to_string(info.param.x) + "x" +
                                    std::to_string(info.param.y);
                         });

}  // namespace
}  // namespace dolvanik::test
