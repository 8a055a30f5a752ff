// "Ansicht" > "Ordnerbaum": the result as a tree of folders in place of the list, each folder
// with the count of its files that differ, opened by "Nur Ordner mit Unterschieden aufklappen"
// and by the keyboard.
#include <wx/dataview.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <chrono>
#include <thread>

#include "app/dolvanik_doc.h"
#include "frame/main_frame.h"
#include "result_test_support.h"
#include "results/dolvanik_view.h"
#include "results/folder_tree_model.h"
#include "ui/command_ids.h"

namespace dolvanik::test {
namespace {

// Files of every kind in folders three deep: docs and src hold files that differ, assets and
// src/core do not.
struct FolderTrees {
    TempTree one, two;
    FolderTrees() {
        for (TempTree* side : {&one, &two}) {
            side->File("docs/readme.txt", "same", kTime);
            side->File("src/core/main.cpp", "same", kTime);
            side->File("src/util/same.h", "same", kTime);
            side->File("assets/logo.png", "same", kTime);
        }
        one.File("docs/api/index.html", "1", kTime);
        two.File("docs/api/index.html", "22", kTime);
        one.File("src/util/only1.h", "u", kTime);
        two.File("src/util/only2.h", "v", kTime);
        one.File("top.txt", "t", kTime);
        two.File("top.txt", "tt", kTime);
    }
};

class FolderTreeTest : public ResultTest {
  protected:
    wxDataViewCtrl& Tree() { return *View().GetTreeCtrl(); }
    FolderTreeModel& Model() { return *View().TreeModel(); }
    bool MenuChecked(int id) {
        UpdateUi();
        return Frame().GetMenuBar()->IsChecked(id);
    }
    // The item of a folder or file by its path, "" for the top; a missing one fails the test
    // when it is `expected`.
    wxDataViewItem Item(const std::string& path, bool expected = true) {
        wxDataViewItem item;
        size_t start = 0;
        while (start < path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            wxDataViewItemArray children;
            Model().GetChildren(item, children);
            const std::string name = path.substr(start, end - start);
            bool found = false;
            for (const wxDataViewItem& child : children) {
                if (Text(child, FolderTreeModel::kNameColumn) == name) {
                    item = child;
                    found = true;
                    break;
                }
            }
            EXPECT_TRUE(found || !expected) << "no row " << path;
            if (!found) return wxDataViewItem();
            start = end + 1;
        }
        return item;
    }
    std::string Text(const wxDataViewItem& item, unsigned column) {
        return std::string(Model().CellText(item, column).utf8_str());
    }
    // The rows under `path` as the tree lists them: name, and for a folder its counts.
    std::vector<std::string> Rows(const std::string& path) {
        wxDataViewItemArray children;
        Model().GetChildren(path.empty() ? wxDataViewItem() : Item(path), children);
        std::vector<std::string> rows;
        for (const wxDataViewItem& child : children) {
            std::string row = Text(child, FolderTreeModel::kNameColumn);
            if (FolderTreeModel::IsFolder(child)) {
                row += "/ " + Text(child, FolderTreeModel::kCountsColumn);
            } else {
                row += " " + Text(child, FolderTreeModel::kFlagColumn);
            }
            rows.push_back(row);
        }
        return rows;
    }
    // The folders that the tree shows open (of those it has).
    std::set<std::string> OpenFolders() {
        std::set<std::string> open;
        for (const std::string path :
             {"assets", "docs", "docs/api", "src", "src/core", "src/util"}) {
            const wxDataViewItem item = Item(path, false);
            if (item.IsOk() && Tree().IsExpanded(item)) open.insert(path);
        }
        return open;
    }
    void Settle() {
        for (int i = 0; i < 10; ++i) {
            wxTheApp->Yield(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
};

TEST_F(FolderTreeTest, SwitchingToTheTreeAndBackKeepsTheListAndTheSetting) {
    FolderTrees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    ClickHeader(1);
    const std::vector<std::string> listed = Names();
    EXPECT_FALSE(MenuChecked(ids::kViewFolderTree));
    EXPECT_FALSE(MenuEnabled(ids::kExpandDifferences));

    Command(ids::kViewFolderTree);
    EXPECT_TRUE(MenuChecked(ids::kViewFolderTree));
    EXPECT_TRUE(MenuEnabled(ids::kExpandDifferences));
    ASSERT_NE(View().GetTreeCtrl(), nullptr);
    EXPECT_TRUE(Tree().IsShown());
    EXPECT_FALSE(View().GetListCtrl()->IsShown());
    EXPECT_NE(ReadProfile().find("Ordnerbaum=1"), std::string::npos);
    // Folders first, each with the files below it that differ and all of them; then the files,
    // with the list's flag and cells.
    EXPECT_EQ(Rows(""), (std::vector<std::string>{"assets/ 0 von 1", "docs/ 1 von 2",
                                                  "src/ 2 von 4", "top.txt <>"}));
    EXPECT_EQ(Rows("docs"), (std::vector<std::string>{"api/ 1 von 1", "readme.txt ="}));
    EXPECT_EQ(Rows("src/util"), (std::vector<std::string>{"only1.h 1", "only2.h 2", "same.h ="}));
    const wxDataViewItem only1 = Item("src/util/only1.h");
    EXPECT_EQ(Text(only1, FolderTreeModel::kSize1Column), "1");
    EXPECT_EQ(Text(only1, FolderTreeModel::kSize2Column), "");
    EXPECT_EQ(Text(Item("src/util/only2.h"), FolderTreeModel::kSize2Column), "1");
    EXPECT_EQ(Text(only1, FolderTreeModel::kCountsColumn), "");

    // The commands on the rows keep working on the list's rows while the tree is shown.
    TempTree out;
    ASSERT_TRUE(Frame().WriteCsv(wxString::FromUTF8(out.Root() + "/list.csv")));
    EXPECT_EQ(Lines(ReadFile(out.Root() + "/list.csv")).size(), 1u + listed.size());

    Command(ids::kViewFolderTree);
    EXPECT_FALSE(MenuChecked(ids::kViewFolderTree));
    EXPECT_FALSE(Tree().IsShown());
    EXPECT_TRUE(View().GetListCtrl()->IsShown());
    EXPECT_EQ(Names(), listed);
    EXPECT_NE(ReadProfile().find("Ordnerbaum=0"), std::string::npos);
}

TEST_F(FolderTreeTest, TheSettingShowsTheTreeOfTheNextRunAndHidingFollowsIt) {
    WriteProfile("[Parameter]\nBeep=0\nOrdnerbaum=1\n");
    FolderTrees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    EXPECT_TRUE(View().InTreeMode());
    EXPECT_TRUE(MenuChecked(ids::kViewFolderTree));
    EXPECT_EQ(Rows("src"), (std::vector<std::string>{"core/ 0 von 1", "util/ 2 von 3"}));

    // Hiding the "=" rows leaves out what holds none that differ; an open folder stays open.
    Tree().Expand(Item("src"));
    Command(ids::kViewDifferencesOnly);
    EXPECT_EQ(Rows(""), (std::vector<std::string>{"docs/ 1 von 1", "src/ 2 von 2", "top.txt <>"}));
    EXPECT_EQ(OpenFolders(), std::set<std::string>{"src"});

    // A new run fills the tree again.
    trees.two.File("assets/new.png", "n", kTime);
    RunCompare(trees.one.Root(), trees.two.Root());
    EXPECT_EQ(Rows("assets"), std::vector<std::string>{"new.png 2"});
}

TEST_F(FolderTreeTest, ExpandingTheDifferencesOpensExactlyTheFoldersThatHoldThem) {
    FolderTrees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    Command(ids::kViewFolderTree);
    Tree().Expand(Item("assets"));
    Tree().Expand(Item("src"));
    Tree().Expand(Item("src/core"));
    EXPECT_EQ(OpenFolders(), (std::set<std::string>{"assets", "src", "src/core"}));

    Command(ids::kExpandDifferences);
    EXPECT_EQ(OpenFolders(), (std::set<std::string>{"docs", "docs/api", "src", "src/util"}));
    // Again: nothing changes.
    Command(ids::kExpandDifferences);
    EXPECT_EQ(OpenFolders(), (std::set<std::string>{"docs", "docs/api", "src", "src/util"}));
}

// The keys reach the tree as the X server delivers them, through GTK.
TEST_F(FolderTreeTest, KeysOpenAndCloseFoldersAndMoveBetweenThem) {
    FolderTrees trees;
    StartAndCompare(trees.one.Root(), trees.two.Root());
    Command(ids::kViewFolderTree);
    Frame().Raise();
    Tree().SetFocus();
    const wxDataViewItem docs = Item("docs");
    wxUIActionSimulator keys;
    // A click on the folder's row makes it GTK's current row. Without a window manager the
    // keyboard goes to the window under the pointer, which stays there.
    const wxRect row = Tree().GetItemRect(docs, Tree().GetColumn(FolderTreeModel::kCountsColumn));
    keys.MouseMove(
        Tree().ClientToScreen(row.GetPosition() + wxPoint(row.width / 2, row.height / 2)));
    keys.MouseClick();
    Settle();
    ASSERT_EQ(wxWindow::FindFocus(), &Tree());
    ASSERT_EQ(Tree().GetCurrentItem(), docs);

    const auto press = [&](int key, int modifiers = wxMOD_NONE) {
        keys.Char(key, modifiers);
        Settle();
    };
    press(WXK_RIGHT);
    EXPECT_TRUE(Tree().IsExpanded(docs));
    press(WXK_RIGHT);  // into the open folder: its first row
    EXPECT_EQ(Tree().GetCurrentItem(), Item("docs/api"));
    press(WXK_LEFT);  // a closed folder: up to the folder that holds it
    EXPECT_EQ(Tree().GetCurrentItem(), docs);
    press(WXK_LEFT);
    EXPECT_FALSE(Tree().IsExpanded(docs));
    press('=', wxMOD_SHIFT);  // "+" on this keyboard
    EXPECT_TRUE(Tree().IsExpanded(docs));
    press('-');
    EXPECT_FALSE(Tree().IsExpanded(docs));
    press(WXK_NUMPAD_ADD);
    EXPECT_TRUE(Tree().IsExpanded(docs));
    press(WXK_NUMPAD_SUBTRACT);
    EXPECT_FALSE(Tree().IsExpanded(docs));
    EXPECT_EQ(Tree().GetCurrentItem(), docs);

    // From a row that the tree's own keys reached, Left goes up, and the keys go on from there.
    press(WXK_RIGHT);
    press(WXK_DOWN);
    press(WXK_DOWN);
    EXPECT_EQ(Tree().GetCurrentItem(), Item("docs/readme.txt"));
    press(WXK_LEFT);
    EXPECT_EQ(Tree().GetCurrentItem(), docs);
    press(WXK_DOWN);
    EXPECT_EQ(Tree().GetCurrentItem(), Item("docs/api"));
}

}  // namespace
}  // namespace dolvanik::test
