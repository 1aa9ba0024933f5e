// The whole-process name-plate print run (the benchmark program) as a clerk would start it: one
// process, the shipped format, a plate per stored patient on the A4 sheet of 2 x 5, one PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "support/pdf.h"
#include "support/waits.h"

using testing_support::pdfTextIn;
using testing_support::pdfWords;
using testing_support::PdfWord;
using testing_support::pt;

namespace {

// The shipped name-plate sheet: corner, plate size in millimetres, two across and five down.
QRectF plateCell(int index)
{
    const int row = index % 10 / 2, col = index % 2;
    return QRectF(pt(18.6 + col * 86.4), pt(21.5 + row * 50.8), pt(86.4), pt(50.8));
}

// The names the run gives patients 1 to 12, in number order.
const char *const Names[][2] = {{"佐藤", "太郎"}, {"鈴木", "美智子"}, {"高橋", "一郎"}, {"田中", "陽子"},
                                {"伊藤", "健一"}, {"渡辺", "恵子"},   {"中村", "誠"},   {"小林", "幸子"},
                                {"加藤", "大輔"}, {"吉田", "和子"},   {"山本", "花子"}, {"長谷川", "太郎"}};

TEST(PrintNamePlatesTest, OnePlatePerPatientWithItsNameInOneDocument)
{
    if (!testing_support::pdfToolsPresent())
        GTEST_SKIP() << "the PDF tools are not installed";
    QTemporaryDir out;
    QProcess run;
    // The loader tells each library it loads.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    run.setProcessEnvironment(env);
    run.start(QStringLiteral(PRINT_NAMEPLATES_PROGRAM), {QStringLiteral("12"), out.path()});
    ASSERT_TRUE(run.waitForFinished(testing_support::awaited()));
    const QString loader = QString::fromLocal8Bit(run.readAllStandardError());
    ASSERT_EQ(run.exitCode(), 0) << loader.toStdString();
    const QStringList report = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'));
    // A print on the PDF printer loads none of the libraries only some installations or tasks use.
    ASSERT_TRUE(loader.contains(QStringLiteral("file=libQt6Gui.so.6"))) << "the loader told nothing";
    for (const char *library : {"libpq.so.5", "libcups.so.2", "libmdb.so.3", "libwmflite-0.2.so.7", "libemf2svg.so.1", "libuemf.so.0"})
        EXPECT_FALSE(loader.contains(QStringLiteral("file=%1 ").arg(QLatin1String(library)))) << library;

    // The one document is in the folder asked for, and the report tells its path, pages and size.
    const QStringList written = QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    const QString file = QDir(out.path()).filePath(written[0]);
    EXPECT_TRUE(report.contains(QStringLiteral("pdf: ") + file)) << report.join('\n').toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("pages: 2")));
    EXPECT_TRUE(report.contains(QStringLiteral("bytes: %1").arg(QFileInfo(file).size())));
    EXPECT_TRUE(report.contains(QStringLiteral("plates: 12")));

    const QList<PdfWord> words = pdfWords(file);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i + 1);
        const QString plate = pdfTextIn(words, i / 10 + 1, plateCell(i));
        EXPECT_TRUE(plate.contains(QString::fromUtf8(Names[i][0]))) << plate.toStdString();
        EXPECT_TRUE(plate.contains(QString::fromUtf8(Names[i][1]))) << plate.toStdString();
        EXPECT_TRUE(plate.contains(QStringLiteral("No.%1").arg(i + 1, 10, 10, QLatin1Char('0')))) << plate.toStdString();
    }
    // The second sheet holds the last two plates and nothing more; there is no third.
    for (int i = 2; i < 10; ++i)
        EXPECT_TRUE(pdfTextIn(words, 2, plateCell(i)).isEmpty()) << i;
    for (const PdfWord &w : words)
        EXPECT_LE(w.page, 2);
}

} // namespace
