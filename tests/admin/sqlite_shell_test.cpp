// The database file the set-up makes opens in the standard sqlite3 shell once the collation
// extension beside the programs is loaded: every table reads and the file checks as sound.
#include "admin_fixture.h"
#include "support/waits.h"

#include <QProcess>
#include <QStandardPaths>

#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"

using namespace soltena;

namespace {

class SqliteShellTest : public AdminTest {
protected:
    // What the shell prints for these commands on the database file; its error words follow.
    QString shell(const QStringList &commands)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        EXPECT_FALSE(program.isEmpty()) << "the sqlite3 shell is not installed";
        QProcess p;
        p.setWorkingDirectory(path({}));
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, {QStringLiteral("-bail"), QStringLiteral("Label_db.mdb")});
        p.write((commands.join(u'\n') + u'\n').toUtf8());
        p.closeWriteChannel();
        testing_support::awaitFinished(p, "the sqlite3 shell");
        return QString::fromUtf8(p.readAll());
    }
};

} // namespace

TEST_F(SqliteShellTest, TheShellReadsAndChecksEveryTableWithTheCollationExtension)
{
    writeDatabase(QStringLiteral("2.1.5"));
    ASSERT_EQ(LabelMdb_Open(1), platform::True);
    const QStringList names = {QStringLiteral("ﾔﾏﾀﾞ ﾊﾅｺ"), QStringLiteral("あおき"), QStringLiteral("ｶﾞｯｺｳ"),
                               QStringLiteral("カトウ"), QStringLiteral("ABC"), QStringLiteral("abc")};
    for (int i = 0; i < names.size(); ++i) {
        KanjaRecord = {};
        KanjaRecord.KanjaNo = QStringLiteral("%1").arg(i + 1, 10, 10, QChar(u'0'));
        KanjaRecord.KanjaKanaName = names[i];
        KanjaRecord.KanjaName = QStringLiteral("患者");
        ASSERT_EQ(LtblKanja_Access(DbAccess_Insert, 0, KanjaRecord.KanjaNo, {}, {}, 0), platform::True);
    }
    const QStringList tables = LabelMdbDatabase.TableNames();
    const QString byName = QStringLiteral("SELECT group_concat(KanjaKanaName, ',') AS Names FROM (SELECT KanjaKanaName "
                                          "FROM tblKanja ORDER BY KanjaKanaName COLLATE JAPANESE, KanjaNo)");
    const QString programOrder = LabelMdbDatabase.OpenRecordset(byName).Fields(QStringLiteral("Names")).toString();
    LabelMdb_Open(6);
    ASSERT_EQ(tables.size(), 4);

    // Without it the patient table cannot be read.
    EXPECT_TRUE(shell({QStringLiteral("SELECT COUNT(*) FROM tblKanja;")}).contains(QStringLiteral("no such collation sequence: JAPANESE")));

    // As the guide says, from the program folder: ".load ./japanese_collation".
    QString extension = QStringLiteral(JAPANESE_COLLATION);
    extension.chop(3); // the shell adds ".so" itself
    QStringList commands = {QStringLiteral(".load ") + extension};
    for (const QString &t : tables)
        commands << QStringLiteral("SELECT '%1', COUNT(*) FROM %1;").arg(t) << QStringLiteral("SELECT * FROM %1;").arg(t);
    commands << byName + u';' << QStringLiteral("PRAGMA integrity_check;");
    const QStringList out = shell(commands).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(out.contains(QStringLiteral("tblKanja|6"))) << out.join(u'\n').toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("tblSystem|1"))) << out.join(u'\n').toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("0000000000|2.1.5"))) << out.join(u'\n').toStdString();
    // The programs' own Japanese order.
    EXPECT_EQ(programOrder.split(u',').size(), names.size());
    EXPECT_TRUE(out.contains(programOrder)) << out.join(u'\n').toStdString();
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(out.last(), QStringLiteral("ok")) << out.join(u'\n').toStdString();
}
