// A program's command line, taken by the platform before the program runs.
// The program itself reads none: `PROGRAM [FOLDER]` makes FOLDER the
// current folder, as a program object's working directory did; --help and
// --version print what the program says of itself here; anything else is
// refused with one line and status 2. A program gets this by linking
// platform_startup and defining ProgramInfo.
#pragma once

#include "pm/types.h"

struct PROGRAMINFO {
    PCSZ pszName;  // as the user types it
    PCSZ pszVersion;
    PCSZ pszPurpose;   // one line: what the program does
    PCSZ pszFolder;    // one line: what FOLDER is to hold
    PCSZ pszStatuses;  // the program's own exit statuses, lines of "  N  meaning"
};

extern const PROGRAMINFO ProgramInfo;
