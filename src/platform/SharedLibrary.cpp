/*
 * Wraps the dlopen family, turning the loader's failure report into a string for the caller.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

void* openSharedLibrary(const char* name, std::string& error) {
    // RTLD_NOW resolves undefined functions here, so a missing one fails the open instead of a
    // later call.
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        error = why ? why : "no reason given";
    }
    return library;
}

void* sharedLibrarySymbol(void* library, const char* symbol) { return dlsym(library, symbol); }

bool sharedLibraryLoaded(const char* name) {
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    // NOLOAD still counts a reference when it finds the library.
    if (library) dlclose(library);
    return library != nullptr;
}

}  // namespace platform
