// Entry point of every test program: Qt on the offscreen platform, then the tests.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/ui/application.h"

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

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests never reach the machine's print service and its printers: a print service at a path that
    // cannot exist has no queues, so the PDF printer is the default. Tests of queues start their own.
    qputenv("CUPS_SERVER", "/dev/null/no-print-service");
    // Generated properties run the same cases on every run: a fixed seed and a few hundred cases
    // each. A longer search sets RC_PARAMS itself (for example "max_success=20000").
    if (qgetenv("RC_PARAMS").isEmpty())
        qputenv("RC_PARAMS", "seed=20261216 max_success=200 verbose_progress=0");
    // The programs' own application object; its guard stays off until a test installs a handler.
    platform::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ExceptionNamer);
    return RUN_ALL_TESTS();
}

// The sound player decodes on a thread of its own and keeps its buffers until that thread
// ends, after the leak check of a sanitizer build has run.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6Multimedia.so\n";
}
