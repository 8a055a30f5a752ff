// The printout of the result list: the six columns with their headings, the rows in the list's
// order, and on every page a header with the two directories of the run and the date, and the
// page number. Columns share the page width; a text wider than its column is wrapped, never cut.
#pragma once

#include <wx/datetime.h>
#include <wx/print.h>

#include <array>
#include <string>
#include <vector>

#include "engine/compare_entry.h"
#include "rows/row_text.h"

namespace dolvanik {

// What the printout prints: the rows in display order (the records stay the document's) and
// the two directories of the run.
struct PrintRows {
    std::vector<const CompareEntry*> rows;
    std::string runDir1;
    std::string runDir2;
    // The name cell as the list shows it.
    NameForm nameForm = NameForm::kName;
};

class CListPrintout : public wxPrintout {
  public:
    // `printedAt` is the date shown in every page's header.
    CListPrintout(PrintRows rows, const wxDateTime& printedAt = wxDateTime::Now());

    void OnPreparePrinting() override;
    bool HasPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool OnPrintPage(int page) override;

    int PageCount() const { return static_cast<int>(pages_.size()); }

    // Splits `text` into lines no wider than `width` as `dc` measures text: at blanks and
    // after "/" where possible, inside a word where nothing else fits. Every character of the
    // text stays, in order; breaking blanks are left out.
    static std::vector<wxString> WrapText(wxDC& dc, const wxString& text, int width);

  private:
    // The lines of one row that stand on one page.
    struct Slice {
        size_t row;
        size_t firstLine;
        size_t lineCount;
    };
    struct Page {
        std::vector<Slice> slices;
    };
    struct Geometry {
        wxRect body;  // the printable area inside the margins, logical units
        int lineHeight = 0;
        int cellPadding = 0;
        int headerHeight = 0;  // header lines plus the column headings
        int footerHeight = 0;
        std::vector<int> columnWidths;
    };

    void SetUpDc(wxDC& dc);
    void Layout(wxDC& dc);
    // The widths of the columns, from the widest text of each (`natural`, padding included;
    // the name's is not used).
    std::vector<int> FitColumns(const std::vector<int>& natural, int available) const;
    // The widest text of each column, heading included, with the padding.
    std::vector<int> NaturalWidths(wxDC& dc) const;
    // The number of lines of each row at the column widths.
    std::vector<size_t> RowLineCounts(wxDC& dc, const std::vector<int>& natural) const;
    // A row's cells, wrapped to their column widths: lines[column] = lines.
    std::vector<std::vector<wxString>> RowLines(wxDC& dc, size_t row) const;
    std::vector<wxString> HeaderLines(wxDC& dc) const;
    int DrawHeader(wxDC& dc, int page);

    PrintRows rows_;
    wxDateTime printedAt_;
    wxFont font_;
    wxFont boldFont_;
    Geometry geometry_;
    // The rows of each page; their lines are wrapped when the page is printed.
    std::vector<Page> pages_;
};

}  // namespace dolvanik
