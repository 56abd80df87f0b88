// The whole platform API.
#pragma once

#include "pm/automation.h"
#include "pm/dos.h"
#include "pm/gpi.h"
#include "pm/resources.h"
#include "pm/runtime.h"
#include "pm/startup.h"
#include "pm/types.h"
#include "pm/win.h"
