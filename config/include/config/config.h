// The CONFIG.SYS document of the program, and the last step of an
// installation: merging the kit's directives into the boot drive's CONFIG.SYS.
#pragma once

#include "config/cfg.h"

extern ConfigSys cfg;

// update non-zero: CONFIG.SYS is kept as CONFIG.VOK and then rewritten
// merged; 0: CONFIG.SYS is only read and the merged text goes to CONFIG.VOK.
// Nothing is written when CONFIG.SYS cannot be read, or is a link that leads
// out of the boot drive's folder or through CONFIG.VOK; CONFIG.SYS is never
// rewritten when its copy could not be written first. One program at a time
// updates a boot drive: a second one waits until the first is done.
// Non-zero when the merged text was not written (to CONFIG.SYS in update
// mode, to CONFIG.VOK in proposal mode), so that the user can be told.
int ModifyConfigSys(char* dir, int update);

// Why the last ModifyConfigSys did not write everything: the file, by its
// drive name and its host name, what failed and why, and what was written;
// "" after one that wrote everything.
const char* ConfigSysFailure();

// Non-zero while another program updates the boot drive's CONFIG.SYS.
int ConfigSysBusy();
