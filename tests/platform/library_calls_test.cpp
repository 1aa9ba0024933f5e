// A function of a library loaded on first use is found in its library, and a library or function
// that is not there is reported by its name instead of being called.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/system/library_calls.h"

namespace {

[[noreturn]] void missing(const char *what) { throw std::runtime_error(what); }

TEST(LibraryCalls, AFunctionIsFoundInItsLibraryAndWhatIsMissingIsReportedByName)
{
    using Length = size_t (*)(const char *);
    const auto length = reinterpret_cast<Length>(platform::libraryFunction("libc.so.6", "strlen", missing));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("名札"), std::strlen("名札"));

    const struct {
        const char *library, *function, *reported;
    } absent[] = {
        {"libsoltena-absent.so.1", "strlen", "libsoltena-absent.so.1"},
        {"libc.so.6", "soltena_absent_function", "soltena_absent_function"},
    };
    for (const auto &c : absent) {
        try {
            platform::libraryFunction(c.library, c.function, missing);
            ADD_FAILURE() << c.library << " " << c.function << " was found";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(std::string(e.what()), c.reported);
        }
    }
}

} // namespace
