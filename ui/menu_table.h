// The main window's menus as data: each item's command, its text with mnemonic and shortcut,
// and its kind. The frame builds its menu bar from this table, and a test reads it without a
// display.
#pragma once

#include <span>

namespace dolvanik::ids {

enum class MenuItemKind { kNormal, kCheck, kSeparator };

struct MenuItemEntry {
    // The resource number: the string table's prompt, and the wx id through WxId.
    int resourceId;
    const char* text;
    MenuItemKind kind;
};

struct MenuEntry {
    const char* title;
    std::span<const MenuItemEntry> items;
};

// The menus in the bar's order.
std::span<const MenuEntry> MainMenus();

// The context menu of the result list's rows (right click, the Menu key, Shift+F10).
std::span<const MenuItemEntry> RowMenu();

// The shortcuts that the result list takes while it has the focus (in the directory fields the
// same keys edit the text), with the wx command each sends.
struct ListShortcut {
    int modifiers;  // wxACCEL_CTRL, ...
    int keyCode;
    int command;
};
std::span<const ListShortcut> ListShortcuts();

}  // namespace dolvanik::ids
