// Runs the window tests inside a wx application: a failed wx assertion fails the test that
// caused it, and modal dialogs are answered by the hook below instead of waiting for a user.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>

#include "tests/window5/modal_answers.h"

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& message) {
    ADD_FAILURE() << "wx assertion failed: " << cond << " " << message << " in " << func << " at "
                  << file << ":" << line;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // no display needed
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->SetAppName("dolvanik");
    wxTheApp->OnInit();
    wxInitAllImageHandlers();
    wxSetAssertHandler(FailOnAssert);
    dolvanik::test::ModalAnswers::Install();
    // An active loop, so that tests can let the windows process their events.
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
