#pragma once
// The output of a task process (see task_runs.h): one line at a time, written at once so that a
// task that ends abruptly leaves every line it printed.
#include <QString>

#include <cstdio>

namespace testing_support {

inline void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace testing_support
