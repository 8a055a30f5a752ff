#include "ui/menu_table.h"

#include <wx/accel.h>
#include <wx/defs.h>

#include <array>

#include "ui/command_ids.h"

namespace dolvanik::ids {
namespace {

constexpr MenuItemEntry Item(int resourceId, const char* text) {
    return {resourceId, text, MenuItemKind::kNormal};
}
constexpr MenuItemEntry Check(int resourceId, const char* text) {
    return {resourceId, text, MenuItemKind::kCheck};
}
constexpr MenuItemEntry kSeparator{0, nullptr, MenuItemKind::kSeparator};

// Each item has a mnemonic of its own within its menu; the shortcut follows the tab.
constexpr std::array kFile = {
    Item(kResCompare, "Dateien einlesen und ver&gleichen\tF5"),
    Item(kResParameter, "&Parameter ...\tCtrl+,"),
    Item(kSwapDirectories, "&Verzeichnisse tauschen"),
    kSeparator,
    Item(kResSaveCsv, "&Speichern ...\tCtrl+S"),
    kSeparator,
    Item(kResPrint, "&Drucken...\tCtrl+P"),
    Item(kResPreview, "Sei&tenansicht"),
    Item(kResPrintSetup, "Drucker&einrichtung..."),
    kSeparator,
    Item(kResExit, "&Beenden\tAlt+F4"),
};

constexpr std::array kEdit = {
    Item(kResMarkRecords, "Datensätze &markieren ..."),
    Item(kResCopyMarked, "Markierten Datensätze &kopieren ..."),
    Item(kResClipboard, "&Zwischenablage ..."),
    kSeparator,
    Item(kBrowseDir1, "Suche Verzeichnis &1 ..."),
    Item(kBrowseDir2, "Suche Verzeichnis &2 ..."),
    Item(kRemoveDir1, "&Lösche Verzeichnis 1 ..."),
    Item(kRemoveDir2, "Lösc&he Verzeichnis 2 ..."),
};

constexpr std::array kView = {
    Check(kResViewToolBar, "&Symbolleiste"),
    Check(kResViewStatusBar, "S&tatusleiste"),
    Check(kViewFilterBar, "&Filterleiste"),
    kSeparator,
    Check(kResViewDifferencesOnly, "&Nur Unterschiede"),
};

constexpr std::array kHelp = {
    Item(kResAbout, "Inf&o über Dolvanik..."),
};

constexpr std::array<MenuEntry, 4> kMenus = {{
    {"&Datei", kFile},
    {"&Bearbeiten", kEdit},
    {"&Ansicht", kView},
    {"&?", kHelp},
}};

constexpr std::array<ListShortcut, 2> kListShortcuts = {{
    {wxACCEL_CTRL, 'A', wxID_SELECTALL},
    {wxACCEL_CTRL, 'C', wxID_COPY},
}};

}  // namespace

std::span<const MenuEntry> MainMenus() {
    return kMenus;
}

std::span<const ListShortcut> ListShortcuts() {
    return kListShortcuts;
}

}  // namespace dolvanik::ids
