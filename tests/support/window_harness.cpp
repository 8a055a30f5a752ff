// The main of every window test binary. The tests run in this one process with the program's
// application object; a test starts the program's window, or a window of its own, and closes
// it again. $XDG_CONFIG_HOME points to a temporary directory, so the user's profile is never
// touched. A failed wx assertion fails the test that caused it, and modal dialogs are answered
// by the dialog hook instead of waiting for a user.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>

#include <filesystem>
#include <string>

#include "app/dolvanik_app.h"
#include "tests/support/dialog_hook.h"
#include "tests/support/window_fixture.h"

wxIMPLEMENT_APP_NO_MAIN(dolvanik::CDolvanikApp);

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE() << "wx assertion failed: " << cond.utf8_str() << " " << msg.utf8_str() << " in "
                  << func.utf8_str() << " at " << file.utf8_str() << ":" << line;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // no display needed
    std::string home = (std::filesystem::temp_directory_path() / "dolvanik-xdg-XXXXXX").string();
    if (::mkdtemp(home.data()) == nullptr) return 2;
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    dolvanik::test::ConfigHome();  // remembered before a test points it elsewhere

    wxApp::SetInstance(new dolvanik::CDolvanikApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 2;
    wxInitAllImageHandlers();
    wxSetAssertHandler(FailOnAssert);
    dolvanik::test::DialogHook::Get().Register();
    int result = 0;
    {
        // An active loop, so that tests can let the windows process their events.
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        result = RUN_ALL_TESTS();
    }
    wxEntryCleanup();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
