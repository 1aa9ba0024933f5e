// A function of a library loaded on first use is found in its library, and a library or function
// that is not there is reported by its name instead of being called; the reader of the earlier
// engine's files and the metafile converters are loaded by their first use alone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/db/dao.h"
#include "platform/print/picture.h"
#include "platform/print/printers.h"
#include "platform/system/library_calls.h"
#include "platform/system/runtime.h"
#include "support/fixture.h"
#include "support/jet3_writer.h"
#include "support/metafiles.h"
#include "support/waits.h"

namespace {

[[noreturn]] void missing(const char *what) { throw std::runtime_error(what); }

TEST(LibraryCalls, AFunctionIsFoundInItsLibraryAndWhatIsMissingIsReportedByName)
{
    using Length = size_t (*)(const char *);
    const auto length = reinterpret_cast<Length>(platform::libraryFunction("libc.so.6", "strlen", missing));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("名札"), std::strlen("名札"));

    const struct {
        const char *library, *function, *reported;
    } absent[] = {
        {"libsoltena-absent.so.1", "strlen", "libsoltena-absent.so.1"},
        {"libc.so.6", "soltena_absent_function", "soltena_absent_function"},
    };
    for (const auto &c : absent) {
        try {
            platform::libraryFunction(c.library, c.function, missing);
            ADD_FAILURE() << c.library << " " << c.function << " was found";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(std::string(e.what()), c.reported);
        }
    }
}

} // namespace

// ---- The reader of the earlier engine's files and the metafile converters, in a process ----

using namespace platform;
using namespace testing_support;

namespace {

const char *const ReaderLibrary = "libmdb.so.3";
const char *const WmfLibrary = "libwmflite-0.2.so.7";
const char *const EmfLibraries[] = {"libemf2svg.so.1", "libuemf.so.0"};
const QStringList FirstUseLibraries = {ReaderLibrary, WmfLibrary, EmfLibraries[0], EmfLibraries[1]};

// The file of the library `soname` this process has mapped (its name is the soname, or the soname
// and the rest of its version); empty when it has none.
QString mappedLibrary(const QString &soname)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const QString file = fields.size() >= 6 ? QFileInfo(QString::fromLocal8Bit(fields[5])).fileName() : QString();
        if (file == soname || file.startsWith(soname + u'.'))
            return QString::fromLocal8Bit(fields[5]);
    }
    return {};
}

class FirstUseTest : public SoltenaTest {
protected:
    // The other tests of this program may have loaded the libraries, so each test runs again alone
    // in a new process of the program (with `environment` besides): false here, once that process
    // ended passing the test; true in that process.
    bool inProcessOfItsOwn(const QMap<QString, QString> &environment = {})
    {
        if (qEnvironmentVariableIsSet("SOLTENA_PROCESS_OF_ITS_OWN"))
            return true;
        const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
        const QString name = QStringLiteral("%1.%2").arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SOLTENA_PROCESS_OF_ITS_OWN"), QStringLiteral("1"));
        for (auto i = environment.begin(); i != environment.end(); ++i)
            env.insert(i.key(), i.value());
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
        EXPECT_TRUE(run.waitForFinished(testing_support::awaited()));
        const QString output = QString::fromLocal8Bit(run.readAll());
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[       OK ] ") + name)) << output.toStdString();
        return false;
    }

    // A picture file of the test folder, loaded.
    Picture picture(const QString &name, const QByteArray &bytes)
    {
        writeBytes(name, bytes);
        return LoadPicture(path(name));
    }
    // A file of the earlier engine of one table with one row, opened and its row read.
    QString earlierDatabaseRow()
    {
        JetTable t;
        t.name = QStringLiteral("tblSample");
        t.columns = {{QStringLiteral("Name"), JetType::Text, 20}};
        t.rows = {{QStringLiteral("山田　太郎")}};
        written = jet3Database({t});
        writeBytes(QStringLiteral("old.mdb"), written);
        Database db = DBEngine::Workspaces(0).OpenDatabase(QStringLiteral(".\\old.mdb"));
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Name FROM tblSample"));
        const QString name = rs.Fields(QStringLiteral("Name")).toString();
        db.Close();
        return name;
    }
    QByteArray written;
};

} // namespace

// A process that started and printed on the PDF printer has none of them; reading an earlier
// engine's file or converting a metafile loads the libraries that one needs, and it works.
TEST_F(FirstUseTest, TheReaderAndTheConvertersAreLoadedByTheirFirstUseAlone)
{
    if (!inProcessOfItsOwn())
        return;
    const struct {
        const char *what;
        std::function<void()> use;
        QStringList brings;
    } uses[] = {
        {"the start", [] {}, {}},
        {"a print on the PDF printer",
         [] {
             setPrinter(PdfPrinterName);
             Printer().setFontName(QStringLiteral("ＭＳ ゴシック"));
             Printer().Print(QStringLiteral("山田　太郎"));
             Printer().EndDoc();
             EXPECT_TRUE(QFileInfo::exists(Printer().lastDocument()));
         },
         {}},
        {"a WMF",
         [&] {
             const Picture p = picture(QStringLiteral("p.wmf"), placeableWmf());
             EXPECT_EQ(p.Width(), 2880);
             EXPECT_EQ(p.Height(), 1440);
         },
         {WmfLibrary}},
        {"an EMF",
         [&] {
             const Picture p = picture(QStringLiteral("p.emf"), enhancedMetafile());
             EXPECT_NEAR(p.Width(), 2880, 1);
             EXPECT_NEAR(p.Height(), 1440, 1);
         },
         {EmfLibraries[0], EmfLibraries[1]}},
        {"an earlier engine's file", [&] { EXPECT_EQ(earlierDatabaseRow(), QStringLiteral("山田　太郎")); }, {ReaderLibrary}},
    };
    QStringList loaded;
    for (const auto &u : uses) {
        SCOPED_TRACE(u.what);
        u.use();
        loaded << u.brings;
        for (const QString &library : FirstUseLibraries)
            EXPECT_EQ(!mappedLibrary(library).isEmpty(), loaded.contains(library))
                << library.toStdString() << " " << mappedLibrary(library).toStdString();
    }
}

// Where the reader or a converter is not what it should be (a library of that name without its
// functions, found first), a metafile is a picture this system cannot show and an earlier engine's
// file is refused naming what is missing; the file stays as it was.
TEST_F(FirstUseTest, AnAbsentReaderOrConverterIsTheSystemsOwnError)
{
    // Stand-ins: copies of a library this process has, which has none of their functions.
    const QString standIn = mappedLibrary(QStringLiteral("libz.so.1"));
    ASSERT_FALSE(standIn.isEmpty());
    QDir().mkpath(path(QStringLiteral("stand-ins")));
    for (const QString &library : {QString::fromLatin1(ReaderLibrary), QString::fromLatin1(WmfLibrary), QString::fromLatin1(EmfLibraries[0])})
        ASSERT_TRUE(QFile::copy(standIn, path(QStringLiteral("stand-ins/") + library)));
    if (!inProcessOfItsOwn({{QStringLiteral("LD_LIBRARY_PATH"), path(QStringLiteral("stand-ins"))}}))
        return;

    EXPECT_EQ(errorOf([&] { picture(QStringLiteral("p.wmf"), placeableWmf()); }), errInvalidPicture);
    EXPECT_EQ(errorOf([&] { picture(QStringLiteral("p.emf"), enhancedMetafile()); }), errInvalidPicture);
    try {
        earlierDatabaseRow();
        ADD_FAILURE() << "the file was read";
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.number(), daoCorrupt);
        EXPECT_TRUE(e.description().contains(QStringLiteral("ライブラリの mdb_"))) << e.description().toStdString();
    }
    EXPECT_EQ(readBytes(QStringLiteral("old.mdb")), written);
}
