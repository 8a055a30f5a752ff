/*
 * Serves the tree of folders to the tree control as plain numbers rather than objects. FolderItem
 * and FileItem encode a folder index or a file position, and IsFolder, Folder and Record decode
 * them. Rebuild fills the FolderTree from the records and tells the control to reload. The control
 * then walks the tree through GetChildren and GetParent, and fetches each cell through GetValue,
 * which builds on CellText. File cells take their texts from the list's own row cells through
 * ListColumn, so a file reads in the tree as its row reads in the list.
 */
#include "results/folder_tree_model.h"

#include <wx/artprov.h>
#include <wx/imaglist.h>

#include "engine/flag_table.h"
#include "res/format_text.h"
#include "res/string_table.h"
#include "rows/row_order.h"
#include "rows/row_text.h"
#include "ui/display_text.h"

namespace dolvanik {
namespace {

// An item is a number with its kind in the lowest bit: a folder (bit set; the root is the
// invisible top item, the null item) or a file's position plus one (bit clear), so that no
// item is null.
constexpr uintptr_t kFolderBit = 1;

}  // namespace

// The counts column sits after the name, so each tree column from kSize1Column on is one past its
// list column. For example, kSize1Column (3) gives 2 and kDate2Column (6) gives 5, and anything
// from kTreeColumnCount up gives -1.
int FolderTreeModel::ListColumn(unsigned column) {
    switch (column) {
        case kFlagColumn:
            return 0;
        case kNameColumn:
            return 1;
        case kCountsColumn:
            return -1;
        default:
            return column < kTreeColumnCount ? static_cast<int>(column) - 1 : -1;
    }
}

// Each picture of the list is kept at its own index, so a record's image index picks the same
// picture here. The folder and file pictures take the list's picture size, and the tree stays
// empty until Rebuild.
FolderTreeModel::FolderTreeModel(const wxImageList& flagPictures) {
    for (int i = 0; i < flagPictures.GetImageCount(); ++i) {
        flagPictures_.emplace_back(flagPictures.GetBitmap(i));
    }
    const wxSize size = flagPictures.GetSize();
    folderPicture_ = wxArtProvider::GetBitmapBundle(wxART_FOLDER, wxART_LIST, size);
    filePicture_ = wxArtProvider::GetBitmapBundle(wxART_NORMAL_FILE, wxART_LIST, size);
    tree_.Clear();
}

void FolderTreeModel::Rebuild(std::span<CompareEntry* const> records) {
    tree_.Build(records);
    // Cleared makes the control drop every item it held, since the numbers of the old tree may now
    // name other folders or files.
    Cleared();
}

wxDataViewItem FolderTreeModel::FolderItem(uint32_t folder) {
    if (folder == FolderTree::kRoot) return wxDataViewItem();
    // Folder 3 becomes 3<<1|1 = 7; the root becomes the null item, which the control takes as its
    // invisible top.
    return wxDataViewItem(reinterpret_cast<void*>(uintptr_t{folder} << 1 | kFolderBit));
}

wxDataViewItem FolderTreeModel::FileItem(uint32_t position) {
    // Position 0 becomes (0+1)<<1 = 2, so even the first file is never the null item, and its
    // lowest bit stays clear.
    return wxDataViewItem(reinterpret_cast<void*>((uintptr_t{position} + 1) << 1));
}

bool FolderTreeModel::IsFolder(const wxDataViewItem& item) {
    return !item.IsOk() || (reinterpret_cast<uintptr_t>(item.GetID()) & kFolderBit) != 0;
}

uint32_t FolderTreeModel::Folder(const wxDataViewItem& item) {
    if (!item.IsOk() || !IsFolder(item)) return FolderTree::kRoot;
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(item.GetID()) >> 1);
}

CompareEntry* FolderTreeModel::Record(const wxDataViewItem& item) const {
    if (IsFolder(item)) return nullptr;
    // Undoes FileItem: item 2 >> 1 is 1, less one is position 0. A position beyond the tree's
    // files gives nullptr rather than a record.
    const uintptr_t position = (reinterpret_cast<uintptr_t>(item.GetID()) >> 1) - 1;
    return position < tree_.FileCount() ? tree_.File(static_cast<uint32_t>(position)) : nullptr;
}

wxString FolderTreeModel::GetColumnType(unsigned column) const {
    return column == kFlagColumn || column == kNameColumn ? "wxDataViewIconText" : "string";
}

wxString FolderTreeModel::CellText(const wxDataViewItem& item, unsigned column) const {
    if (IsFolder(item)) {
        const uint32_t folder = Folder(item);
        if (column == kNameColumn) return ShownText(tree_.Name(folder));
        // A folder shows only its name and its counts; its other cells are empty.
        if (column != kCountsColumn) return wxString();
        return wxString::FromUTF8(
            res::Format<res::IDS_TREE_COUNTS>(tree_.Differing(folder), tree_.Total(folder)));
    }
    const CompareEntry* entry = Record(item);
    const int listColumn = ListColumn(column);
    if (entry == nullptr || listColumn < 0) return wxString();
    if (listColumn == 1) {
        // The file's own name: the folders above it are the rows above it.
        const std::string_view name = entry->name;
        // A name without '/' is shown whole, while "a/b/c.txt" shows "c.txt".
        const size_t slash = name.rfind('/');
        return ShownText(slash == std::string_view::npos ? name : name.substr(slash + 1));
    }
    return ShownText(RowCell(*entry, listColumn));
}

void FolderTreeModel::GetValue(wxVariant& value, const wxDataViewItem& item,
                               unsigned column) const {
    const wxString text = CellText(item, column);
    if (column == kNameColumn) {
        value << wxDataViewIconText(text, IsFolder(item) ? folderPicture_ : filePicture_);
    } else if (column == kFlagColumn) {
        const CompareEntry* entry = Record(item);
        // Folders have no record, so their flag cell gets an empty picture, as does an image index
        // outside the copied pictures.
        const int picture = entry == nullptr ? -1 : RowImageIndex(entry->state);
        value << wxDataViewIconText(text,
                                    picture >= 0 && picture < static_cast<int>(flagPictures_.size())
                                        ? flagPictures_[static_cast<size_t>(picture)]
                                        : wxBitmapBundle());
    } else {
        value = text;
    }
}

bool FolderTreeModel::GetAttr(const wxDataViewItem& item, unsigned column,
                              wxDataViewItemAttr& attr) const {
    // Files are never bold, and a folder with no differing file keeps the default look.
    if (!IsFolder(item) || (column != kNameColumn && column != kCountsColumn)) return false;
    if (tree_.Differing(Folder(item)) == 0) return false;
    attr.SetBold(true);
    return true;
}

wxDataViewItem FolderTreeModel::GetParent(const wxDataViewItem& item) const {
    if (!item.IsOk()) return wxDataViewItem();
    // A folder just under the root gets the null item as its parent, because FolderItem maps kRoot
    // to it.
    if (IsFolder(item)) return FolderItem(tree_.Parent(Folder(item)));
    const uintptr_t position = (reinterpret_cast<uintptr_t>(item.GetID()) >> 1) - 1;
    return FolderItem(tree_.FolderOfFile(static_cast<uint32_t>(position)));
}

bool FolderTreeModel::IsContainer(const wxDataViewItem& item) const {
    return IsFolder(item);
}

unsigned FolderTreeModel::GetChildren(const wxDataViewItem& item,
                                      wxDataViewItemArray& children) const {
    if (!IsFolder(item)) return 0;
    const uint32_t folder = Folder(item);
    const uint32_t folders = tree_.ChildCount(folder);
    const uint32_t files = tree_.FileCountIn(folder);
    // Appends to what `children` already holds. A folder's subfolders, and likewise its files, are
    // contiguous ranges of numbers in the tree.
    children.reserve(children.size() + folders + files);
    // Subfolders first, then the files, each in the order of their names.
    for (uint32_t child = tree_.FirstChild(folder); child < tree_.FirstChild(folder) + folders;
         ++child) {
        children.push_back(FolderItem(child));
    }
    for (uint32_t at = tree_.FirstFile(folder); at < tree_.FirstFile(folder) + files; ++at) {
        children.push_back(FileItem(at));
    }
    return folders + files;
}

int FolderTreeModel::Compare(const wxDataViewItem& a, const wxDataViewItem& b, unsigned column,
                             bool ascending) const {
    const bool folderA = IsFolder(a);
    // Returned before the direction is applied, so subfolders stay above files whether the sort is
    // ascending or descending.
    if (folderA != IsFolder(b)) return folderA ? -1 : 1;
    // The items' numbers follow the names within a folder.
    const auto number = [](const wxDataViewItem& item) {
        return reinterpret_cast<uintptr_t>(item.GetID());
    };
    int result = 0;
    if (folderA && column == kCountsColumn) {
        const uint32_t x = Folder(a);
        const uint32_t y = Folder(b);
        result =
            tree_.Differing(x) != tree_.Differing(y)
                ? (tree_.Differing(x) < tree_.Differing(y) ? -1 : 1)
                : (tree_.Total(x) != tree_.Total(y) ? (tree_.Total(x) < tree_.Total(y) ? -1 : 1)
                                                    : 0);
    } else if (!folderA && ListColumn(column) >= 0 && ListColumn(column) != 1) {
        // Files compare as the list's rows do by the mapped column, with default directions. The
        // name column, and folders under any column but the counts, fall through to the numbers.
        result = CompareRows(*Record(a), *Record(b), ListColumn(column), SortDirections{});
    }
    // Ties break on the item numbers, which follow the names, so no two items rank equal; only
    // then does a descending sort flip the sign.
    if (result == 0 && number(a) != number(b)) result = number(a) < number(b) ? -1 : 1;
    return ascending ? result : -result;
}

}  // namespace dolvanik
