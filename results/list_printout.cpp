#include "results/list_printout.h"

#include <wx/dc.h>

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "rows/row_text.h"
#include "ui/display_text.h"

namespace dolvanik {
namespace {

constexpr int kNameColumn = 1;
constexpr int kMarginMM = 15;
constexpr int kFontPoints = 8;
// The name column never gets less than this share of the width, however wide the others are.
constexpr double kMinNameShare = 0.25;

wxString Text(const char* utf8) {
    return wxString::FromUTF8(utf8);
}

bool IsBreakAfter(wxUniChar c) {
    return c == ' ' || c == '/';
}

// The text columns keep their side: sizes right-aligned like the list, the rest left.
bool IsRightAligned(int column) {
    return column == 2 || column == 4;
}

// The widths of the texts of the columns other than the name, each distinct text measured once:
// the texts repeat (six flag codes, the sizes and dates that many files share), and measuring
// a text costs far more than looking it up. A cell is keyed by the record's value that makes it.
class CellWidths {
  public:
    explicit CellWidths(wxDC& dc) : dc_(dc) {}

    int Of(const CompareEntry& entry, int column) {
        if (column == 0) return Cached(flags_, entry.state, entry, column);
        const bool dir1 = column <= 3;
        if ((entry.state & (dir1 ? kInDir1 : kInDir2)) == 0) {
            if (empty_ < 0) empty_ = dc_.GetTextExtent(wxString()).x;
            return empty_;
        }
        const bool size = column == 2 || column == 4;
        auto& cache = size ? sizes_ : times_;
        return Cached(
            cache, size ? (dir1 ? entry.size1 : entry.size2) : (dir1 ? entry.time1 : entry.time2),
            entry, column);
    }

  private:
    int Cached(std::unordered_map<int64_t, int>& cache, int64_t key, const CompareEntry& entry,
               int column) {
        auto [it, added] = cache.try_emplace(key, 0);
        if (added) it->second = dc_.GetTextExtent(ShownText(RowCell(entry, column))).x;
        return it->second;
    }

    wxDC& dc_;
    std::unordered_map<int64_t, int> flags_, sizes_, times_;
    int empty_ = -1;
};

// Whether a name of printable ASCII characters surely fits into `width`: the widths of its
// characters, each measured once, added up with a logical unit to spare for each character
// (rounding and kerning move a character by less). A name that may not fit, or that holds other
// characters, is measured whole.
class NameFit {
  public:
    explicit NameFit(wxDC& dc) {
        for (int c = kFirst; c <= kLast; ++c) {
            widths_[c - kFirst] = dc.GetTextExtent(wxString(static_cast<char>(c))).x + 1;
        }
    }

    bool SurelyFits(std::string_view name, int width) const {
        long total = 2;
        for (const char byte : name) {
            const int c = static_cast<unsigned char>(byte);
            if (c < kFirst || c > kLast) return false;
            total += widths_[c - kFirst];
            if (total > width) return false;
        }
        return true;
    }

  private:
    static constexpr int kFirst = 0x20, kLast = 0x7E;
    std::array<int, kLast - kFirst + 1> widths_{};
};

}  // namespace

CListPrintout::CListPrintout(PrintRows rows, const wxDateTime& printedAt)
    : wxPrintout(Text("Dolvanik")),
      rows_(std::move(rows)),
      printedAt_(printedAt),
      font_(wxFontInfo(kFontPoints).Family(wxFONTFAMILY_SWISS)),
      boldFont_(wxFontInfo(kFontPoints).Family(wxFONTFAMILY_SWISS).Bold()) {}

std::vector<wxString> CListPrintout::WrapText(wxDC& dc, const wxString& text, int width) {
    if (text.empty() || dc.GetTextExtent(text).x <= width) return {text};
    std::vector<wxString> lines;
    wxString line;
    size_t lastBreak = 0;  // length of `line` up to its last break opportunity; 0 for none
    auto push = [&](wxString finished) {
        if (finished.EndsWith(" ")) finished.RemoveLast();  // the blank the line breaks at
        lines.push_back(finished);
    };
    for (wxUniChar c : text) {
        if (line.empty() || dc.GetTextExtent(line + c).x <= width) {
            line += c;
            if (IsBreakAfter(c)) lastBreak = line.length();
            continue;
        }
        if (c == ' ') {
            push(line);
            line.clear();
            lastBreak = 0;
            continue;
        }
        if (lastBreak > 0 && lastBreak < line.length()) {
            push(line.Left(lastBreak));
            line = line.Mid(lastBreak) + c;
        } else {
            push(line);
            line = c;
        }
        lastBreak = 0;
        for (size_t i = 0; i < line.length(); ++i) {
            if (IsBreakAfter(line[i])) lastBreak = i + 1;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void CListPrintout::SetUpDc(wxDC& dc) {
    // Logical units are screen pixels, so the fonts come out as large as on the screen.
    MapScreenSizeToPage();
    dc.SetFont(font_);
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

std::vector<int> CListPrintout::NaturalWidths(wxDC& dc) const {
    std::vector<int> natural(kColumnCount, 0);
    dc.SetFont(boldFont_);
    for (int column = 0; column < kColumnCount; ++column) {
        natural[column] = dc.GetTextExtent(wxString::FromUTF8(ColumnHeadings()[column])).x;
    }
    dc.SetFont(font_);
    CellWidths widths(dc);
    for (const CompareEntry* entry : rows_.rows) {
        for (int column = 0; column < kColumnCount; ++column) {
            if (column == kNameColumn) continue;  // the name takes the width that is left
            natural[column] = std::max(natural[column], widths.Of(*entry, column));
        }
    }
    for (int& width : natural) width += 2 * geometry_.cellPadding;
    return natural;
}

std::vector<int> CListPrintout::FitColumns(const std::vector<int>& natural, int available) const {
    std::vector<int> widths = natural;
    const int others = std::accumulate(natural.begin(), natural.end(), 0) - natural[kNameColumn];
    const int minName = static_cast<int>(available * kMinNameShare);
    if (available - others >= minName) {
        // Everything but the name fits as it is; the name takes the rest, wrapped if needed.
        widths[kNameColumn] = available - others;
    } else {
        // A narrow page: the name gets its share and the others shrink in proportion.
        widths[kNameColumn] = minName;
        const double factor = double(available - minName) / std::max(others, 1);
        for (int column = 0; column < kColumnCount; ++column) {
            if (column != kNameColumn) widths[column] = std::max(1, int(natural[column] * factor));
        }
    }
    return widths;
}

std::vector<wxString> CListPrintout::HeaderLines(wxDC& dc) const {
    const int width = geometry_.body.width;
    std::vector<wxString> lines;
    for (const wxString& text : {Text("Verzeichnis 1 (Quelle): ") + ShownText(rows_.runDir1),
                                 Text("Verzeichnis 2 (Ziel): ") + ShownText(rows_.runDir2)}) {
        for (const wxString& line : WrapText(dc, text, width)) lines.push_back(line);
    }
    return lines;
}

void CListPrintout::Layout(wxDC& dc) {
    SetUpDc(dc);
    const wxRect page = GetLogicalPageRect();
    int pageWidthMM = 0, pageHeightMM = 0;
    GetPageSizeMM(&pageWidthMM, &pageHeightMM);
    const int marginX = pageWidthMM > 0 ? page.width * kMarginMM / pageWidthMM : page.width / 14;
    const int marginY =
        pageHeightMM > 0 ? page.height * kMarginMM / pageHeightMM : page.height / 20;
    geometry_.body = page.Deflate(marginX, marginY);
    geometry_.lineHeight = dc.GetCharHeight() + dc.GetCharHeight() / 4;
    geometry_.cellPadding = std::max(2, dc.GetCharWidth() * 2 / 3);
    const std::vector<int> natural = NaturalWidths(dc);
    geometry_.columnWidths = FitColumns(natural, geometry_.body.width);

    // Title line, the two directories, a gap, the headings and a gap.
    const int headingLines = [&] {
        dc.SetFont(boldFont_);
        size_t most = 1;
        for (int column = 0; column < kColumnCount; ++column) {
            most =
                std::max(most, WrapText(dc, wxString::FromUTF8(ColumnHeadings()[column]),
                                        geometry_.columnWidths[column] - 2 * geometry_.cellPadding)
                                   .size());
        }
        dc.SetFont(font_);
        return int(most);
    }();
    geometry_.headerHeight =
        (1 + int(HeaderLines(dc).size()) + 1 + headingLines) * geometry_.lineHeight +
        geometry_.lineHeight / 2;
    geometry_.footerHeight = 2 * geometry_.lineHeight;

    const std::vector<size_t> lineCounts = RowLineCounts(dc, natural);

    // Rows stay whole on a page; only a row taller than a whole page is split between pages.
    const int bodyHeight = geometry_.body.height - geometry_.headerHeight - geometry_.footerHeight;
    const size_t linesPerPage = std::max(1, bodyHeight / geometry_.lineHeight);
    pages_.assign(1, Page{});
    size_t used = 0;
    for (size_t row = 0; row < lineCounts.size(); ++row) {
        const size_t count = lineCounts[row];
        if (used + count > linesPerPage && used > 0 && count <= linesPerPage) {
            pages_.emplace_back();
            used = 0;
        }
        size_t first = 0;
        while (first < count) {
            if (used == linesPerPage) {
                pages_.emplace_back();
                used = 0;
            }
            const size_t take = std::min(count - first, linesPerPage - used);
            pages_.back().slices.push_back(Slice{row, first, take});
            used += take;
            first += take;
        }
    }
}

std::vector<size_t> CListPrintout::RowLineCounts(wxDC& dc, const std::vector<int>& natural) const {
    const int nameWidth = geometry_.columnWidths[kNameColumn] - 2 * geometry_.cellPadding;
    const NameFit nameFit(dc);
    // The other columns wrap only where the page is too narrow for their widest text; each
    // distinct text is wrapped once.
    std::vector<int> narrowed;
    for (int column = 0; column < kColumnCount; ++column) {
        if (column != kNameColumn && geometry_.columnWidths[column] < natural[column]) {
            narrowed.push_back(column);
        }
    }
    std::array<std::unordered_map<std::string, size_t>, kColumnCount> wrapped;
    std::vector<size_t> counts;
    counts.reserve(rows_.rows.size());
    for (const CompareEntry* entry : rows_.rows) {
        size_t count = 1;
        // Mostly the record's name itself: a text is made only for a second spelling.
        const std::string both =
            rows_.nameForm == NameForm::kBothSpellings && !entry->name2().empty()
                ? NameText(*entry, rows_.nameForm)
                : std::string();
        const std::string_view name = both.empty() ? entry->name : std::string_view(both);
        if (!nameFit.SurelyFits(name, nameWidth)) {
            count = WrapText(dc, ShownText(name), nameWidth).size();
        }
        for (const int column : narrowed) {
            std::string text = RowCell(*entry, column);
            auto [it, added] = wrapped[column].try_emplace(std::move(text), 0);
            if (added) {
                it->second = WrapText(dc, ShownText(it->first),
                                      geometry_.columnWidths[column] - 2 * geometry_.cellPadding)
                                 .size();
            }
            count = std::max(count, it->second);
        }
        counts.push_back(count);
    }
    return counts;
}

std::vector<std::vector<wxString>> CListPrintout::RowLines(wxDC& dc, size_t row) const {
    const auto texts = RowCells(*rows_.rows[row], rows_.nameForm);
    std::vector<std::vector<wxString>> lines(kColumnCount);
    for (int column = 0; column < kColumnCount; ++column) {
        lines[column] = WrapText(dc, ShownText(texts[column]),
                                 geometry_.columnWidths[column] - 2 * geometry_.cellPadding);
    }
    return lines;
}

void CListPrintout::OnPreparePrinting() {
    if (wxDC* dc = GetDC()) Layout(*dc);
}

bool CListPrintout::HasPage(int page) {
    return page >= 1 && page <= PageCount();
}

void CListPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
    *minPage = 1;
    *maxPage = std::max(1, PageCount());
    *pageFrom = 1;
    *pageTo = *maxPage;
}

int CListPrintout::DrawHeader(wxDC& dc, int page) {
    const wxRect& body = geometry_.body;
    const int line = geometry_.lineHeight;
    int y = body.y;
    dc.SetFont(boldFont_);
    dc.DrawText(Text("Dolvanik"), body.x, y);
    dc.SetFont(font_);
    const wxString date = printedAt_.Format("%d.%m.%Y  %H:%M");
    dc.DrawText(date, body.GetRight() - dc.GetTextExtent(date).x, y);
    y += line;
    for (const wxString& text : HeaderLines(dc)) {
        dc.DrawText(text, body.x, y);
        y += line;
    }
    y += line;

    dc.SetFont(boldFont_);
    int x = body.x;
    int headingBottom = y + line;
    for (int column = 0; column < kColumnCount; ++column) {
        const int width = geometry_.columnWidths[column];
        int lineY = y;
        for (const wxString& text : WrapText(dc, wxString::FromUTF8(ColumnHeadings()[column]),
                                             width - 2 * geometry_.cellPadding)) {
            dc.DrawText(text, x + geometry_.cellPadding, lineY);
            lineY += line;
        }
        headingBottom = std::max(headingBottom, lineY);
        x += width;
    }
    dc.SetFont(font_);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(body.x, headingBottom, body.GetRight(), headingBottom);

    const wxString number = wxString::Format(Text("Seite %d von %d"), page, PageCount());
    const wxSize extent = dc.GetTextExtent(number);
    dc.DrawText(number, body.x + (body.width - extent.x) / 2, body.GetBottom() - extent.y);
    return body.y + geometry_.headerHeight;
}

bool CListPrintout::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    if (dc == nullptr || !HasPage(page)) return false;
    SetUpDc(*dc);
    int y = DrawHeader(*dc, page);
    const int line = geometry_.lineHeight;
    const int padding = geometry_.cellPadding;
    // The leading split above and below the text, so that no letter touches a row's rule.
    const int lead = (line - dc->GetCharHeight()) / 2;
    dc->SetPen(wxPen(wxColour(192, 192, 192)));
    for (const Slice& slice : pages_[page - 1].slices) {
        const auto lines = RowLines(*dc, slice.row);
        int x = geometry_.body.x;
        for (int column = 0; column < kColumnCount; ++column) {
            const auto& cell = lines[column];
            const int width = geometry_.columnWidths[column];
            for (size_t i = slice.firstLine;
                 i < slice.firstLine + slice.lineCount && i < cell.size(); ++i) {
                const int textX = IsRightAligned(column)
                                      ? x + width - padding - dc->GetTextExtent(cell[i]).x
                                      : x + padding;
                dc->DrawText(cell[i], textX, y + lead + int(i - slice.firstLine) * line);
            }
            x += width;
        }
        y += int(slice.lineCount) * line;
        dc->DrawLine(geometry_.body.x, y, geometry_.body.GetRight(), y);
    }
    return true;
}

}  // namespace dolvanik
