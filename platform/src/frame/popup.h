// The drop-down window of a menu: a top-level window below its bar item.
#pragma once

#include "frame/menuitem.h"

namespace pm {

// Opens the drop-down of items for the bar item that spans desktop
// coordinates (xLeft, yBottom)-(.., yTop): below it, or above it when the
// desktop has no room below. The owner (the menu bar) keeps the items alive
// while the drop-down exists.
HWND CreateMenuPopup(HWND hwndOwner, const MenuItems* items, LONG xLeft, LONG yBottom, LONG yTop);

}  // namespace pm
