// The parameter file's, the common format file's and the master files' readers on the shipped files
// damaged at random: bytes flipped, put in, taken out, lines doubled or swapped, the file cut (at any
// byte, or right after a key's "= " or a field's separator: a last line without its line end), the
// file written in UTF-8 with or without its mark. Every box is answered (going on where asked at
// random, trying Retry once); a box shown again for the same read is a Retry that repeats itself, and
// a box offering Retry at all is counted. A read that leaves any other file in the folder than the
// one it read, or that file changed, is counted as one that made something. At the end: runs, boxes
// by kind, Retry offered, repeats, files made, and the peak memory, which ends the run past its limit.
// Not a test of the suite: run for minutes by hand, under the sanitizers of the test build.
//
//   text_file_fuzz parameter|format|master SECONDS [SEED] [MEMORY_MB]
#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "datastore/LBloodGroup.h"
#include "datastore/LByoshitsu.h"
#include "datastore/LComX.h"
#include "datastore/LKa.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "platform/files/codepage.h"
#include "platform/files/textfile.h"
#include "platform/ui/application.h"
#include "platform/ui/msgbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <random>

#include <sys/resource.h>

using namespace soltena;

namespace {

QByteArray shipped(const QString &name)
{
    QFile f(QStringLiteral(SOLTENA_SHIP_DIR "/") + name + QStringLiteral(".org.2.1.5"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no shipped file %s", qPrintable(name));
    return f.readAll();
}

// One random damage of the bytes; the bytes a text file cannot hold come often.
void damage(QByteArray &b, std::mt19937 &random)
{
    static const char hostile[] = {'\0', '\x01', '\x1a', '\x1c', '\x1b', '\x7f', '\x82', '\x88', '\xfd', '\xa0', '\r', '\n', '=', ';', '#', '/', '\t', ' '};
    const auto at = [&](qsizetype n) { return n > 0 ? qsizetype(random() % quint64(n)) : 0; };
    const auto pick = [&] { return random() % 2 ? hostile[random() % sizeof hostile] : char(random() % 256); };
    switch (random() % 10) {
    case 0: if (!b.isEmpty()) b[at(b.size())] = pick(); break;
    case 1: b.insert(at(b.size() + 1), pick()); break;
    case 2: if (!b.isEmpty()) { const qsizetype from = at(b.size()); b.remove(from, qsizetype(random() % 40)); } break;
    case 3: b.truncate(at(b.size() + 1)); break;
    case 4: { // a line doubled
        const qsizetype from = b.lastIndexOf('\n', at(b.size())) + 1, to = b.indexOf('\n', from);
        if (to > from) b.insert(from, b.mid(from, to - from + 1));
        break;
    }
    case 5: { // two lines swapped
        QList<QByteArray> lines = b.split('\n');
        if (lines.size() > 2) std::swap(lines[at(lines.size())], lines[at(lines.size())]);
        b = lines.join('\n');
        break;
    }
    case 6: { // cut right after a key's "= " or a field's separator: the last line lost its value
        QList<qsizetype> after;
        for (qsizetype i = 0; i < b.size(); ++i)
            if (b[i] == '=' || b[i] == '/' || b[i] == '^')
                after << i + 1 + (i + 1 < b.size() && b[i + 1] == ' ' ? 1 : 0);
        if (!after.isEmpty())
            b.truncate(after[at(after.size())]);
        break;
    }
    case 7: // the whole file written in UTF-8, with its mark now and then
        b = (random() % 2 ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + platform::fromCP932(b).toUtf8();
        break;
    case 8: // the last line's end lost
        while (b.endsWith('\n') || b.endsWith('\r'))
            b.chop(1);
        break;
    default: if (!b.isEmpty()) b[at(b.size())] ^= char(1u << (random() % 8)); break;
    }
}

struct Target {
    QString file;
    std::function<bool()> read;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: text_file_fuzz parameter|format|master SECONDS [SEED] [MEMORY_MB]\n");
        return 2;
    }
    const bool parameter = qstrcmp(argv[1], "parameter") == 0, format = qstrcmp(argv[1], "format") == 0;
    const qint64 seconds = QByteArray(argv[2]).toLongLong();
    std::mt19937 random(argc > 3 ? QByteArray(argv[3]).toUInt() : 81u);
    const long memoryMb = argc > 4 ? QByteArray(argv[4]).toLong() : 1024;

    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    Parameter_Values_Reset();
    MessageTitle_Init();
    CommandLine_Init();
    ProgramVersion = QStringLiteral("2.1.5");

    std::vector<Target> targets;
    if (parameter)
        targets.push_back({QStringLiteral("Soltena.ini"), [] {
                               Parameter_Values_Reset();
                               Labelini_Init();
                               return Labelini_Read();
                           }});
    else if (format)
        targets.push_back({QStringLiteral("SoltenaPrt.inp"), [] {
                               LSubPrt_Init();
                               LSubPrt_Default_Set();
                               LabelPrtini_Init();
                               fixParameterVersion = ProgramVersion;
                               CurrentFileLabelPrtIni = QDir::current().absoluteFilePath(QStringLiteral("SoltenaPrt.inp"));
                               return LabelPrtini_Read(1);
                           }});
    else
        targets = {
            {QStringLiteral("LKa.txt"), [] { LKa_Init(); return LKa_Read() != 0; }},
            {QStringLiteral("LByoshitsu.txt"), [] { LByoshitsu_Init(); return LByoshitsu_Read() != 0; }},
            {QStringLiteral("LBloodGroup.txt"), [] { LBloodGroup_Init(); return LBloodGroup_Read() != 0; }},
            {QStringLiteral("LComA.txt"), [] { LComX_Init(); return LComX_Read(1) != 0; }},
            {QStringLiteral("LShikibetsu.txt"), [] { LComX_Init(); return LComX_Read(0) != 0; }},
        };
    std::vector<QByteArray> originals;
    for (const Target &t : targets)
        originals.push_back(shipped(t.file));

    QMap<QString, qint64> boxes; // by title and first line, with what follows "=" or "＝" left out
    qint64 runs = 0, taken = 0, repeats = 0, retries = 0, made = 0;
    QString lastBox;
    int sameBox = 0;
    platform::setBoxResponder([&](const platform::BoxCall &call) {
        QString kind = call.text.section(QStringLiteral("\r\n"), 0, 0);
        kind = kind.section(u'＝', 0, 0).section(u'=', 0, 0).left(60);
        boxes[kind] += 1;
        sameBox = call.text == lastBox ? sameBox + 1 : 0;
        lastBox = call.text;
        if (sameBox == 1)
            ++repeats;
        const int kindOfButtons = call.buttons & 7;
        if (kindOfButtons == platform::vbRetryCancel || kindOfButtons == platform::vbAbortRetryIgnore)
            ++retries;
        // Retry once: a box that comes back the same is a Retry that repeats itself.
        if (kindOfButtons == platform::vbRetryCancel)
            return QVariant(sameBox == 0 ? platform::vbRetry : platform::vbCancel);
        if (kindOfButtons == platform::vbAbortRetryIgnore)
            return QVariant(platform::vbAbort);
        if (kindOfButtons == platform::vbYesNo || kindOfButtons == platform::vbYesNoCancel)
            return QVariant(random() % 2 ? platform::vbYes : platform::vbNo);
        return QVariant(platform::vbOK);
    });

    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        const std::size_t which = random() % targets.size();
        QByteArray bytes = originals[which];
        for (int n = 1 + int(random() % 4); n > 0; --n)
            damage(bytes, random);
        QFile out(targets[which].file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            qFatal("cannot write the damaged file");
        out.close();
        lastBox.clear();
        taken += targets[which].read() ? 1 : 0;
        platform::CloseAllFiles();
        const QStringList left = QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QFile back(targets[which].file);
        if (left != QStringList{targets[which].file} || !back.open(QIODevice::ReadOnly) || back.readAll() != bytes) {
            ++made;
            for (const QString &name : left)
                if (name != targets[which].file)
                    QFile::remove(name);
        }
        back.close();
        QFile::remove(targets[which].file); // the folder holds the one file of each run
        ++runs;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        if (usage.ru_maxrss / 1024 > memoryMb)
            qFatal("peak memory %ld MB beyond the limit of %ld MB after %lld runs", usage.ru_maxrss / 1024, memoryMb, runs);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("reader %s: %lld runs in %lld s, %lld read, %lld refused, %lld boxes offering Retry, %lld boxes shown again at once, "
                "%lld runs that made or changed a file, peak memory %ld MB\n",
                argv[1], runs, clock.elapsed() / 1000, taken, runs - taken, retries, repeats, made, usage.ru_maxrss / 1024);
    for (auto it = boxes.begin(); it != boxes.end(); ++it)
        std::printf("%8lld  %s\n", it.value(), qPrintable(it.key()));
    return 0;
}
