// The printout of the result list, printed to a PostScript file and read back as text. The
// PostScript printer of wx writes Latin-1 fonts only, so the texts checked here are ASCII; the
// program itself prints through GTK, which prints every character.
#include "results/list_printout.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/generic/printps.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/compare_request.h"

namespace dolvanik {
namespace {

namespace fs = std::filesystem;

// Reads the file's bytes unchanged into a string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Drops blanks, line ends, tabs and form feeds, so that matches do not depend on how pdftotext
// spaces or breaks the lines.
std::string WithoutWhitespace(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f') out += c;
    }
    return out;
}

class ListPrintoutTest : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep the directories of parallel runs and of separate
        // tests apart.
        dir_ = fs::temp_directory_path() /
               ("dolvanik-print-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Setting DOLVANIK_KEEP_TEST_FILES leaves the PostScript, PDF and text files in place for
        // inspection.
        if (std::getenv("DOLVANIK_KEEP_TEST_FILES") == nullptr) fs::remove_all(dir_);
    }

    // Creates the entry in records_, which owns it, and returns the pointer so it can go straight
    // into PrintRows::rows. Both times are set to -1 for every entry.
    CompareEntry* Add(uint32_t state, const std::string& name, int64_t size1 = 0,
                      int64_t size2 = 0) {
        CompareEntry* entry = records_.AddEntry(name);
        entry->state = state;
        entry->size1 = size1;
        entry->size2 = size2;
        entry->time1 = entry->time2 = -1;
        return entry;
    }

    // Prints `rows` to a PostScript file and returns the pages' text, one string per page, in
    // the order in which the text is drawn.
    std::vector<std::string> Print(const PrintRows& rows) {
        const fs::path ps = dir_ / "list.ps";
        const fs::path pdf = dir_ / "list.pdf";
        wxPrintDialogData data;
        // What the print dialog fills in when the user asks for every page.
        data.SetFromPage(1);
        data.SetToPage(9999);
        data.GetPrintData().SetFilename(ps.string());
        // File mode makes the printer write the PostScript file named above, so no printer is
        // needed.
        data.GetPrintData().SetPrintMode(wxPRINT_MODE_FILE);
        data.GetPrintData().SetPaperId(wxPAPER_A4);
        data.GetPrintData().SetOrientation(wxPORTRAIT);
        wxPostScriptPrinter printer(&data);
        // A fixed time so that the header's date line can be matched exactly.
        CListPrintout printout(rows, wxDateTime(5, wxDateTime::Mar, 2026, 14, 7, 0));
        // No parent window, and false skips the print dialog, so the page range set above is used
        // as it stands.
        EXPECT_TRUE(printer.Print(nullptr, &printout, false));
        // ps2pdf turns the PostScript into PDF. pdftotext -raw then writes the text in the order
        // it is drawn, not by position on the page, and separates the pages with form feeds.
        const std::string command = "ps2pdf '" + ps.string() + "' '" + pdf.string() +
                                    "' && pdftotext -raw -enc UTF-8 '" + pdf.string() + "' '" +
                                    (dir_ / "list.txt").string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<std::string> pages;
        std::istringstream text(ReadFile(dir_ / "list.txt"));
        std::string page;
        while (std::getline(text, page, '\f')) pages.push_back(page);
        while (!pages.empty() && WithoutWhitespace(pages.back()).empty()) pages.pop_back();
        // The page count the printout worked out itself, which the tests compare with the pages
        // actually read back.
        pagesCounted_ = printout.PageCount();
        return pages;
    }

    fs::path dir_;
    CompareResult records_;
    int pagesCounted_ = 0;
};

TEST_F(ListPrintoutTest, PrintsHeaderHeadingsAndRowsInTheListsOrder) {
    PrintRows rows;
    rows.runDir1 = "/daten/quelle/";
    rows.runDir2 = "/sicherung/ziel/";
    // The flag codes expected below, "<>", "1", "2" and "1<2D", pair with these states in order.
    // 5000000000 does not fit in 32 bits and must still print whole.
    rows.rows = {Add(0x1 | 0x2 | 0x40, "zeta.txt", 5000000000, 12),
                 Add(0x1 | 0x100, "alpha/beta.txt", 77), Add(0x2 | 0x200, "mitte.doc", 0, 4096),
                 Add(0x1 | 0x2 | 0x10, "aelter.txt", 3, 3)};
    const std::vector<std::string> pages = Print(rows);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pagesCounted_, 1);
    const std::string& page = pages[0];
    for (const char* text :
         {"Verzeichnis 1 (Quelle): /daten/quelle/", "Verzeichnis 2 (Ziel): /sicherung/ziel/",
          "05.03.2026 14:07", "Seite 1 von 1"}) {
        EXPECT_NE(WithoutWhitespace(page).find(WithoutWhitespace(text)), std::string::npos)
            << text << "\n"
            << page;
    }
    // Headings, then each row with its flag code, name and sizes, in the given order.
    size_t at = 0;
    // Each text is searched only after the start of the previous match, so the headings and the
    // row cells must appear in this order.
    for (const char* text :
         {"Kennzeichen", "Dateiname", "Datum 1", "Datum 2", "<>", "zeta.txt", "5000000000", "12",
          "1", "alpha/beta.txt", "77", "2", "mitte.doc", "4096", "1<2D", "aelter.txt"}) {
        const size_t found = page.find(text, at);
        ASSERT_NE(found, std::string::npos) << "\"" << text << "\" after offset " << at << "\n"
                                            << page;
        at = found + 1;
    }
}

TEST_F(ListPrintoutTest, LongNamesAreWrappedWholeAndEveryPageHasItsHeader) {
    PrintRows rows;
    rows.runDir1 = "/a/";
    rows.runDir2 = "/b/";
    // Twelve folder parts and a file name make a name far wider than the name column, so it has to
    // be wrapped over several lines.
    std::string longName;
    for (int i = 0; i < 12; ++i)
        longName += "verzeichnis_mit_langem_namen_" + std::to_string(i) + "/";
    longName += "datei_ohne_ende.txt";
    // 300 rows force the list onto several pages. The long name is inserted at position 3, on the
    // first page.
    for (int i = 0; i < 300; ++i) {
        rows.rows.push_back(
            Add(0x1 | 0x2 | 0x80, "zeile_" + std::to_string(1000 + i) + ".txt", i, i));
    }
    rows.rows.insert(rows.rows.begin() + 3, Add(0x1 | 0x100, longName, 1));
    const std::vector<std::string> pages = Print(rows);
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(int(pages.size()), pagesCounted_);

    std::string all;
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const std::string text = WithoutWhitespace(pages[p]);
        // The header and the column headings repeat on every page, and each page shows its number
        // out of the total.
        EXPECT_NE(text.find("Verzeichnis1(Quelle):/a/"), std::string::npos);
        EXPECT_NE(text.find("Kennzeichen"), std::string::npos);
        EXPECT_NE(text.find("Seite" + std::to_string(p + 1) + "von" + std::to_string(pages.size())),
                  std::string::npos);
        all += text;
    }
    // The long name is printed whole, in pieces on consecutive lines.
    EXPECT_NE(all.find(longName), std::string::npos);
    // Every row is printed once, in order.
    size_t at = 0;
    // Each name must occur after the previous one and only once. A row split across a page break,
    // or printed twice on consecutive pages, would fail here.
    for (int i = 0; i < 300; ++i) {
        const std::string name = "zeile_" + std::to_string(1000 + i) + ".txt";
        const size_t found = all.find(name, at);
        ASSERT_NE(found, std::string::npos) << name;
        EXPECT_EQ(all.find(name, found + 1), std::string::npos) << name;
        at = found;
    }
}

TEST(ListPrintoutWrap, KeepsEveryCharacterAndFitsTheWidth) {
    // The small bitmap only gives the memory DC something to draw on, so it can measure text with
    // the chosen font.
    wxBitmap bitmap(10, 10);
    wxMemoryDC dc(bitmap);
    dc.SetFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS));
    struct Case {
        const char* text;
        int widthInChars;
    };
    // The cases are a name that fits, a path with many break points, text with blanks, one word
    // with no break point that must be cut between characters, and the empty string, which still
    // has to give one line.
    const Case cases[] = {
        {"kurz.txt", 40},
        {"ein/ziemlich/langer/pfad/mit/vielen/teilen/datei.txt", 12},
        {"name with blanks that breaks at the blanks", 10},
        {"einwortohnejedegelegenheitzumumbrechen", 8},
        {"", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The width is a whole number of "x" widths in this font; for example, 12 gives a column
        // about twelve characters wide.
        const int width = dc.GetTextExtent("x").x * c.widthInChars;
        const std::vector<wxString> lines = CListPrintout::WrapText(dc, c.text, width);
        ASSERT_FALSE(lines.empty());
        std::string joined;
        for (const wxString& line : lines) {
            EXPECT_LE(dc.GetTextExtent(line).x, width) << line;
            joined += line.utf8_string();
        }
        // Compared without whitespace because a line break at a blank may drop that blank.
        EXPECT_EQ(WithoutWhitespace(joined), WithoutWhitespace(c.text));
    }
}

}  // namespace
}  // namespace dolvanik
