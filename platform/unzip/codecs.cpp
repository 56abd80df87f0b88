/*
 * Looks up a function in a shared library by name, keeping the handle of a library once it has
 * loaded; a failed dlopen is tried again at the next call.
 */
#include "codecs.h"

#include <dlfcn.h>

#include <map>
#include <string>

#include "status.h"

namespace unzip {

void* LoadedSymbol(const char* library, const char* name) {
    static std::map<std::string, void*> loaded;
    void*& handle = loaded[library];
    if (!handle) {
        handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    }
    void* symbol = handle ? dlsym(handle, name) : nullptr;
    if (!symbol) {
        throw Failure{kUnsupported,
                      std::string("unsupported method: ") + library + " cannot be loaded"};
    }
    return symbol;
}

}  // namespace unzip
