// The comparison document of the window program: the engine and the result of its last run,
// joined to the framework's document so that the commands of the window reach them.
#pragma once

#include "engine/compare_document.h"
#include "results/result_document.h"

namespace dolvanik {

class CDolvanikDoc : public ResultDocument {
  public:
    CDolvanikDoc();

    // The result is never something to save: closing never asks.
    bool IsModified() const override { return false; }
    void Modify(bool) override {}
    // A file named on the command line becomes the document's name; nothing is read from it.
    bool DoOpenDocument(const wxString&) override { return true; }

    // Command "Dateien einlesen und vergleichen": the request from the directory bar and the
    // settings, the run with this window as its host, and the result shown.
    void OnCompareCommand(wxCommandEvent& event);
    void OnCompare();

    // "Ausgewählte neu vergleichen", and the rows of a copy: the records compared again as the
    // run compares (the status line shows it, Escape stops it), the list's rows updated where
    // they stand, and what happened said in the status line. A record without a file in
    // directory 2 is looked for where a copy puts it.
    void RecompareRecords(const std::vector<CompareEntry*>& records) override;
    void OnRecompareSelected();

    // "Datei" > "Manifest speichern ...": the manifest of directory 1 or 2 (asked when both are
    // directories) into a file chosen, with the progress of a run; Escape stops it and leaves
    // the file as it was.
    void OnSaveManifest();

  private:
    CompareDocument engine_;  // its sink is set only while a run is busy

    wxDECLARE_DYNAMIC_CLASS(CDolvanikDoc);
};

}  // namespace dolvanik
