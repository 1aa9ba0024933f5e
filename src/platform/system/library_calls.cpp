#include "platform/system/library_calls.h"

#include <dlfcn.h>

#include <cstdlib>

namespace platform {

void *libraryFunction(const char *soname, const char *name, void (*missing)(const char *what))
{
    void *const library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    // `missing` throws; should it return, no call may go on to a library or function that is not there.
    if (!library) {
        missing(soname);
        std::abort();
    }
    void *const function = ::dlsym(library, name);
    if (!function) {
        missing(name);
        std::abort();
    }
    return function;
}

} // namespace platform
