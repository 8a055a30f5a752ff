// Helpers around the system's shell dialogs.
#pragma once

#include <wx/string.h>

#include <string>

namespace dolvanik {

class CUtil {
  public:
    virtual ~CUtil() = default;

    // Shows the folder dialog with `title`, opened at `path` (a trailing separator is dropped
    // first). When the user confirms a folder, `path` becomes its path (no trailing separator
    // except for the root); on cancel it stays as it is. `extraFlags` are added to the dialog's
    // style.
    static void BrowseForFolder(const wxString& title, wxString& path, long extraFlags);
};

}  // namespace dolvanik
