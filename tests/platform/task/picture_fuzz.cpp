// The picture loader fed mutated pictures of every kind for a while, in one process: each input is
// opened as a format's picture file is and drawn whole and in part, and the slowest input, the
// process's peak memory and the count of inputs are printed at the end. Run it under the
// sanitizers' memory limit (hard_rss_limit_mb) for a crash or a runaway allocation to end it:
//   picture_fuzz <seconds> [seed] [folder for the slowest input]
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>

#include "platform/print/metafile.h"
#include "platform/print/raster.h"
#include "support/metafiles.h"
#include "support/pictures.h"

#include <cstdio>
#include <random>

namespace {

using testing_support::written;


// Makes the pictures that main picks from and mutated() then damages. One drawing goes out in
// several pixel layouts and containers, so that the edits reach different decoding paths. The text
// drawn here needs the QGuiApplication, which main creates first.
QList<QByteArray> seeds()
{
    QImage image(97, 61, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(10, 5, 50, 30, QColor(200, 30, 40, 180));
    painter.drawText(20, 50, QStringLiteral("Ab"));
    painter.end();
    const QImage form = testing_support::ruledForm(QSize(120, 80));
    return {written(image, "png"),
            written(form.convertToFormat(QImage::Format_Mono), "png"),
            written(form.convertToFormat(QImage::Format_Indexed8), "png"),
            written(form.convertToFormat(QImage::Format_Grayscale16), "png"),
            testing_support::interlacedPng(form),
            written(form, "jpeg"),
            written(form, "jpeg", true),
            written(form.convertToFormat(QImage::Format_Grayscale8), "jpeg", true),
            written(form, "bmp"),
            written(form.convertToFormat(QImage::Format_Mono), "bmp"),
            written(form, "tiff"),
            testing_support::greyGif(form),
            written(image, "ico"),
            testing_support::placeableWmf(),
            testing_support::plainWmf(),
            testing_support::enhancedMetafile()};
}

// Works on its own copy, so the corpus entry stays whole for later rounds. One to four edits are
// stacked, each on the result of the one before. The loop also stops once an edit has emptied the
// input, as the remainder by a size of 0 is undefined.
QByteArray mutated(QByteArray bytes, std::mt19937 &random)
{
    static const quint32 interesting[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0xFFFF, 0x4000, 0x4001, 0x7FFFFFFF, 0xFFFFFFFF};
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
        const qsizetype at = qsizetype(random() % quint32(bytes.size()));
        switch (random() % 6) {
        case 0: bytes[at] = char(bytes[at] ^ (1 << (random() % 8))); break;
        case 1: bytes[at] = char(random()); break;
        case 2: { // a 16- or 32-bit number of either order
            const quint32 v = interesting[random() % std::size(interesting)];
            const int width = random() % 2 ? 2 : 4;
            // A number that would run past the end is cut there and the input does not grow: at
            // the last byte only one byte is written.
            for (int i = 0; i < width && at + i < bytes.size(); ++i)
                bytes[at + i] = char(random() % 2 ? v >> (8 * i) : v >> (8 * (width - 1 - i)));
            break;
        }
        case 3: bytes.truncate(at); break;
        // Repeats 1 to 64 of the input's own bytes at another place, fewer where the source run
        // meets the end, which shifts all that follows.
        case 4: bytes.insert(at, bytes.mid(qsizetype(random() % quint32(bytes.size())), 1 + random() % 64)); break;
        default: bytes.remove(at, 1 + random() % 16); break;
        }
    }
    return bytes;
}

// Takes the first word after the label: "VmHWM:  5120 kB" gives 5120. The result is -1 when no
// line has that label.
qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 300;
    // The picks and the edits all draw on this one generator, so the same seed repeats the same
    // inputs in order; how many are reached depends on the machine's speed.
    std::mt19937 random(argc > 2 ? unsigned(std::atoi(argv[2])) : 1u);
    const QString keep = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QList<QByteArray> corpus = seeds();
    QElapsedTimer total;
    total.start();
    qint64 runs = 0, pictures = 0, slowest = 0;
    QByteArray slowestInput;
    // The time is checked only between inputs, so a slow one runs to its end.
    while (total.elapsed() < seconds * 1000LL) {
        const QByteArray input = mutated(corpus[int(random() % quint32(corpus.size()))], random);
        QElapsedTimer one;
        one.start();
        // The damaged bytes choose the path, not the seed they came from: a metafile whose header
        // was spoilt goes to the raster loader.
        if (platform::metafileKind(input) != platform::MetafileKind::None) {
            if (platform::Metafile::convert(input))
                ++pictures;
        } else {
            const platform::Raster::Open opened = platform::Raster::open(input);
            if (opened.raster) {
                ++pictures;
                const QSizeF whole = opened.raster->size();
                opened.raster->decode(QRectF(QPointF(0, 0), whole), QSize(37, 23));
                // For a size of 120 by 80 this part starts at (40, 20) and measures 60 by 40, so
                // it stays inside the picture.
                opened.raster->decode(QRectF(QPointF(whole.width() / 3, whole.height() / 4), whole / 2), QSize(300, 300));
            }
        }
        ++runs;
        // Whole milliseconds are compared, so a tie keeps the earlier input, and one that takes
        // under a millisecond is never kept.
        if (one.elapsed() > slowest) {
            slowest = one.elapsed();
            slowestInput = input;
        }
    }
    // Written only after the loop, so a run that crashes leaves no file and has to be repeated
    // with its seed.
    if (!keep.isEmpty()) {
        QFile out(keep + QStringLiteral("/slowest.pic"));
        if (out.open(QIODevice::WriteOnly))
            out.write(slowestInput);
    }
    std::printf("runs %lld, pictures %lld, slowest %lld ms (%lld bytes), peak %lld kB, %lld s\n", static_cast<long long>(runs),
                static_cast<long long>(pictures), static_cast<long long>(slowest), static_cast<long long>(slowestInput.size()),
                static_cast<long long>(peakKb()), static_cast<long long>(total.elapsed() / 1000));
    return 0;
}
