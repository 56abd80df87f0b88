/*
 * Turns a menu template into an owned tree of items, finds items for the keyboard, and measures
 * and draws their text. CopyMenuTemplate builds the vector that the searches read; they work with
 * indexes into it and return -1 for no item. The tilde stays in the stored text, so measuring
 * strips it while drawing leaves it to DT_MNEMONIC.
 */
#include "frame/menuitem.h"

#include <cctype>

#include "pm/gpi.h"

namespace pm {

char MenuItem::mnemonic() const {
    size_t tilde = text.find('~');
    // A tilde at the very end has no letter to mark, so it counts as no mnemonic.
    if (tilde == std::string::npos || tilde + 1 >= text.size()) {
        return 0;
    }
    return char(std::tolower(static_cast<unsigned char>(text[tilde + 1])));
}

MenuItems CopyMenuTemplate(const MENUTEMPLATE* tmpl) {
    MenuItems items;
    if (!tmpl) {
        return items;
    }
    for (ULONG i = 0; i < tmpl->cItems; ++i) {
        const MENUITEM& src = tmpl->items[i];
        MenuItem item;
        item.text = src.pszText ? src.pszText : "";
        item.id = src.id;
        // An entry without text becomes a separator whatever its style says, which also makes it
        // unselectable.
        item.style = src.pszText ? src.afStyle : src.afStyle | MIS_SEPARATOR;
        item.attribute = src.afAttribute;
        if (src.afStyle & MIS_SUBMENU) {
            item.submenu = CopyMenuTemplate(src.submenu);
        }
        items.push_back(std::move(item));
    }
    return items;
}

int FindMnemonic(const MenuItems& items, char ch) {
    char wanted = char(std::tolower(static_cast<unsigned char>(ch)));
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].selectable() && items[i].mnemonic() == wanted) {
            return int(i);
        }
    }
    return -1;
}

int NextSelectable(const MenuItems& items, int from, int step) {
    int n = int(items.size());
    // With no current item, start just outside the list so that the first step lands on index 0
    // going forward or n - 1 going back.
    int i = from < 0 ? (step > 0 ? -1 : n) : from;
    for (int tries = 0; tries < n; ++tries) {
        // Adding n keeps the sum from going negative: from 0 with step -1 and n = 5, (0 - 1 + 5) %
        // 5 is 4. The n-th try comes back to the start, so a lone selectable item finds itself.
        i = (i + step + n) % n;
        if (items[i].selectable()) {
            return i;
        }
    }
    return -1;
}

static std::string WithoutTilde(const std::string& text) {
    std::string plain;
    for (char c : text) {
        if (c != '~') {
            plain += c;
        }
    }
    return plain;
}

LONG MenuTextWidth(HPS hps, const MenuItem& item) {
    std::string plain = WithoutTilde(item.text);
    return GpiQueryTextWidth(hps, LONG(plain.size()), plain.c_str());
}

void DrawMenuText(HPS hps, const MenuItem& item, RECTL rcl, bool hilite, ULONG flAlign) {
    LONG back = hilite ? SYSCLR_HILITEBACKGROUND : SYSCLR_MENU;
    LONG fore = hilite ? SYSCLR_HILITEFOREGROUND : SYSCLR_MENUTEXT;
    if (item.disabled()) {
        fore = SYSCLR_DISABLEDTEXT;
    }
    WinFillRect(hps, &rcl, back);
    std::string text = item.text;
    WinDrawText(hps, LONG(text.size()), text.data(), &rcl, fore, back,
                flAlign | DT_VCENTER | DT_MNEMONIC);
}

}  // namespace pm
