// A picture file loaded and drawn in a process of its own, as a format's picture is loaded and
// printed: whole on a place of the size given, then its lower right quarter. It prints one line, the
// error the load raised (0 for none), the processor's milliseconds it took (its children's, which
// convert metafiles, included: a busy machine's waits are not the loader's) and the most memory in
// kilobytes the process held beyond what it held before:  <error> <milliseconds> <kilobytes>
#include <QFile>
#include <QGuiApplication>

#include "platform/print/picture.h"
#include "platform/system/runtime.h"

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

// A line of the process's status, in kilobytes.
qint64 statusKb(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qsizetype(std::strlen(name))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The processor's time of this process and its ended children.
qint64 processorMs()
{
    qint64 ms = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        ::getrusage(who, &usage);
        for (const timeval &t : {usage.ru_utime, usage.ru_stime})
            ms += qint64(t.tv_sec) * 1000 + t.tv_usec / 1000;
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    QGuiApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int place = std::atoi(argv[2]);
    // The peak from here on: the kernel's high-water mark set back to what the process holds now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 3;
    clear.close();
    const qint64 before = statusKb("VmRSS:");
    const qint64 started = processorMs();
    int error = 0;
    try {
        const platform::Picture picture = platform::LoadPicture(path);
        if (const auto &raster = picture.raster()) {
            const QSizeF whole = raster->size();
            raster->decode(QRectF(QPointF(0, 0), whole), QSize(place, place));
            raster->decode(QRectF(QPointF(whole.width() / 2, whole.height() / 2), whole / 2), QSize(place / 2, place / 2));
        }
    } catch (const platform::PlatformError &e) {
        error = e.number();
    }
    const qint64 elapsed = processorMs() - started;
    std::printf("%d %lld %lld\n", error, static_cast<long long>(elapsed), static_cast<long long>(statusKb("VmHWM:") - before));
    return 0;
}
