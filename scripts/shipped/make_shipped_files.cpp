// Writes the generated shipped files into a folder (scripts/make-shipped-files runs it on ship/):
// the common format, through the system's own format writer, and the notification chime.
#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ShippedFormat.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"

namespace {

// Low byte first whatever the host's byte order, as RIFF requires: 22050 (0x5622) goes out as 22
// 56.
void put16(QByteArray &b, uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void put32(QByteArray &b, uint32_t v)
{
    put16(b, uint16_t(v & 0xFFFF));
    put16(b, uint16_t(v >> 16));
}

// Two bell strokes, a major third apart, each fading out: 16-bit mono PCM of 0.9 seconds.
QByteArray chime()
{
    constexpr int rate = 22050;
    constexpr double pi = 3.14159265358979323846;
    const struct {
        double start, frequency;
    } strokes[] = {{0.0, 1318.51}, {0.28, 1046.50}};
    // 19845 samples, so 39690 bytes of data at two bytes each.
    const int samples = int(rate * 0.9);
    std::vector<double> wave(size_t(samples), 0.0);
    for (const auto &s : strokes)
        for (int i = int(s.start * rate); i < samples; ++i) {
            const double t = double(i) / rate - s.start;
            // Rises from 0 to 1 over the first 4 ms (about 88 samples), so a stroke does not start
            // at full strength.
            const double attack = std::min(1.0, t / 0.004);
            const double bell = std::sin(2 * pi * s.frequency * t) + 0.35 * std::sin(2 * pi * s.frequency * 2.76 * t) * std::exp(-t * 9);
            // Added, not assigned: the second stroke starts at 0.28 s, when the first still sounds
            // at about a fifth of its strength (exp(-1.54)).
            wave[size_t(i)] += attack * std::exp(-t * 5.5) * bell;
        }
    QByteArray data;
    // The clamp comes before the narrowing to 16 bits, where a sum beyond full scale would wrap
    // round to the opposite sign.
    for (double v : wave)
        put16(data, uint16_t(int16_t(std::lround(std::clamp(v * 0.32, -1.0, 1.0) * 32767))));

    QByteArray file("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36; here 39726 in a file of 39734 bytes.
    put32(file, uint32_t(36 + data.size()));
    file.append("WAVEfmt ");
    put32(file, 16);
    put16(file, 1); // PCM
    put16(file, 1); // mono
    put32(file, rate);
    // Bytes per second, then bytes per sample frame and bits per sample; the three must change
    // together with the sample format.
    put32(file, rate * 2);
    put16(file, 2);
    put16(file, 16);
    file.append("data");
    put32(file, uint32_t(data.size()));
    return file + data;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // The flush brings a failure of the buffered write into the result; the destructor's close
    // would drop it.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_shipped_files <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    using namespace soltena;
    // Set first, because the output file's name below ends in it.
    ProgramVersion = ProgramVersion_Make();
    LSubPrt_Init();
    LSubPrt_Default_Set();
    shipped::ShippedFormat_Set();
    TmpFileLabelPrtIni = folder.absoluteFilePath(QStringLiteral("SoltenaPrt.inp.org.%1").arg(ProgramVersion));
    if (!LabelPrtiniTmp_Write()) {
        std::fprintf(stderr, "the common format could not be written\n");
        return 1;
    }
    if (!writeFile(folder.absoluteFilePath(QStringLiteral("notify.wav")), chime())) {
        std::fprintf(stderr, "notify.wav could not be written\n");
        return 1;
    }
    return 0;
}
