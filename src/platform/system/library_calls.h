#pragma once
// Functions of a shared library that only some installations use (the database server's client,
// the print service's), loaded the first time one of them is called: a program that never calls
// them never loads the library and the libraries it brings, whose pages every start would
// otherwise touch. Each function is defined under its own name and passes its call on to the
// library's own, so the code that calls it is written as if the library were linked.

namespace platform {

// The function `name` of the shared library `soname`, which is loaded the first time; calls
// `missing` (which throws) with the library's or the function's name when there is none.
void *libraryFunction(const char *soname, const char *name, void (*missing)(const char *what));

} // namespace platform

// One function: the library, what raises its absence, the function's result, name and
// parameters, and the parameters passed on.
#define SOLTENA_LIBRARY_CALL(soname, missing, result, name, parameters, arguments)                                 \
    extern "C" result name parameters                                                                             \
    {                                                                                                             \
        static const auto function =                                                                              \
            reinterpret_cast<decltype(&name)>(platform::libraryFunction(soname, #name, missing));                 \
        return function arguments;                                                                                \
    }
