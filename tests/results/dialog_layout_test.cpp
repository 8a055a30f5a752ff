// The layout of the marking, clipboard and copy dialogs with the system's font: every text fits
// its control, also the longest texts that the status and result lines take, and no two
// controls overlap.
#include <unistd.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <functional>

#include "result_test_support.h"
#include "results/dlg_clip.h"
#include "results/dlg_copy.h"
#include "results/dlg_markieren.h"
#include "ui/command_ids.h"

// What GTK shows of a label, through its accessible text (the build has no GTK headers).
extern "C" {
struct _AtkObject;
_AtkObject* gtk_widget_get_accessible(GtkWidget* widget);
int atk_text_get_character_count(_AtkObject* text);
void atk_text_get_character_extents(_AtkObject* text, int offset, int* x, int* y, int* width,
                                    int* height, int coords);
}

namespace dolvanik::test {
namespace {

// True when GTK laid the label's text out on more than one line (a text that should have one).
bool Wrapped(const wxStaticText* label) {
    _AtkObject* text = gtk_widget_get_accessible(label->GetHandle());
    const int count = atk_text_get_character_count(text);
    if (count < 2) return false;
    constexpr int kRelativeToWindow = 1;
    int x = 0, firstY = 0, lastY = 0, width = 0, height = 0;
    atk_text_get_character_extents(text, 0, &x, &firstY, &width, &height, kRelativeToWindow);
    atk_text_get_character_extents(text, count - 1, &x, &lastY, &width, &height, kRelativeToWindow);
    return lastY > firstY + height / 2;
}

std::string Describe(const wxWindow* control) {
    return std::string(wxString(control->GetClassInfo()->GetClassName()).utf8_str()) + " \"" +
           std::string(control->GetLabel().utf8_str()) + "\"";
}

bool ShowsText(const wxWindow* control) {
    return dynamic_cast<const wxStaticText*>(control) != nullptr ||
           dynamic_cast<const wxCheckBox*>(control) != nullptr ||
           dynamic_cast<const wxButton*>(control) != nullptr ||
           dynamic_cast<const wxStaticBox*>(control) != nullptr;
}

void ExpectTextsFitAndNothingOverlaps(const wxWindow* dialog) {
    const wxRect client(wxPoint(0, 0), dialog->GetClientSize());
    std::vector<const wxWindow*> controls;
    for (const wxWindow* child : dialog->GetChildren()) {
        if (child->IsShown()) controls.push_back(child);
    }
    for (const wxWindow* control : controls) {
        const wxRect rect = control->GetRect();
        EXPECT_TRUE(client.Contains(rect)) << Describe(control) << " leaves the dialog";
        if (auto* label = dynamic_cast<const wxStaticText*>(control);
            label != nullptr && !label->GetLabel().Contains("\n")) {
            EXPECT_FALSE(Wrapped(label)) << Describe(control) << " wraps onto a hidden line";
        }
        if (ShowsText(control)) {
            const wxSize best = control->GetBestSize();
            EXPECT_LE(best.x, rect.width) << Describe(control) << " is cut on the right";
            // A push button keeps the height of the layout: GTK gives up some of the padding
            // around its text then, never the text.
            const int height = dynamic_cast<const wxButton*>(control) != nullptr
                                   ? control->GetTextExtent(control->GetLabel()).y
                                   : best.y;
            EXPECT_LE(height, rect.height) << Describe(control) << " is cut at the bottom";
        }
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const wxRect a = controls[i]->GetRect(), b = controls[j]->GetRect();
            const bool boxA = dynamic_cast<const wxStaticBox*>(controls[i]) != nullptr;
            const bool boxB = dynamic_cast<const wxStaticBox*>(controls[j]) != nullptr;
            // A group box holds controls wholly or not at all.
            const bool fine = !a.Intersects(b) || (boxA && !boxB && a.Contains(b)) ||
                              (boxB && !boxA && b.Contains(a));
            EXPECT_TRUE(fine) << Describe(controls[i]) << " and " << Describe(controls[j])
                              << " overlap";
        }
    }
}

class DialogLayoutTest : public ResultTest {
  protected:
    // Opens the command's dialog and checks it after `fill` has put its longest texts in.
    void Check(int command, const std::function<void(wxDialog*)>& fill) {
        bool seen = false;
        dialogs.answer = [&](wxDialog* dialog) {
            seen = true;
            dialog->InitDialog();
            // Shown, so that GTK lays the texts out as the user sees them.
            dialog->Show();
            fill(dialog);
            for (int i = 0; i < 5; ++i) {
                wxTheApp->Yield();
                ::usleep(20000);
            }
            ExpectTextsFitAndNothingOverlaps(dialog);
            dialog->Hide();
            return wxID_CANCEL;
        };
        Command(command);
        EXPECT_TRUE(seen);
    }
};

TEST_F(DialogLayoutTest, EveryTextFitsAndNoControlsOverlap) {
    Trees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    Select("same.txt");
    {
        SCOPED_TRACE("marking dialog");
        Check(ids::kMarkRecords, [](wxDialog*) {});
    }
    for (const char* status :
         {"Fehler beim Kopieren zur Zwischenablage", "12 Datei(en) zur Zwischenablage",
          "1000000 Datei(en) zur Zwischenablage"}) {
        SCOPED_TRACE(std::string("clipboard dialog showing ") + status);
        Check(ids::kClipboard, [status](wxDialog* dialog) {
            dialog->FindWindow(CDlgClip::kStatus)->SetLabel(wxString::FromUTF8(status));
        });
    }
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "copy dialog, moving" : "copy dialog, copying");
        Check(ids::kCopyMarked, [move](wxDialog* dialog) {
            Tick(dialog, CDlgCopy::kMoveFiles, move);
            dialog->FindWindow(CDlgCopy::kCountText)
                ->SetLabel("Es werden alle markierten Dateien (Anzahl = 9999999)");
            dialog->FindWindow(CDlgCopy::kResultText)
                ->SetLabel("Dateien erfolgreich verschoben = 9999999. (Fehler = 9999999)");
        });
    }
}

}  // namespace
}  // namespace dolvanik::test
