// The installer's CONFIG.SYS update on its own, as the Install Parameters
// dialog runs it after an installation: the built-in directives merged
// into the boot drive's CONFIG.SYS in update mode, the old file kept as
// CONFIG.VOK.
//
//   vok-merge DIRECTORY
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/package.h"
#include "config/config.h"
#include "resources/setup_script.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vok-merge DIRECTORY\n");
        return 2;
    }
    std::vector<char> script(kSetupScript, kSetupScript + kSetupScriptSize);
    Packages packages;
    packages.LoadPackages(script.data(), static_cast<ulong32>(script.size()));
    std::string directory = argv[1];
    ModifyConfigSys(&directory[0], 1);
    return 0;
}
