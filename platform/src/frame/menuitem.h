// A menu's own copy of its items, and how an item is measured and drawn.
#pragma once

#include <string>
#include <vector>

#include "pm/resources.h"
#include "pm/win.h"

namespace pm {

struct MenuItem {
    std::string text;  // "~" marks the mnemonic
    ULONG id = 0;
    ULONG style = 0;
    ULONG attribute = 0;
    std::vector<MenuItem> submenu;

    bool separator() const { return (style & MIS_SEPARATOR) != 0; }
    bool disabled() const { return (attribute & MIA_DISABLED) != 0; }
    bool selectable() const { return !separator() && !disabled(); }
    bool hasSubmenu() const { return !submenu.empty(); }
    // The lower-case letter after "~", or 0.
    char mnemonic() const;
};

using MenuItems = std::vector<MenuItem>;

MenuItems CopyMenuTemplate(const MENUTEMPLATE* tmpl);

// The index of the first selectable item whose mnemonic is ch (any case), or -1.
int FindMnemonic(const MenuItems& items, char ch);
// The next selectable item from `from` in direction step (+1 or -1),
// wrapping; -1 when none is selectable. from may be -1.
int NextSelectable(const MenuItems& items, int from, int step);

// Width in pixels of the item's text without its "~".
LONG MenuTextWidth(HPS hps, const MenuItem& item);
// Draws the text with its mnemonic underlined into rcl, in the menu's colours
// or the highlight colours; disabled items are greyed.
void DrawMenuText(HPS hps, const MenuItem& item, RECTL rcl, bool hilite, ULONG flAlign);

}  // namespace pm
