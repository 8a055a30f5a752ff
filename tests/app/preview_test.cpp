// The print preview's window: it has the keyboard once it shows, and Escape, typed as the user
// types it (xdotool, on the test's X server), closes it.
#include <gtest/gtest.h>
#include <wx/print.h>

#include <chrono>
#include <cstdlib>

#include "frame/main_frame.h"
#include "tests/support/run_events.h"
#include "ui/command_ids.h"
#include "window_fixture.h"

namespace dolvanik::test {
namespace {

wxPreviewFrame* OpenPreview() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* preview = dynamic_cast<wxPreviewFrame*>(window);
            preview != nullptr && !preview->IsBeingDeleted()) {
            return preview;
        }
    }
    return nullptr;
}

class PreviewTest : public WindowTest {};

TEST_F(PreviewTest, TakesTheKeyboardAndEscapeClosesIt) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    TempTree one, two;
    one.File("a.txt", "a", 0);
    two.File("b.txt", "b", 0);
    ASSERT_TRUE(Start());
    RunCompare(one.Root(), two.Root());
    Command(wxID_PREVIEW);
    wxPreviewFrame* preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    // The window is active and the page canvas has the focus.
    EXPECT_TRUE(RunEventsUntil([&] {
        wxWindow* focus = wxWindow::FindFocus();
        return preview->IsActive() && focus != nullptr && wxGetTopLevelParent(focus) == preview;
    }));
    EXPECT_EQ(std::system("xdotool key Escape >/dev/null 2>&1"), 0);
    EXPECT_TRUE(RunEventsUntil([] { return OpenPreview() == nullptr; }));
    EXPECT_TRUE(Frame().IsEnabled());
}

}  // namespace
}  // namespace dolvanik::test
