// The pairing key of a name, directory texts and the existence test.
#include <gtest/gtest.h>

#include "platform/file_exists.h"
#include "platform/path.h"
#include "platform/upper_case.h"
#include "tests/support/fixture_tree.h"

namespace dolvanik::test {
namespace {

TEST(UpperCase, PerCodePointAndRawBytesKept) {
    const struct {
        const char* text;
        const char* upper;
    } cases[] = {
        {"abc/Def.txt", "ABC/DEF.TXT"},
        {"\xc3\xa4pfel", "\xc3\x84PFEL"},  // äpfel
        {"stra\xc3\x9f"
         "e",
         "STRA\xc3\x9f"
         "E"},                                     // ß has no single upper letter
        {"\xce\xb1\xce\xb2", "\xce\x91\xce\x92"},  // Greek alpha beta
        {"\xff\xfe"
         "ab",
         "\xff\xfe"
         "AB"},                              // not UTF-8: the bytes stay
        {"a\xc3(b", "A\xc3(B"},              // a cut sequence stays
        {"\xed\xa0\x80x", "\xed\xa0\x80X"},  // an encoded surrogate stays
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::UpperCase(c.text), c.upper) << c.text;
}

TEST(Paths, TrailingSeparator) {
    EXPECT_EQ(platform::WithTrailingSeparator(""), "/");
    EXPECT_EQ(platform::WithTrailingSeparator("/tmp"), "/tmp/");
    EXPECT_EQ(platform::WithTrailingSeparator("/tmp/"), "/tmp/");
    EXPECT_EQ(platform::WithTrailingSeparator("rel dir"), "rel dir/");
}

TEST(Paths, Exists) {
    TempDir temp;
    WriteFile(temp / "file", "x");
    MakeDirs(temp / "dir");
    MakeSymlink("nowhere", temp / "dangling");
    EXPECT_TRUE(platform::PathExists(temp / "file"));
    EXPECT_TRUE(platform::PathExists(temp / "dir"));
    EXPECT_TRUE(platform::PathExists(temp / "dir/"));
    EXPECT_FALSE(platform::PathExists(temp / "file/"));
    EXPECT_FALSE(platform::PathExists(temp / "missing"));
    EXPECT_FALSE(platform::PathExists(temp / "dangling"));
}

}  // namespace
}  // namespace dolvanik::test
