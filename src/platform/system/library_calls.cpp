#include "platform/system/library_calls.h"

#include <dlfcn.h>

namespace platform {

void *libraryFunction(const char *soname, const char *name, void (*missing)(const char *what))
{
    void *const library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        missing(soname);
    void *const function = ::dlsym(library, name);
    if (!function)
        missing(name);
    return function;
}

} // namespace platform
