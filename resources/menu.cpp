// The main window's menu bar.
#include "pm/pm.h"
#include "resources/ids.h"

namespace {

const MENUITEM kFileItems[] = {
    {"~Install...", IDM_INSTALL, MIS_TEXT, 0, nullptr},
    {nullptr, ID_NONE, MIS_SEPARATOR, MIA_DISABLED, nullptr},
    {"~Exit", IDM_EXIT, MIS_TEXT, 0, nullptr},
};
const MENUTEMPLATE kFileMenu = {kFileItems, sizeof kFileItems / sizeof kFileItems[0]};

const MENUITEM kBarItems[] = {
    {"~File", IDM_FILE, MIS_TEXT | MIS_SUBMENU, 0, &kFileMenu},
    {"~About", IDM_ABOUT, MIS_TEXT, 0, nullptr},
};
const MENUTEMPLATE kMenuBar = {kBarItems, sizeof kBarItems / sizeof kBarItems[0]};

// Each table points at the one declared before it, so items, templates and this entry must keep
// their order. The size given here is that of the template struct, not of the items it points to.
const RESOURCE kMenu[] = {{RT_MENU, ID_RESOURCES, &kMenuBar, sizeof kMenuBar}};

const PmResourceRegistrar registrar(kMenu, 1);

}  // namespace
