/*
 * Holds the menus as constant tables of command numbers, German texts and item kinds, handed out
 * as spans: the four menus of the menu bar, the context menu of the result rows, and two list
 * shortcuts. Items name commands by the numbers of command_ids.h, the resource number where a
 * command has one, so a number still has to go through WxId before it is a wx id. A '&' marks the
 * letter of the mnemonic.
 */
#include "ui/menu_table.h"

#include <wx/accel.h>
#include <wx/defs.h>

#include <array>

#include "ui/command_ids.h"

namespace dolvanik::ids {
namespace {

// Item and Check differ only in the kind they set, plain or checkable.
constexpr MenuItemEntry Item(int resourceId, const char* text) {
    return {resourceId, text, MenuItemKind::kNormal};
}
constexpr MenuItemEntry Check(int resourceId, const char* text) {
    return {resourceId, text, MenuItemKind::kCheck};
}
// A separator has id 0 and a null text, so only its kind tells it apart from an item.
constexpr MenuItemEntry kSeparator{0, nullptr, MenuItemKind::kSeparator};

// Each item has a mnemonic of its own within its menu; the shortcut follows the tab.
constexpr std::array kFile = {
    Item(kResCompare, "Dateien einlesen und ver&gleichen\tF5"),
    Item(kResParameter, "&Parameter ...\tCtrl+,"),
    Item(kSwapDirectories, "&Verzeichnisse tauschen"),
    kSeparator,
    Item(kResSaveCsv, "&Speichern ...\tCtrl+S"),
    Item(kSaveManifest, "&Manifest speichern ..."),
    kSeparator,
    Item(kResPrint, "&Drucken...\tCtrl+P"),
    Item(kResPreview, "Sei&tenansicht"),
    Item(kResPrintSetup, "Drucker&einrichtung..."),
    kSeparator,
    Item(kResExit, "&Beenden\tAlt+F4"),
};

// The marking of records and the recomparing of the selection appear here and again in the row
// menu, under the same ids and texts.
constexpr std::array kEdit = {
    Item(kResMarkRecords, "Datensätze &markieren ..."),
    Item(kResCopyMarked, "Markierten Datensätze &kopieren ..."),
    Item(kResClipboard, "&Zwischenablage ..."),
    Item(kRecompareSelected, "&Ausgewählte neu vergleichen"),
    kSeparator,
    Item(kBrowseDir1, "Suche Verzeichnis &1 ..."),
    Item(kBrowseDir2, "Suche Verzeichnis &2 ..."),
    Item(kRemoveDir1, "&Lösche Verzeichnis 1 ..."),
    Item(kRemoveDir2, "Lösc&he Verzeichnis 2 ..."),
};

// The check items hold an on or off state; expanding only the folders that differ is a plain
// command beside the folder tree switch.
constexpr std::array kView = {
    Check(kResViewToolBar, "&Symbolleiste"),
    Check(kResViewStatusBar, "S&tatusleiste"),
    Check(kViewFilterBar, "&Filterleiste"),
    kSeparator,
    Check(kResViewDifferencesOnly, "&Nur Unterschiede"),
    kSeparator,
    Check(kViewFolderTree, "&Ordnerbaum"),
    Item(kExpandDifferences, "Nur Ordner mit Unterschieden &aufklappen"),
};

constexpr std::array kHelp = {
    Item(kResAbout, "Inf&o über Dolvanik..."),
};

// The order here is the order of the menu bar: Datei, Bearbeiten, Ansicht, then the help menu
// titled "?".
constexpr std::array<MenuEntry, 4> kMenus = {{
    {"&Datei", kFile},
    {"&Bearbeiten", kEdit},
    {"&Ansicht", kView},
    {"&?", kHelp},
}};

// The row's two files first (what a double-click does, then each side on its own), then the
// commands on the selected rows.
constexpr std::array kRowMenu = {
    Item(kRowComparePair, "Paar im &Vergleichsprogramm öffnen"),
    kSeparator,
    Item(kRowOpen1, "Datei &1 mit Standardprogramm öffnen"),
    Item(kRowOpen2, "Datei &2 mit Standardprogramm öffnen"),
    Item(kRowOpenBoth, "&Beide Dateien mit Standardprogramm öffnen"),
    Item(kRowFolder1, "&Ordner von Datei 1 öffnen"),
    Item(kRowFolder2, "O&rdner von Datei 2 öffnen"),
    kSeparator,
    Item(kRowCopyNames, "Namen &kopieren\tCtrl+C"),
    Item(kResMarkRecords, "Datensätze &markieren ..."),
    Item(kRecompareSelected, "&Ausgewählte neu vergleichen"),
};

// Ctrl+A and Ctrl+C give wx's stock select-all and copy ids, not program commands; the row menu
// shows the same Ctrl+C beside copying the names.
constexpr std::array<ListShortcut, 2> kListShortcuts = {{
    {wxACCEL_CTRL, 'A', wxID_SELECTALL},
    {wxACCEL_CTRL, 'C', wxID_COPY},
}};

}  // namespace

// The spans refer to constexpr arrays at namespace scope, which live for the whole run of the
// program.
std::span<const MenuEntry> MainMenus() {
    return kMenus;
}

std::span<const MenuItemEntry> RowMenu() {
    return kRowMenu;
}

std::span<const ListShortcut> ListShortcuts() {
    return kListShortcuts;
}

}  // namespace dolvanik::ids
