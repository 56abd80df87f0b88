// The window system's calls, made through the table the core handed over.
#include "a11y/host.h"

extern const pm::A11yHost* gHost;

#define PM_A11Y_FORWARD(result, name, params, args) \
    result name params {                            \
        return gHost->name args;                    \
    }
PM_A11Y_HOST_CALLS(PM_A11Y_FORWARD)
#undef PM_A11Y_FORWARD
