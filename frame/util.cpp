/*
 * Opens the system folder dialog over the application's top window, starting at the given path.
 */
#include "frame/util.h"

#include <wx/app.h>
#include <wx/dirdlg.h>

namespace dolvanik {

void CUtil::BrowseForFolder(const wxString& title, wxString& path, long extraFlags) {
    wxString start = path;
    // The length check keeps a lone root "/" as it is.
    if (start.length() > 1 && start.Last() == '/') start.RemoveLast();
    wxDirDialog dialog(wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr, title, start,
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST | extraFlags);
    if (dialog.ShowModal() != wxID_OK) return;
    const wxString chosen = dialog.GetPath();
    // An empty path from the dialog leaves `path` unchanged.
    if (!chosen.empty()) path = chosen;
}

}  // namespace dolvanik
