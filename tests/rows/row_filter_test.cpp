// The filter of the result list: which names a typed text or pattern matches, and which records
// the flag switches and the name together let through.
#include "rows/row_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace dolvanik {
namespace {

struct NameCase {
    const char* pattern;
    const char* name;
    bool matches;
};

TEST(NamePattern, MatchesNamesAsTheUserExpects) {
    const NameCase cases[] = {
        // A plain text: anywhere in the relative name, the folders included, any letter case.
        {"", "a.txt", true},
        {"bericht", "Archiv/Bericht 2009.pdf", true},
        {"ARCHIV/B", "archiv/bericht.pdf", true},
        {"txt", "a.TXT", true},
        {"b.txt", "a.txt", false},
        {"a.txt ", "a.txt", false},  // a blank is part of the text
        // Letters beyond ASCII fold too, the name's bytes are UTF-8.
        {"ÄRGER", "docs/ärger.txt", true},
        {"straße", "STRASSE", false},  // simple folding: one letter stays one letter
        {"ΣΟΦΙΑ", "σοφια.txt", true},
        {"σοφιας", "ΣΟΦΙΑΣ", true},  // final sigma
        {"é", "e\xcc\x81", false},   // a composed letter does not match its decomposed spelling
        // A pattern: the whole relative name; "*" crosses "/".
        {"*.txt", "sub/deep/a.TXT", true},
        {"*.txt", "a.txt.bak", false},
        {"*.TXT", "a.txt", true},
        {"a*", "sub/a.txt", false},
        {"sub/*", "sub/deep/a.txt", true},
        {"sub/*", "subway/a.txt", false},
        {"*/deep/*", "sub/deep/a.txt", true},
        {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},
        {"?.txt", "ä.txt", true},  // "?" is one character, not one byte
        {"?.txt", ".txt", false},
        {"*a*b*c*", "xaxbxcx", true},
        {"*a*b*c", "xaxbxcx", false},
        {"*aab", "aaaab", true},  // the "*" gives back what the literal needs
        {"*", "", true},
        {"**", "any/thing", true},
        {"[abc].txt", "B.txt", true},
        {"[A-C].txt", "b.txt", true},
        {"[a-c].txt", "B.txt", true},
        {"[!a-c].txt", "d.txt", true},
        {"[^a-c].txt", "A.txt", false},
        {"[äö]*", "Öl.txt", true},
        {"[]x].txt", "].txt", true},  // a "]" first is one of the characters
        {"[!]].txt", "].txt", false},
        // Names with the pattern's characters in them.
        {"a[1]", "a[1].txt", false},  // "[1]" is a pattern of one character: a1 as a whole
        {"a[1]*", "a1.txt", true},
        {"a\\[1\\]", "a[1].txt", true},  // taken as they are: a plain text again
        {"a\\[1\\]", "a1.txt", false},
        {"*\\[1\\]*", "x/a[1].txt", true},
        {"a[1", "x/a[1].txt", true},  // a "[" without "]" is a "[" of its own
        {"\\*", "what*.txt", true},
        {"\\*", "what.txt", false},
        {"\\?", "why?.txt", true},
        {"*\\**", "a*b", true},
        {"*\\**", "ab", false},
        {"back\\\\slash", "back\\slash", true},
        {"trailing\\", "trailing\\", true},
        // A name that is not UTF-8: its bytes stay, a stray byte counts as one character.
        {"caf", "caf\xe9.txt", true},
        {"caf?.txt", "caf\xe9.txt", true},
        {"caf[é].txt", "caf\xe9.txt", false},
        {"CAF", "caf\xe9.txt", true},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(std::string("pattern '") + c.pattern + "', name '" + c.name + "'");
        EXPECT_EQ(NamePattern(c.pattern).Matches(c.name), c.matches);
    }
}

TEST(NamePattern, TellsAPatternFromAPlainText) {
    EXPECT_FALSE(NamePattern("bericht").IsGlob());
    EXPECT_FALSE(NamePattern("a\\*").IsGlob());
    EXPECT_FALSE(NamePattern("a[1").IsGlob());
    EXPECT_TRUE(NamePattern("*.txt").IsGlob());
    EXPECT_TRUE(NamePattern("a?").IsGlob());
    EXPECT_TRUE(NamePattern("[ab]").IsGlob());
    EXPECT_TRUE(NamePattern("").Empty());
}

CompareEntry Record(const char* name, uint32_t state) {
    CompareEntry entry;
    entry.name = name;
    entry.state = state;
    return entry;
}

TEST(RowFilter, ShowsARecordWhenItsFlagIsOnAndItsNameMatches) {
    const uint32_t both = kInDir1 | kInDir2;
    const CompareEntry equal = Record("same.txt", both | kFlagEqual);
    const CompareEntry unequal = Record("diff.txt", both | kFlagUnequal);
    const CompareEntry unreadable = Record("locked.txt", both | kFlagUnequal | kContentUnreadable);
    const CompareEntry only1 = Record("only1.dat", kInDir1 | kFlagOnlyDir1);
    const CompareEntry noFlag = Record("half.txt", kInDir1);  // a record the run had not settled

    RowFilter filter;
    EXPECT_TRUE(filter.ShowsEverything());
    for (const CompareEntry* e : {&equal, &unequal, &unreadable, &only1, &noFlag}) {
        EXPECT_TRUE(filter.Shows(*e)) << e->name;
    }

    filter.SetFlagShown(kFlagEqual, false);
    EXPECT_FALSE(filter.ShowsEverything());
    EXPECT_FALSE(filter.FlagShown(kFlagEqual));
    EXPECT_FALSE(filter.Shows(equal));
    EXPECT_TRUE(filter.Shows(unequal));
    EXPECT_TRUE(filter.Shows(noFlag));  // no switch hides a record without flag

    filter.SetFlagShown(kFlagUnequal, false);
    EXPECT_FALSE(filter.Shows(unreadable));  // an unreadable pair is a "<>"
    filter.SetFlagShown(kFlagUnequal, true);
    filter.SetFlagShown(kFlagEqual, true);
    EXPECT_TRUE(filter.ShowsEverything());

    filter.SetName("*.txt");
    EXPECT_FALSE(filter.ShowsEverything());
    EXPECT_TRUE(filter.Shows(equal));
    EXPECT_FALSE(filter.Shows(only1));
    filter.SetFlagShown(kFlagEqual, false);
    EXPECT_FALSE(filter.Shows(equal));
    EXPECT_TRUE(filter.Shows(unequal));
    filter.SetName("");
    EXPECT_TRUE(filter.Shows(only1));
    EXPECT_EQ(filter.ShownFlags(), kSixFlags & ~kFlagEqual);
}

}  // namespace
}  // namespace dolvanik
