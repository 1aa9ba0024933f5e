#pragma once
// The bytes this process has read from files so far, as the kernel counts them: a test shows by it
// that a file was refused without being read. -1 where the system does not count them.
#include <QByteArray>
#include <QFile>

namespace testing_support {

inline qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace testing_support
