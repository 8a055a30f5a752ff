// The print commands of the result list: "&Drucken...", "Sei&tenansicht" and
// "Drucker&einrichtung...". One object keeps the chosen printer and paper for the whole process.
#pragma once

#include <wx/cmndata.h>

#include <functional>

#include "results/list_printout.h"

class wxWindow;

namespace dolvanik {

class CListPrinting {
  public:
    CListPrinting();

    // The print dialog, then the pages on the chosen printer.
    void Print(wxWindow* parent, PrintRows rows);
    // The preview window. It keeps every other window of the program disabled while it is
    // open, so that the rows it shows cannot go away under it.
    void Preview(wxWindow* parent, const PrintRows& rows);
    // Printer, paper and orientation for the next print and preview.
    void PageSetup(wxWindow* parent);

    wxPrintDialogData& PrintData() { return printData_; }

  private:
    wxPrintDialogData printData_;
    wxPageSetupDialogData pageSetup_;
};

}  // namespace dolvanik
