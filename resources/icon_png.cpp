// Writes the program's icon, as the program itself registers it, to a PNG
// file of the given side for the desktop's icon theme:
//
//   icon_png SIDE FILE
#include <cstdio>
#include <cstdlib>

#include "pm/pm.h"
#include "resources/ids.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_png SIDE FILE\n");
        return 2;
    }
    const RESOURCE* icon = PmFindResource(RT_POINTER, ID_RESOURCES);
    ULONG side = ULONG(std::strtoul(argv[1], nullptr, 10));
    if (!icon || !PmWriteIconPng(static_cast<const ICONTEMPLATE*>(icon->data), side, argv[2])) {
        std::fprintf(stderr, "icon_png: cannot write a %s pixel icon to %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
