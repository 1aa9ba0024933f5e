// An exception that escapes a test, named by its kind and message.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/system/runtime.h"

namespace {

// The kind and message of the exception being handled; empty where none is.
std::string exceptionNow()
{
    const std::exception_ptr now = std::current_exception();
    if (!now)
        return {};
    std::string kind = "(unknown kind)";
    if (const std::type_info *type = abi::__cxa_current_exception_type()) {
        int status = 0;
        const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                               &std::free);
        kind = status == 0 && name ? name.get() : type->name();
    }
    try {
        std::rethrow_exception(now);
    } catch (const platform::PlatformError &e) {
        return kind + " " + std::to_string(e.number()) + ": " + e.description().toStdString() +
               (e.file().isEmpty() ? std::string() : " (" + e.file().toStdString() + ")");
    } catch (const platform::ProgramEnded &e) {
        return kind + " with code " + std::to_string(e.code) + " (the program ended: End was called)";
    } catch (const std::exception &e) {
        return kind + ": " + e.what();
    } catch (...) {
        return kind;
    }
}

// The test framework reports an exception that escaped a test as one of unknown kind, or by its
// message alone. It reports it while it handles it, so a listener can still name what it was.
class ExceptionNamer : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult &result) override
    {
        if (!result.failed() || !std::strstr(result.message(), "exception"))
            return;
        const std::string caught = exceptionNow();
        if (!caught.empty())
            std::printf("The exception that escaped: %s\n", caught.c_str());
    }
};

} // namespace

namespace testing_support {

void nameEscapedExceptions() { ::testing::UnitTest::GetInstance()->listeners().Append(new ExceptionNamer); }

} // namespace testing_support
