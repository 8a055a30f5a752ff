// Fails the test program when any scan's reader gave up its walk because the scan asked for a
// directory it had not chosen: the scan then still comes out right, listing directly, so only
// this count shows that the walk and its reader disagreed about which directories to enter.
#include <gtest/gtest.h>

#include "platform/tree_reader.h"

namespace dolvanik::test {
namespace {

class ReaderFallbackCheck : public ::testing::Environment {
  public:
    void TearDown() override {
        EXPECT_EQ(platform::TreeReader::Fallbacks(), 0u)
            << "a scan asked its reader for a directory out of the reader's walk";
    }
};

const ::testing::Environment* const kCheck =
    ::testing::AddGlobalTestEnvironment(new ReaderFallbackCheck);

}  // namespace
}  // namespace dolvanik::test
