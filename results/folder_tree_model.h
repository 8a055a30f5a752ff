// The tree of folders as the window's tree control asks for it: an item is a number (a folder
// of the tree, or a file's position in it), and every cell is made when the control asks for
// it, so a million records cost the window no object each.
#pragma once

#include <wx/bmpbndl.h>
#include <wx/dataview.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "rows/folder_tree.h"

class wxImageList;

namespace dolvanik {

class FolderTreeModel : public wxDataViewModel {
  public:
    // The tree's columns: the list's six with the folders' counts after the name.
    enum Column : unsigned {
        kFlagColumn,
        kNameColumn,
        kCountsColumn,
        kSize1Column,
        kDate1Column,
        kSize2Column,
        kDate2Column,
        kTreeColumnCount
    };
    // The list's column (0 to 5) that a column of the tree shows for a file; -1 for the counts.
    static int ListColumn(unsigned column);

    // `flagPictures`: the list's pictures, by the image index of a record's state.
    explicit FolderTreeModel(const wxImageList& flagPictures);

    // The tree of `records` (not owned; they must outlive the tree or the next Rebuild); the
    // control hears that everything changed.
    void Rebuild(std::span<CompareEntry* const> records);
    const FolderTree& Tree() const { return tree_; }

    static wxDataViewItem FolderItem(uint32_t folder);
    static wxDataViewItem FileItem(uint32_t position);
    static bool IsFolder(const wxDataViewItem& item);
    // The folder of a folder's item (the root for the invisible top item).
    static uint32_t Folder(const wxDataViewItem& item);
    // The record of a file's item; nullptr for a folder.
    CompareEntry* Record(const wxDataViewItem& item) const;

    // The text of a cell as the control shows it (the picture aside).
    wxString CellText(const wxDataViewItem& item, unsigned column) const;

    unsigned GetColumnCount() const override { return kTreeColumnCount; }
    wxString GetColumnType(unsigned column) const override;
    void GetValue(wxVariant& value, const wxDataViewItem& item, unsigned column) const override;
    bool SetValue(const wxVariant&, const wxDataViewItem&, unsigned) override { return false; }
    // Folders that hold files that differ are drawn in bold.
    bool GetAttr(const wxDataViewItem& item, unsigned column,
                 wxDataViewItemAttr& attr) const override;
    wxDataViewItem GetParent(const wxDataViewItem& item) const override;
    bool IsContainer(const wxDataViewItem& item) const override;
    bool HasContainerColumns(const wxDataViewItem&) const override { return true; }
    unsigned GetChildren(const wxDataViewItem& item, wxDataViewItemArray& children) const override;
    // A click on a heading sorts the rows of each folder: its subfolders first, then its files
    // as the list sorts them by that column; rows that rank equal keep the order of their names.
    int Compare(const wxDataViewItem& a, const wxDataViewItem& b, unsigned column,
                bool ascending) const override;

  private:
    FolderTree tree_;
    std::vector<wxBitmapBundle> flagPictures_;
    wxBitmapBundle folderPicture_;
    wxBitmapBundle filePicture_;
};

}  // namespace dolvanik
