// The string table holds every text once: two texts given the same id (easy when new texts are
// added on separate branches) would leave one of them unreachable without a word.
#include "res/string_table.h"

#include <gtest/gtest.h>

#include <map>

namespace dolvanik {
namespace {

TEST(StringTable, EveryIdOnce) {
    std::map<int, int> seen;
    for (const int id : res::StringIds()) ++seen[id];
    for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << "id " << id;
}

TEST(StringTable, TextsOfLaterAdditionsAreTheirOwn) {
    // Texts added together, each reached through its own name.
    const int ids[] = {res::IDS_FILE_CHANGED,   res::IDS_NOT_REGULAR_FILE,
                       res::IDS_TARGET_IS_ROOT, res::IDS_LOG_WRITE_FAILED,
                       res::IDS_CANCELLED,      res::IDS_EXCLUDE_SETTING};
    std::map<std::string, int> texts;
    for (const int id : ids) {
        const std::string& text = res::LoadString(id);
        EXPECT_FALSE(text.empty()) << "id " << id;
        EXPECT_TRUE(texts.emplace(text, id).second) << "id " << id << " repeats id " << texts[text];
    }
}

}  // namespace
}  // namespace dolvanik
