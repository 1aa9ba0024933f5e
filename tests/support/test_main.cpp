// Entry point of every test program: Qt on the offscreen platform, then the tests.
#include <gtest/gtest.h>

#include "platform/ui/application.h"

namespace testing_support {
// Names, by kind and message, an exception that escapes a test (escaped_exceptions.cpp).
void nameEscapedExceptions();
} // namespace testing_support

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
    testing_support::nameEscapedExceptions();
    return RUN_ALL_TESTS();
}

// The sound player decodes on a thread of its own and keeps its buffers until that thread
// ends, after the leak check of a sanitizer build has run.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6Multimedia.so\n";
}

// A sanitizer build holds back freed memory so that a late use of it is caught. The tests free far
// more than its default 256 MB: all of it held back, the process grows, and each page it grows by
// costs a fault and a clearing, and each fork (a killed run, a read of an earlier engine's file)
// copies it. The last 16 MB freed still catch a late use, and the killed version-up's test takes
// two fifths of the processor time so, the designer's generated round trip three fifths.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16";
}
