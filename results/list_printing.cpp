/*
 * Runs the result list's print commands on wx's printing framework: Print shows the print dialog
 * and then prints, Preview opens a preview frame, and PageSetup edits printer, paper and
 * orientation. All three share printData_, so a printer chosen in one command is used by the next.
 * PageSetup copies it into pageSetup_ before its dialog and back after OK.
 */
#include "results/list_printing.h"

#include <wx/msgdlg.h>
#include <wx/printdlg.h>

namespace dolvanik {
namespace {

wxString Text(const char* utf8) {
    return wxString::FromUTF8(utf8);
}

void Warn(wxWindow* parent, const char* text) {
    wxMessageBox(Text(text), Text("Dolvanik"), wxOK | wxICON_WARNING, parent);
}

}  // namespace

CListPrinting::CListPrinting() {
    // The printout keeps margins of its own.
    pageSetup_.EnableMargins(false);
}

void CListPrinting::Print(wxWindow* parent, PrintRows rows) {
    wxPrinter printer(&printData_);
    CListPrintout printout(std::move(rows));
    // With the prompt on, the dialog comes first; the dialog's choices are kept only when printing
    // succeeds.
    if (printer.Print(parent, &printout, true)) {
        printData_ = printer.GetPrintDialogData();
    } else if (wxPrinter::GetLastError() == wxPRINTER_ERROR) {
        Warn(parent, "Beim Drucken ist ein Fehler aufgetreten.");
    }
}

void CListPrinting::Preview(wxWindow* parent, const PrintRows& rows) {
    // One printout is for showing, the other for printing from the preview.
    auto* preview =
        new wxPrintPreview(new CListPrintout(rows), new CListPrintout(rows), &printData_);
    if (!preview->IsOk()) {
        delete preview;
        Warn(parent, "Die Seitenansicht kann nicht gezeigt werden: kein Drucker eingerichtet.");
        return;
    }
    auto* frame = new wxPreviewFrame(preview, parent, Text("Seitenansicht"), wxDefaultPosition,
                                     parent != nullptr ? parent->GetSize() : wxDefaultSize);
    frame->InitializeWithModality(wxPreviewFrame_AppModal);
    frame->Show();
}

void CListPrinting::PageSetup(wxWindow* parent) {
    // Starts the dialog from the printer and paper in use now, not from those of its own last run.
    pageSetup_.SetPrintData(printData_.GetPrintData());
    wxPageSetupDialog dialog(parent, &pageSetup_);
    if (dialog.ShowModal() != wxID_OK) return;
    pageSetup_ = dialog.GetPageSetupData();
    printData_.SetPrintData(pageSetup_.GetPrintData());
}

}  // namespace dolvanik
