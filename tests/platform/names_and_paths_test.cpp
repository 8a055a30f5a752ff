// The pairing key of a name, directory texts and the existence test.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/beneath.h"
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

// Opening beneath a tree: the system's own way (openat2), and the stricter walk taken where the
// system has none, which refuses every link and every "..".
TEST(Paths, OpenedBeneathATreeOnly) {
    TempDir dir;
    const std::string root = dir / "tree/";
    WriteFile(root + "in.txt", "x");
    WriteFile(root + "sub/deep.txt", "y");
    WriteFile(dir / "outside.txt", "z");
    MakeSymlink("in.txt", root + "link-in");
    MakeSymlink("../outside.txt", root + "link-out");
    MakeSymlink("sub", root + "dirlink");
    platform::UniqueFd rootFd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(rootFd.IsOpen());
    struct Case {
        std::string name;
        int system;      // OpenBeneath, following links
        int components;  // the component walk
    };
    const Case cases[] = {
        {"", 0, 0},
        {"in.txt", 0, 0},
        {"sub/deep.txt", 0, 0},
        {"sub//deep.txt", 0, 0},
        {"sub/../in.txt", 0, EXDEV},
        {"../outside.txt", EXDEV, EXDEV},
        {"/etc/passwd", EXDEV, EXDEV},
        {"link-in", 0, ELOOP},
        {"link-out", EXDEV, ELOOP},
        {"dirlink/deep.txt", 0, ELOOP},
        {"missing", ENOENT, ENOENT},
        {std::string("in.txt\0x", 8), EINVAL, EINVAL},
    };
    for (const Case& c : cases) {
        platform::UniqueFd fd;
        EXPECT_EQ(platform::OpenBeneath(rootFd.Get(), c.name, O_PATH, true, fd), c.system)
            << c.name;
        platform::UniqueFd walked;
        EXPECT_EQ(platform::OpenBeneathByComponents(rootFd.Get(), c.name, O_PATH, walked),
                  c.components)
            << c.name;
    }
}

}  // namespace
}  // namespace dolvanik::test
