#include "platform/system/library_calls.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Every function defined, made before main() begins and never after.
LibraryFunction *functions = nullptr;

} // namespace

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

LibraryFunction::LibraryFunction(const char *soname, const char *name, void (*missing)(const char *what))
    : soname_(soname), name_(name), missing_(missing), next_(functions)
{
    functions = this;
}

void *LibraryFunction::address()
{
    void *found = address_.load(std::memory_order_acquire);
    if (!found) {
        found = libraryFunction(soname_, name_, missing_);
        address_.store(found, std::memory_order_release);
    }
    return found;
}

void loadLibrary(const char *soname)
{
    for (LibraryFunction *f = functions; f; f = f->next_)
        if (std::strcmp(f->soname_, soname) == 0)
            f->address();
}

} // namespace platform
