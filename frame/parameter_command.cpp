#include "frame/parameter_command.h"

#include <wx/string.h>

#include "frame/dlg_parameter.h"
#include "settings/settings_store.h"

namespace dolvanik {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    const wxString wideA = wxString::FromUTF8(a);
    const wxString wideB = wxString::FromUTF8(b);
    // A name that is not UTF-8 cannot be case-folded; it is the same only byte for byte.
    if ((wideA.empty() && !a.empty()) || (wideB.empty() && !b.empty())) return a == b;
    return wideA.CmpNoCase(wideB) == 0;
}

void RunParameterCommand(wxWindow* parent, ParameterHost& app) {
    AppSettings& settings = app.Settings();
    CDlgParameter dialog(parent, app, settings);
    if (dialog.ShowModal() != wxID_OK) return;
    const AppSettings chosen = dialog.settings;  // what the dialog does not show is kept
    SaveSettings(app.Profile(), chosen);         // a profile that cannot be written is not reported

    // The log switches only when its name changed other than in letter case.
    const std::string keptLog = settings.Logdatei;
    settings = chosen;
    if (SameNameIgnoringCase(chosen.Logdatei, keptLog)) {
        settings.Logdatei = keptLog;
    } else {
        app.CloseLog();
        app.OpenLog(false);
    }
}

}  // namespace dolvanik
