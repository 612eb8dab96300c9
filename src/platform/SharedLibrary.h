#pragma once
/// Libraries opened while the program runs rather than at its start, for what
/// only some runs need: the first use pays for loading, not every start.
/// A library once opened stays open for the life of the process.

#include <string>

namespace platform {

/// Opens the library by its file name (as the system's loader looks it up,
/// "libfoo.so.1"); null with the loader's reason in `error` when it cannot.
void* openSharedLibrary(const char* name, std::string& error);
/// The address of `symbol` in a library `openSharedLibrary` gave; null when
/// the library has none.
void* sharedLibrarySymbol(void* library, const char* symbol);
/// Sets `function` to `symbol` in `library`; false, with "<what> has no
/// <symbol>" in `error`, when the library has none.
template <class F>
bool findSharedLibraryFunction(void* library, const std::string& what, const char* symbol, F& function,
                               std::string& error) {
    function = reinterpret_cast<F>(sharedLibrarySymbol(library, symbol));
    if (!function) error = what + " has no " + symbol;
    return function != nullptr;
}
/// Whether the library is already loaded into the process, without loading it.
bool sharedLibraryLoaded(const char* name);

}  // namespace platform
