#pragma once
// Functions of a shared library that only some installations or some tasks use (the database
// server's client, the print service's, the reader of the earlier engine's files, the metafile
// converters), loaded the first time one of them is called: a program that never calls them never
// loads the library and the libraries it brings, whose pages every start would otherwise touch.
// Each function is defined under its own name and passes its call on to the library's own, so the
// code that calls it is written as if the library were linked.

#include <atomic>

namespace platform {

// The function `name` of the shared library `soname`, which is loaded the first time; calls
// `missing` (which throws) with the library's or the function's name when there is none.
void *libraryFunction(const char *soname, const char *name, void (*missing)(const char *what));

// One function defined by SOLTENA_LIBRARY_CALL: found the first time it is called, or when its
// library is loaded whole.
class LibraryFunction {
public:
    LibraryFunction(const char *soname, const char *name, void (*missing)(const char *what));
    void *address();

private:
    friend void loadLibrary(const char *soname);
    const char *soname_;
    const char *name_;
    void (*missing_)(const char *what);
    std::atomic<void *> address_{nullptr};
    LibraryFunction *next_;
};

// Loads the library `soname` and finds every function of it defined here now, calling the
// `missing` of the first that is not there. Done before a child is forked to call them, the child
// never enters the loader (whose lock another thread may have held at the fork) and an absent
// library is reported by the process that reports errors.
void loadLibrary(const char *soname);

} // namespace platform

// One function: the library, what raises its absence, the function's result, name and
// parameters, and the parameters passed on.
#define SOLTENA_LIBRARY_CALL(soname, missing, result, name, parameters, arguments)                                 \
    static platform::LibraryFunction soltenaLibraryFunction_##name(soname, #name, missing);                       \
    extern "C" result name parameters                                                                             \
    {                                                                                                             \
        return reinterpret_cast<decltype(&name)>(soltenaLibraryFunction_##name.address()) arguments;              \
    }
