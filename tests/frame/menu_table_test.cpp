// The menu table read without a display: every item can be reached by its mnemonic.
#include "ui/menu_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "ui/command_ids.h"

namespace dolvanik::test {
namespace {

// The letter after the single "&" of `text` (folded to lower case), or 0 without one; "&&"
// stands for an ampersand.
char Mnemonic(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

TEST(MenuTableTest, EveryItemAndMenuHasAMnemonicOfItsOwn) {
    std::set<char> titles;
    std::vector<ids::MenuEntry> menus(ids::MainMenus().begin(), ids::MainMenus().end());
    // The rows' context menu has no title of its own: the one given here only names it.
    menus.push_back({"&Kontextmenü", ids::RowMenu()});
    for (const ids::MenuEntry& menu : menus) {
        SCOPED_TRACE(menu.title);
        const char title = Mnemonic(menu.title);
        EXPECT_NE(title, 0);
        EXPECT_TRUE(titles.insert(title).second) << "mnemonic used twice in the menu bar";
        std::set<char> letters;
        for (const ids::MenuItemEntry& item : menu.items) {
            if (item.kind == ids::MenuItemKind::kSeparator) continue;
            SCOPED_TRACE(item.text);
            const char letter = Mnemonic(item.text);
            EXPECT_NE(letter, 0) << "no mnemonic";
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(letter)) || letter == '?');
            EXPECT_TRUE(letters.insert(letter).second) << "mnemonic used twice in one menu";
            EXPECT_GE(ids::WxId(item.resourceId), 0) << "no command";
        }
    }
}

TEST(MenuTableTest, TheMnemonicIsFoundAsTheUserSeesIt) {
    EXPECT_EQ(Mnemonic("&Datei"), 'd');
    EXPECT_EQ(Mnemonic("Drucker&einrichtung..."), 'e');
    EXPECT_EQ(Mnemonic("A && B"), 0);
    EXPECT_EQ(Mnemonic("A && &B"), 'b');
    EXPECT_EQ(Mnemonic("Ende&"), 0);
}

}  // namespace
}  // namespace dolvanik::test
