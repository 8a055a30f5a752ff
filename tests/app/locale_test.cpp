// The user's locale from the environment: GTK's own texts (the buttons of its dialogs) in the
// user's language, while numbers keep the point that the status texts and the CSV need. The
// German locale is generated for the test into a temporary directory.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/print.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/dolvanik_doc.h"
#include "app/window_host.h"
#include "engine/compare_host.h"
#include "engine/status_texts.h"
#include "frame/main_frame.h"
#include "frame/my_status_bar.h"
#include "platform/tick_count.h"
#include "window_fixture.h"

// The text a GTK button shows, as its accessible name (the build has no GTK headers).
extern "C" {
struct _AtkObject;
_AtkObject* gtk_widget_get_accessible(GtkWidget* widget);
const char* atk_object_get_name(_AtkObject* accessible);
}

namespace dolvanik::test {
namespace {

namespace fs = std::filesystem;

// Sets a variable of the environment for the life of the object, and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        hadValue_ = old != nullptr;
        if (hadValue_) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (hadValue_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    bool hadValue_ = false;
    std::string old_;
};

class LocaleTest : public WindowTest {
  protected:
    static void SetUpTestSuite() {
        localeDir_ =
            new std::string((fs::temp_directory_path() / "dolvanik-locale-XXXXXX").string());
        if (::mkdtemp(localeDir_->data()) == nullptr) return;
        const std::string command =
            "localedef -i de_DE -f UTF-8 " + *localeDir_ + "/de_DE.UTF-8 >/dev/null 2>&1";
        generated_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(*localeDir_, ignored);
        delete localeDir_;
    }
    void TearDown() override {
        WindowTest::TearDown();
        // The other tests run in the C locale.
        std::setlocale(LC_MESSAGES, "C");
        std::setlocale(LC_CTYPE, ctype_.c_str());
    }

    static std::string* localeDir_;
    static bool generated_;
    std::string ctype_ = std::setlocale(LC_CTYPE, nullptr);
};

std::string* LocaleTest::localeDir_ = nullptr;
bool LocaleTest::generated_ = false;

TEST_F(LocaleTest, GermanButtonsOfGtkAndNumbersWithAPoint) {
    if (!generated_) GTEST_SKIP() << "localedef cannot make de_DE.UTF-8 (package locales)";
    ScopedEnv path("LOCPATH", localeDir_->c_str());
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv numeric("LC_NUMERIC", nullptr);
    ScopedEnv language("LANGUAGE", nullptr);
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    ASSERT_TRUE(Start());

    // A stock button as GTK's folder chooser and question boxes show it.
    auto* cancel = new wxButton(&Frame(), wxID_CANCEL);
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(cancel->GetHandle())), "Abbrechen");
    cancel->Destroy();

    // 0.01 MiB in one second.
    {
        CWindowHost host(App(), Frame(), &View(), Doc());
        StatusTexts texts(host);
        texts.startTick = platform::GetTickCount() - 1000;
        texts.ShowRate(10486, 10486);
    }
    EXPECT_EQ(Frame().statusBar->GetPaneText(kPaneRate), " 0.01 MByte/Sek");
}

// wx's own texts come from wx's catalog: the print preview's title and buttons.
TEST_F(LocaleTest, PrintPreviewInGerman) {
    if (!fs::exists("/usr/share/locale/de/LC_MESSAGES/wxstd-3.2.mo"))
        GTEST_SKIP() << "wx's German catalog is not installed (package wx3.2-i18n)";
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv language("LANGUAGE", nullptr);
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    ASSERT_TRUE(Start());
    Command(wxID_PREVIEW);
    wxPreviewFrame* preview = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* frame = dynamic_cast<wxPreviewFrame*>(window)) preview = frame;
    }
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetTitle(), "Druckvorschau");
    wxWindow* close = preview->FindWindow(wxID_PREVIEW_CLOSE);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetLabel(), wxString::FromUTF8("&Schließen"));
    preview->Close(true);
    wxTheApp->ProcessIdle();
}

}  // namespace
}  // namespace dolvanik::test
