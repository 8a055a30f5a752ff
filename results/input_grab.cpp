#include "results/input_grab.h"

#include <wx/window.h>

// GTK's grab within the program (the one its modal dialogs take), which wx does not offer on
// its own. The build has no GTK development headers, so the two calls are declared here; wx
// names the widget type already.
extern "C" {
void gtk_grab_add(GtkWidget* widget);
void gtk_grab_remove(GtkWidget* widget);
}

namespace dolvanik {

InputGrab::InputGrab(wxWindow* sink) : sink_(sink) {
    if (sink_ != nullptr && sink_->GetHandle() != nullptr) gtk_grab_add(sink_->GetHandle());
}

InputGrab::~InputGrab() {
    if (sink_ != nullptr && sink_->GetHandle() != nullptr) gtk_grab_remove(sink_->GetHandle());
}

}  // namespace dolvanik
