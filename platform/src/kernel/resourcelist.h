// The program's resources of one type, for the parts of the platform that
// look at all of them at once.
#pragma once

#include <vector>

#include "pm/resources.h"

std::vector<const RESOURCE*> PmResourcesOfType(ULONG idType);
