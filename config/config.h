// The CONFIG.SYS document of the program.
#pragma once

#include "config/cfg.h"

extern ConfigSys cfg;
