#include "config/config.h"

ConfigSys cfg;
