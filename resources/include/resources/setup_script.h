// The built-in setup script, exactly the bytes of resources/setup.scr.
#pragma once

extern const unsigned char kSetupScript[];
// The number of script bytes in kSetupScript.
extern const unsigned long kSetupScriptSize;
