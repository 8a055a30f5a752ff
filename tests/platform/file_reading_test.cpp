// Reading files for the content comparison: regular files in full, anything else as empty, so
// that neither a fifo without a writer nor an endless device can hold a run.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/compare_file.h"
#include "tests/support/fixture_tree.h"

namespace dolvanik::test {
namespace {

using platform::FileException;
using platform::HandleFile;
using platform::StreamFile;

TEST(StreamFile, ReadsInChunksUntilTheEnd) {
    TempDir temp;
    WriteFile(temp / "f", PatternContent(1000));
    StreamFile file(temp / "f");
    std::string buffer(600, '\0');
    EXPECT_EQ(file.Read(buffer.data(), 600), 600u);
    EXPECT_EQ(buffer, PatternContent(1000).substr(0, 600));
    EXPECT_EQ(file.Read(buffer.data(), 600), 400u);
    EXPECT_EQ(file.Read(buffer.data(), 600), 0u);
}

TEST(StreamFile, OpenFailureCarriesTheErrorNumber) {
    TempDir temp;
    try {
        StreamFile file(temp / "missing");
        FAIL() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(e.code, ENOENT);
    }
}

TEST(HandleFile, ReadsInChunksUntilTheEnd) {
    TempDir temp;
    WriteFile(temp / "f", PatternContent(1000));
    HandleFile file;
    ASSERT_EQ(file.Open(temp / "f"), 0);
    std::string buffer(600, '\0');
    size_t n = 0;
    EXPECT_EQ(file.Read(buffer.data(), 600, n), 0);
    EXPECT_EQ(n, 600u);
    EXPECT_EQ(file.Read(buffer.data(), 600, n), 0);
    EXPECT_EQ(n, 400u);
    EXPECT_EQ(file.Read(buffer.data(), 600, n), 0);
    EXPECT_EQ(n, 0u);
}

TEST(HandleFile, OpenFailureKeepsTheErrorNumber) {
    TempDir temp;
    HandleFile file;
    EXPECT_EQ(file.Open(temp / "missing"), ENOENT);
    EXPECT_FALSE(file.IsOpen());
}

// A file that grows after its open is read as it was opened, by both classes alike: the
// comparison of a pair never depends on which of them read it.
TEST(GrowingFile, ReadUpToItsSizeAtTheOpen) {
    TempDir temp;
    const std::string path = temp / "f";
    WriteFile(path, PatternContent(1000));
    StreamFile stream(path);
    HandleFile handle;
    ASSERT_EQ(handle.Open(path), 0);
    EXPECT_EQ(stream.SizeAtOpen(), 1000);
    EXPECT_EQ(handle.SizeAtOpen(), 1000);
    WriteFile(path, PatternContent(3000));
    std::string buffer(4096, '\0');
    EXPECT_EQ(stream.Read(buffer.data(), buffer.size()), 1000u);
    EXPECT_EQ(stream.Read(buffer.data(), buffer.size()), 0u);
    size_t n = 0;
    EXPECT_EQ(handle.Read(buffer.data(), buffer.size(), n), 0);
    EXPECT_EQ(n, 1000u);
    EXPECT_EQ(handle.Read(buffer.data(), buffer.size(), n), 0);
    EXPECT_EQ(n, 0u);
}

// A fifo without a writer and an endless device read as empty, at once.
TEST(SpecialFiles, ReadAsEmpty) {
    TempDir temp;
    MakeFifo(temp / "fifo");
    for (const std::string& path : {temp / "fifo", std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        char buffer[16];
        StreamFile stream(path);
        EXPECT_FALSE(stream.IsRegular());
        EXPECT_EQ(stream.Read(buffer, sizeof buffer), 0u);
        HandleFile handle;
        ASSERT_EQ(handle.Open(path), 0);
        EXPECT_FALSE(handle.IsRegular());
        size_t n = 99;
        EXPECT_EQ(handle.Read(buffer, sizeof buffer, n), 0);
        EXPECT_EQ(n, 0u);
    }
}

}  // namespace
}  // namespace dolvanik::test
