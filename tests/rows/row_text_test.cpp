// The texts of a result row, the CSV lines built from them, the flag table and the summary's
// counts.
#include "rows/row_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "engine/flag_table.h"
#include "rows/csv_lines.h"
#include "rows/flag_counts.h"
#include "tests/support/compare_entries.h"

namespace dolvanik {
namespace {

// Runs the test body in a chosen time zone and restores the one before.
class TimeZone {
  public:
    explicit TimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (hadOld_) {
            ::setenv("TZ", old_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    bool hadOld_ = false;
    std::string old_;
};

CompareEntry Entry(uint32_t state, const std::string& name, int64_t size1, int64_t time1,
                   int64_t size2, int64_t time2) {
    CompareEntry e;
    e.state = state;
    e.name = test::KeepName(name);
    e.size1 = size1;
    e.time1 = time1;
    e.size2 = size2;
    e.time2 = time2;
    return e;
}

constexpr int64_t kMarch5 = 1236262022;  // 5 March 2009, 14:07:02 UTC
constexpr int64_t kJuly5 = 1246802822;   // 5 July 2009, 14:07:02 UTC

TEST(FlagTable, CodesAndDescriptions) {
    const struct {
        uint32_t state;
        const char* code;
        const char* description;
    } cases[] = {
        {0x83, "=", "Dateien sind gleich, auch im Datum"},
        {0x13, "1<2D", "Dateien sind gleich, Datei im Quellverzeichnis ist älter"},
        {0x23, "2<1D", "Dateien sind gleich, Datei im Quellverzeichnis ist jünger"},
        {0x43, "<>", "Dateien sind ungleich"},
        {0x101, "1", "Datei ist nur im Quellverzeichnis (Verzeichnis 1)"},
        {0x202, "2", "Datei ist nur im Zielverzeichnis (Verzeichnis 2)"},
        {0x3, "", ""},                                        // not classified
        {0xC3, "", ""},                                       // two flags: no flag
        {0x400, "", ""},                                      // a bit outside the flags
        {0x1083, "=", "Dateien sind gleich, auch im Datum"},  // bits above the mask do not count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FlagCode(c.state), c.code) << std::hex << c.state;
        EXPECT_EQ(FlagDescription(c.state), c.description) << std::hex << c.state;
    }
}

// A "<>" row whose content could not be read says so and has a picture of its own; every other
// row shows its flag's.
TEST(FlagTable, RowDescriptionAndPicture) {
    const struct {
        uint32_t state;
        const char* description;
        int image;
    } cases[] = {
        {0x1043, "Inhalt nicht lesbar: die Dateien gelten als ungleich", 6},
        {0x43, "Dateien sind ungleich", 3},
        {0x83, "Dateien sind gleich, auch im Datum", 0},
        {0x23, "Dateien sind gleich, Datei im Quellverzeichnis ist jünger", 5},
        {0x202, "Datei ist nur im Zielverzeichnis (Verzeichnis 2)", 2},
        {0x3, "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RowDescription(c.state), c.description) << std::hex << c.state;
        EXPECT_EQ(RowImageIndex(c.state), c.image) << std::hex << c.state;
    }
    // The flag itself stays "<>" in every text of the row.
    EXPECT_EQ(RowCell(Entry(0x1043, "x", 1, 0, 1, 0), 0), "<>");
}

TEST(RowText, SizeText) {
    EXPECT_EQ(SizeText(0), "0");
    EXPECT_EQ(SizeText(511999), "511999");
    EXPECT_EQ(SizeText(5000000000), "5000000000");
    EXPECT_EQ(SizeText(INT64_MAX), "9223372036854775807");
}

TEST(RowText, DateTextInLocalTime) {
    {
        TimeZone zone("UTC");
        EXPECT_EQ(DateText(kMarch5), "05.03.09  14:07:02");
        EXPECT_EQ(DateText(0), "01.01.70  00:00:00");
        EXPECT_EQ(DateText(946684799), "31.12.99  23:59:59");
        EXPECT_EQ(DateText(946684800), "01.01.00  00:00:00");
        EXPECT_EQ(DateText(4273805350), "07.06.05  08:09:10");    // 2105
        EXPECT_EQ(DateText(-3786825600), "01.01.-50  00:00:00");  // 1850: a negative year
        EXPECT_EQ(DateText(-1), "");
    }
    {
        // Central European time, written out so that no time zone database is needed: one hour
        // ahead in winter, two in summer.
        TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
        EXPECT_EQ(DateText(kMarch5), "05.03.09  15:07:02");
        EXPECT_EQ(DateText(kJuly5), "05.07.09  16:07:02");
    }
}

TEST(RowText, CellsBySides) {
    TimeZone zone("UTC");
    const std::string date = "05.03.09  14:07:02";
    EXPECT_EQ(RowCells(Entry(0x83, "a.txt", 5, kMarch5, 5, kMarch5)),
              (std::array<std::string, 6>{"=", "a.txt", "5", date, "5", date}));
    EXPECT_EQ(RowCells(Entry(0x101, "sub/one.txt", 5000000000, kMarch5, 0, 0)),
              (std::array<std::string, 6>{"1", "sub/one.txt", "5000000000", date, "", ""}));
    EXPECT_EQ(RowCells(Entry(0x202, "two.txt", 0, 0, 7, kMarch5)),
              (std::array<std::string, 6>{"2", "two.txt", "", "", "7", date}));
    // A time the file system did not hold leaves the date empty beside a filled size.
    EXPECT_EQ(RowCells(Entry(0x13, "t", 3, -1, 3, kMarch5)),
              (std::array<std::string, 6>{"1<2D", "t", "3", "", "3", date}));
    // A record a run left without flag (the scan stopped) shows no code.
    EXPECT_EQ(RowCells(Entry(0x1, "n", 1, kMarch5, 0, 0)),
              (std::array<std::string, 6>{"", "n", "1", date, "", ""}));
}

// A pair whose names differ in letter case shows both spellings only when asked to; a record
// spelled alike on both sides, or found on one side only, shows its name either way.
TEST(RowText, NameCellWithBothSpellings) {
    CompareEntry pair = Entry(0x43, "sub/Readme.TXT", 1, kMarch5, 2, kMarch5);
    test::KeptNames().SetName2(pair, "SUB/README.txt");
    const struct {
        const char* what;
        CompareEntry entry;
        std::string name;
        std::string both;
    } cases[] = {
        {"case-only pair", pair, "sub/Readme.TXT", "sub/Readme.TXT / SUB/README.txt"},
        {"same spelling", Entry(0x83, "a.txt", 1, kMarch5, 1, kMarch5), "a.txt", "a.txt"},
        {"one side", Entry(0x101, "b.txt", 1, kMarch5, 0, 0), "b.txt", "b.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RowCell(c.entry, 1), c.name);
        EXPECT_EQ(RowCell(c.entry, 1, NameForm::kBothSpellings), c.both);
        EXPECT_EQ(RowCells(c.entry, NameForm::kBothSpellings)[1], c.both);
    }
}

TEST(CsvLines, Heading) {
    EXPECT_EQ(CsvHeadingLine(), "Kennzeichen;Dateiname;Größe 1;Datum 1;Größe 2;Datum 2\r\n");
}

TEST(CsvLines, Rows) {
    TimeZone zone("UTC");
    const std::string date = "05.03.09  14:07:02";
    const std::string longName = std::string(300, 'n') + ".txt";
    const struct {
        const char* label;
        CompareEntry entry;
        std::string line;
    } cases[] = {
        {"equal pair, six fields", Entry(0x83, "a.txt", 5, kMarch5, 5, kMarch5),
         "=;a.txt;5;" + date + ";5;" + date + "\r\n"},
        {"only in directory 1, four fields", Entry(0x101, "b.txt", 5, kMarch5, 0, 0),
         "1;b.txt;5;" + date + "\r\n"},
        {"only in directory 2, three separators in a row", Entry(0x202, "c.txt", 0, 0, 7, kMarch5),
         "2;c.txt;;;7;" + date + "\r\n"},
        {"only in directory 1 without time", Entry(0x101, "d", 5, -1, 0, 0), "1;d;5\r\n"},
        {"no flag", Entry(0x1, "e", 5, kMarch5, 0, 0), ";e;5;" + date + "\r\n"},
        {"semicolon quoted", Entry(0x83, "x;y.txt", 1, kMarch5, 1, kMarch5),
         "=;\"x;y.txt\";1;" + date + ";1;" + date + "\r\n"},
        {"quotes doubled", Entry(0x101, "say \"hi\".txt", 1, -1, 0, 0),
         "1;\"say \"\"hi\"\".txt\";1\r\n"},
        {"line breaks quoted", Entry(0x101, "a\r\nb", 1, -1, 0, 0), "1;\"a\r\nb\";1\r\n"},
        {"a lone quote mark inside", Entry(0x101, "it\"s", 1, -1, 0, 0), "1;\"it\"\"s\";1\r\n"},
        {"other odd characters as they are", Entry(0x101, "a,b 'c'\t.txt", 1, -1, 0, 0),
         "1;a,b 'c'\t.txt;1\r\n"},
        {"name written whole", Entry(0x101, longName, 1, kMarch5, 0, 0),
         "1;" + longName + ";1;" + date + "\r\n"},
        {"raw bytes", Entry(0x101, "\xff\xfe\nz", 1, -1, 0, 0), "1;\"\xff\xfe\nz\";1\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(CsvLine(RowCells(c.entry)), c.line) << c.label;
    EXPECT_EQ(CsvLine({"", "", "", "", "", ""}), "\r\n");
    EXPECT_EQ(CsvLine({"a", "", "", "", "", ""}), "a\r\n");  // every ";" at the end goes
    EXPECT_EQ(CsvLine({"a", "", "", "", "", ";"}), "a;;;;;\";\"\r\n");
}

// The fields of CSV text as a reader that follows RFC 4180 (with ";" between fields) sees them.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::string& field = records.back().back();
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            records.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            records.emplace_back(1);
            ++i;
        } else {
            field += c;
        }
    }
    records.pop_back();  // after the last line end
    return records;
}

// Whatever a name holds, a reader gets one record per row and the name back as it was.
TEST(CsvLines, ReadBackWholeByAReader) {
    TimeZone zone("UTC");
    const std::string names[] = {"a;b",    "\"",   "\"\"",      "x\"",      "cr\rin",
                                 "lf\nin", "\r\n", ";\";\r\n;", "plain.txt"};
    std::string text = CsvHeadingLine();
    for (const std::string& name : names) {
        text += CsvLine(RowCells(Entry(0x83, name, 1, kMarch5, 1, kMarch5)));
    }
    const auto records = ReadCsv(text);
    ASSERT_EQ(records.size(), std::size(names) + 1);
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(records[i + 1],
                  (std::vector<std::string>{"=", names[i], "1", "05.03.09  14:07:02", "1",
                                            "05.03.09  14:07:02"}));
    }
}

TEST(FlagCounts, InSummaryOrder) {
    std::vector<CompareEntry> records;
    for (uint32_t state : {0x83u, 0x83u, 0x83u, 0x43u, 0x43u, 0x202u, 0x3u, 0xC3u}) {
        records.push_back(Entry(state, "x", 0, 0, 0, 0));
    }
    std::vector<CompareEntry*> entries;
    for (CompareEntry& record : records) entries.push_back(&record);
    // A record with two flags counts under each; one without flag counts nowhere.
    EXPECT_EQ(CountFlags(entries), (std::array<int, 6>{4, 0, 0, 3, 0, 1}));
    EXPECT_EQ(CountFlags({}), (std::array<int, 6>{0, 0, 0, 0, 0, 0}));
}

// The unreadable pairs are counted among the "<>" and once more for the line under it, which is
// there only when there are any.
TEST(FlagCounts, UnreadableUnderUnequal) {
    std::vector<CompareEntry> records;
    for (uint32_t state : {0x1043u, 0x43u, 0x1043u, 0x83u}) {
        records.push_back(Entry(state, "x", 0, 0, 0, 0));
    }
    std::vector<CompareEntry*> entries;
    for (CompareEntry& record : records) entries.push_back(&record);
    EXPECT_EQ(CountFlags(entries), (std::array<int, 6>{1, 0, 0, 3, 0, 0}));
    EXPECT_EQ(CountUnreadable(entries), 2);
    EXPECT_EQ(UnreadableLine(2), "davon nicht lesbar: 2");
    EXPECT_EQ(UnreadableLine(0), "");
}

}  // namespace
}  // namespace dolvanik
