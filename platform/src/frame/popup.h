// The drop-down window of a menu: a top-level window below its bar item.
#pragma once

#include "frame/menuitem.h"

namespace pm {

// Opens the drop-down of items for the bar item that spans desktop
// coordinates (xLeft, yBottom)-(.., yTop): below it, or above it when the
// desktop has no room below. The owner (the menu bar) keeps the items alive
// while the drop-down exists.
HWND CreateMenuPopup(HWND hwndOwner, const MenuItems* items, LONG xLeft, LONG yBottom, LONG yTop);
// Where that drop-down goes, and where its item index lies in it, in desktop
// coordinates, whether it is open or not.
RECTL PlaceMenuPopup(HWND hwndOwner, const MenuItems& items, LONG xLeft, LONG yBottom, LONG yTop);
RECTL MenuPopupItemRect(HWND hwndOwner, const MenuItems& items, int index, const RECTL& popup);

}  // namespace pm
