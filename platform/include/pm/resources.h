// The program's resources: dialog templates, menus, icons and user data,
// registered with the platform by static tables in the program.
#pragma once

#include "pm/types.h"

// One window of a dialog template. Positions and sizes are dialog units
// (x unit = average character width / 4, y unit = character height / 8),
// origin at the lower left of the dialog frame.
struct DLGITEM {
    PCSZ pszClass;  // WC_* or a registered class name
    PCSZ pszText;
    ULONG id;
    SHORT x, y, cx, cy;
    ULONG flStyle;        // WS_*, plus the class's own styles
    ULONG flCreateFlags;  // FCF_* for the frame item, 0 for controls
};

// items[0] is the dialog frame; the controls follow in template order,
// which is also their tab order.
struct DLGTEMPLATE {
    const DLGITEM* items;
    ULONG cItems;
};

struct MENUTEMPLATE;
struct MENUITEM {
    PCSZ pszText;  // "~" marks the mnemonic; NULL for a separator
    ULONG id;
    ULONG afStyle;      // MIS_TEXT, MIS_SEPARATOR, MIS_SUBMENU
    ULONG afAttribute;  // MIA_DISABLED, MIA_CHECKED
    const MENUTEMPLATE* submenu;
};
struct MENUTEMPLATE {
    const MENUITEM* items;
    ULONG cItems;
};

// Pixels top row first, 0xAARRGGBB; alpha 0 is transparent.
struct ICONTEMPLATE {
    ULONG cx, cy;
    const uint32_t* pixels;
};

// Writes the icon as a side x side PNG that keeps its transparency, each
// pixel of the icon a square where side is a multiple of its size.
BOOL PmWriteIconPng(const ICONTEMPLATE* icon, ULONG side, PCSZ path);

// One resource: for RT_DIALOG data points to a DLGTEMPLATE, for RT_MENU to a
// MENUTEMPLATE, for RT_POINTER to an ICONTEMPLATE, for any other type to the
// resource's bytes (cb of them).
struct RESOURCE {
    ULONG idType;
    ULONG idName;
    const void* data;
    ULONG cb;
};

// Adds entries to the program's resource table; a later entry with the same
// type and id replaces an earlier one. Programs call it from a static
// registrar object (PM_RESOURCES) in a source compiled into the program.
void PmAddResources(const RESOURCE* entries, ULONG count);
const RESOURCE* PmFindResource(ULONG idType, ULONG idName);

struct PmResourceRegistrar {
    PmResourceRegistrar(const RESOURCE* entries, ULONG count) { PmAddResources(entries, count); }
};
