// The built-in setup script, as user resource 1024, id 1.
#include "pm/pm.h"
#include "resources/ids.h"
#include "resources/setup_script.h"

namespace {

const RESOURCE kScript[] = {
    {RT_USER, ID_SETUPSCRIPT, kSetupScript, static_cast<ULONG>(kSetupScriptSize)},
};

const PmResourceRegistrar registrar(kScript, 1);

}  // namespace
