// The About box: its version label and its legend of the flags.
#include "app/about_dlg.h"

#include <gtest/gtest.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <functional>
#include <vector>

#include "res/pictures/lettered_pictures.h"

namespace dolvanik {
namespace {

// VersionLabel always gives four numbers: missing parts become 0, so "1.2" reads "1, 2, 0, 0" and
// an empty version reads all zeros.
TEST(AboutBox, VersionLabelFromADottedVersion) {
    struct Case {
        const char* version;
        const char* label;
    };
    const Case cases[] = {
        {"2.0.0.0", "Version:  2, 0, 0, 0"},
        {"1.2", "Version:  1, 2, 0, 0"},
        {"3.14.159.2653", "Version:  3, 14, 159, 2653"},
        {"", "Version:  0, 0, 0, 0"},
    };
    // The version goes into the failure message, so a failure names its case.
    for (const Case& c : cases) EXPECT_EQ(VersionLabel(c.version), c.label) << c.version;
}

// Every static text of the window, in creation order, the legend's included.
void CollectTexts(wxWindow* window, std::vector<std::string>& texts) {
    // Depth-first: a text is recorded before anything inside it, and the recursion reaches the
    // texts nested in the legend's static box.
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            texts.push_back(text->GetLabel().utf8_string());
        }
        CollectTexts(child, texts);
    }
}

TEST(AboutBox, ShowsTheProgramsVersionAndTheLegendOfTheFlags) {
    // Freed by Destroy at the end rather than by delete, as wx asks of top-level windows;
    // InitDialog runs the dialog's initialization without showing it.
    auto* dialog = new CAboutDlg(nullptr);
    dialog->InitDialog();
    EXPECT_EQ(dialog->versionText, "Version:  2, 0, 0, 0");
    EXPECT_EQ(dialog->GetTitle().utf8_string(), "Info über Dolvanik");

    std::vector<std::string> texts;
    CollectTexts(dialog, texts);
    // The program name and version, then each flag paired with its description.
    const std::vector<std::string> expected = {
        "Dolvanik", "Version:  2, 0, 0, 0",
        "=",        "Dateien sind gleich,  auch im Datum",
        "1<2D",     "Dateien sind gleich,  Datei im Quellverzeichnis ist älter",
        "2<1D",     "Dateien sind gleich,  Datei im Quellverzeichnis ist jünger",
        "<>",       "Dateien sind ungleich",
        "1",        "Datei ist nur im Quellverzeichnis (Verzeichnis 1)",
        "2",        "Datei ist nur im Zielverzeichnis  (Verzeichnis 2)",
    };
    EXPECT_EQ(texts, expected);

    // The logo's place holds the whole logo inside the dialog.
    const wxRect client(wxPoint(0, 0), dialog->GetClientSize());
    EXPECT_GE(dialog->pictureRect.width, res::kLogoWidth);
    EXPECT_GE(dialog->pictureRect.height, res::kLogoHeight);
    EXPECT_TRUE(client.Contains(dialog->pictureRect));
    dialog->Destroy();
}

}  // namespace
}  // namespace dolvanik
