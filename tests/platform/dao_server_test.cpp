// The database server engine beside the embedded file: the same orders, matches and whole-database
// operations, passwords kept out, and the server's locks giving the same error as the file's.
#include "support/database_server.h"
#include "support/fixture.h"

#include "platform/db/dao.h"
#include "platform/db/dao_store.h"
#include "platform/db/server_hold.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"
#include "support/waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <csignal>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <optional>
#include <thread>

#include <unistd.h>

using namespace platform;

namespace {

TableDef names()
{
    TableDef def;
    def.name = QStringLiteral("tblNames");
    def.fields = {{QStringLiteral("No"), FieldType::Text, 10, false},
                  {QStringLiteral("Kana"), FieldType::Text, 40, false},
                  {QStringLiteral("Kind"), FieldType::Integer, 0, false},
                  {QStringLiteral("Stamp"), FieldType::Date, 0, false}};
    def.primaryKey = QStringLiteral("PrimaryKey");
    def.primaryKeyFields = {QStringLiteral("No")};
    def.indexes = {{QStringLiteral("KanaOrder"), {QStringLiteral("Kana")}, true}};
    return def;
}

const QStringList nameColumns = {QStringLiteral("No"), QStringLiteral("Kana"), QStringLiteral("Kind"), QStringLiteral("Stamp")};

// Kana of every form, kanji, Latin letters of both widths and cases, digits, and the wildcard characters.
const QStringList texts = {
    QStringLiteral("ｱｲｳ"), QStringLiteral("あいう"), QStringLiteral("アイウ"), QStringLiteral("ｶﾞｯｺｳ"), QStringLiteral("がっこう"),
    QStringLiteral("ガッコウ"), QStringLiteral("かっこう"), QStringLiteral("亜"),   QStringLiteral("阿部"), QStringLiteral("山田"),
    QStringLiteral("ABC"),  QStringLiteral("abc"),  QStringLiteral("Abc"),  QStringLiteral("ＡＢＣ"), QStringLiteral("ａｂｃ"),
    QStringLiteral("10"),   QStringLiteral("9"),    QStringLiteral("１０"),  QStringLiteral("A*B"),  QStringLiteral("A?B"),
    QStringLiteral("A[B"),  QStringLiteral("A%B"),  QStringLiteral("A_B"),  QStringLiteral("ｰ"),    QStringLiteral("ヴ"),
    QStringLiteral("ｳﾞ"),   QStringLiteral("ゐ"),   QStringLiteral("ヰ"),   QStringLiteral("abc "), QStringLiteral("ｱ-1"),
};

class ServerTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        if (!testing_support::serverEngine())
            GTEST_SKIP() << "runs with SOLTENA_TEST_ENGINE=server";
        location = testing_support::testDatabaseLocation();
        if (location.isEmpty())
            GTEST_SKIP() << testing_support::serverUnavailable().toStdString();
    }
    // The same rows in a new database at `where`.
    Database filled(const QString &where)
    {
        Database db = DBEngine::Workspaces(0).CreateDatabase(where);
        db.AppendTableDef(names());
        for (int i = 0; i < texts.size(); ++i)
            db.Insert(QStringLiteral("tblNames"), nameColumns,
                      {QString::number(i), texts[i], i - 10, QDateTime(QDate(2024, 1, 1 + i % 28), QTime(i % 24, 0))});
        return db;
    }
    static QStringList column(Database &db, const QString &sql, const QVariantList &params = {},
                              const QString &name = QStringLiteral("Kana"))
    {
        QStringList out;
        for (Recordset rs = db.OpenRecordset(sql, params); !rs.Eof(); rs.MoveNext())
            out << daoText(rs.Fields(name));
        return out;
    }
    QString location;
};

} // namespace

TEST_F(ServerTest, OrdersPrefixSearchesAndValuesAreTheEmbeddedFilesOwn)
{
    Database file = filled(QStringLiteral(".\\Label_db.mdb"));
    Database server = filled(location);
    for (const QString &order : {QStringLiteral("Kana COLLATE JAPANESE, No"), QStringLiteral("Kana, No"),
                                 QStringLiteral("No COLLATE JAPANESE"), QStringLiteral("Kind DESC")}) {
        SCOPED_TRACE(order.toStdString());
        const QString sql = QStringLiteral("SELECT * FROM tblNames ORDER BY ") + order;
        const QStringList expected = column(file, sql);
        EXPECT_EQ(column(server, sql), expected);
        EXPECT_EQ(column(server, sql, {}, QStringLiteral("Stamp")), column(file, sql, {}, QStringLiteral("Stamp")));
        EXPECT_EQ(column(server, sql, {}, QStringLiteral("Kind")), column(file, sql, {}, QStringLiteral("Kind")));
    }
    for (const QString &prefix : {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("ａ"), QStringLiteral("A*"),
                                  QStringLiteral("A?"), QStringLiteral("A["), QStringLiteral("A%"), QStringLiteral("A_"),
                                  QStringLiteral("ｶﾞ"), QStringLiteral("が"), QStringLiteral("1"), QStringLiteral(""),
                                  QStringLiteral("abc "), QStringLiteral("ｱ-")}) {
        for (bool anyCase : {false, true}) {
            SCOPED_TRACE((prefix + (anyCase ? " any case" : "")).toStdString());
            const DaoCondition c = daoPrefix(QStringLiteral("Kana"), prefix, anyCase);
            const QString sql = QStringLiteral("SELECT * FROM tblNames WHERE ") + c.sql + QStringLiteral(" ORDER BY No");
            EXPECT_EQ(column(server, sql, c.params), column(file, sql, c.params));
        }
    }
    // A date and a 16-bit integer read back as the file gives them.
    Recordset rs = server.OpenRecordset(QStringLiteral("SELECT * FROM tblNames WHERE No = ?"), {QStringLiteral("3")});
    EXPECT_EQ(rs.Fields(QStringLiteral("Stamp")), QVariant(QDateTime(QDate(2024, 1, 4), QTime(3, 0))));
    EXPECT_EQ(rs.Fields(QStringLiteral("Kind")), QVariant(-7));
    EXPECT_EQ(errorOf([&] { server.Insert(QStringLiteral("tblNames"), nameColumns, {QStringLiteral("x"), QStringLiteral("x"), 40000, QVariant()}); }),
              daoInvalidArgument);
}

// Refused before any connection is tried, so no server is needed.
using ConnectionReadingTest = SoltenaTest;

TEST_F(ConnectionReadingTest, APasswordIsRefusedWhateverItHoldsAndNeverShown)
{
    // The password is "Qz1" and "Qz2" with the character between them.
    for (const char *where : {"postgresql://soltena:Qz1#Qz2@host/db", "postgresql://soltena:Qz1@Qz2@host/db",
                              "postgresql://soltena:Qz1?Qz2@host/db", "postgresql://soltena:Qz1%23Qz2@host/db",
                              "postgres://soltena:Qz1:Qz2@host/db#ward", "postgresql://host/db?user=soltena&password=Qz1#Qz2",
                              "postgresql://host/db?user=soltena&pass%77ord=Qz1Qz2",
                              "postgresql://host/db?sslmode=require&sslpassword=Qz1Qz2",
                              // The client's keyword form, as an administrator may write it.
                              "host=127.0.0.1 port=5432 dbname=soltena user=soltena password=Qz1#Qz2",
                              "host=h dbname=db password='Qz1 Qz2'", "host=h password = Qz1Qz2 dbname=db",
                              "dbname=db sslpassword=Qz1Qz2", "host=h dbname=db password='Qz1\\'Qz2'",
                              "password=Qz1Qz2 host=h dbname=db", "password=Qz1Qz2"}) {
        const QString location = QString::fromUtf8(where);
        SCOPED_TRACE(where);
        EXPECT_TRUE(isServerDatabase(location));
        EXPECT_FALSE(databaseShownName(location).contains(u"Qz")) << databaseShownName(location).toStdString();
        for (const bool create : {false, true}) {
            const auto open = [&] {
                create ? DBEngine::Workspaces(0).CreateDatabase(location) : DBEngine::Workspaces(0).OpenDatabase(location);
            };
            EXPECT_EQ(errorOf(open), daoCannotOpen);
            const QString description = errorDescriptionOf(open);
            EXPECT_TRUE(description.contains(u"パスワードを書くことはできません")) << description.toStdString();
            EXPECT_FALSE(description.contains(u"Qz")) << description.toStdString();
        }
    }
    EXPECT_EQ(databaseShownName(QStringLiteral("postgresql://u:pw@host:5432/db?sslmode=require&password=x#s")),
              "postgresql://u@host:5432/db?sslmode=require");
    EXPECT_EQ(databaseShownName(QStringLiteral("password=x host=h dbname=db")), "host=h dbname=db");
}

// One reading of a location, by the client library's own parser, over its grammar: each value is
// served, opened as a file, or refused; the password ("Qz9") is never shown, and nothing is made
// for a value that is refused, or under any name but the file's own.
TEST_F(ConnectionReadingTest, TheClientsGrammarDecidesAndWhatIsShownIsWhatItParsed)
{
    // PasswordAlone: a password with nothing else to name the connection by, refused as unreadable
    // for the password's reason.
    enum class Is { Server, File, Password, PasswordAlone, Unreadable };
    struct Row {
        const char *location;
        Is is;
        const char *shown = nullptr; // as boxes show it, where the row says
        const char *secret = "Qz9";  // shown nowhere, nor any part of it between '/'
    };
    const std::vector<Row> rows = {
        // The URI, its parameters holding '@', '#', '%', ':' and spaces, encoded or as the client takes them.
        {"postgresql://127.0.0.1:5432/soltena?user=soltena&sslmode=require&application_name=a@b", Is::Server,
         "postgresql://soltena@127.0.0.1:5432/soltena?application_name=a%40b&sslmode=require"},
        {"postgresql://127.0.0.1/soltena?user=soltena&sslrootcert=/home/nurse@ward/ca.crt", Is::Server,
         "postgresql://soltena@127.0.0.1/soltena?sslrootcert=/home/nurse%40ward/ca.crt"},
        {"postgresql://nurse%40ward@127.0.0.1/soltena", Is::Server, "postgresql://nurse%40ward@127.0.0.1/soltena"},
        {"postgresql://h/db?application_name=a%23b%25c%3Ad%20e", Is::Server, "postgresql://h/db?application_name=a%23b%25c:d%20e"},
        {"postgresql://h/db?application_name=a#b&user=u", Is::Server, "postgresql://u@h/db?application_name=a%23b"},
        {"postgresql://h/db?application_name=a%20b&options=-c%20x%3Dy#ward3", Is::Server,
         "postgresql://h/db?options=-c%20x%3Dy&application_name=a%20b#ward3"},
        {"postgresql:///soltena?host=/var/run/postgresql&port=5432&user=soltena", Is::Server,
         "postgresql:///soltena?host=/var/run/postgresql&port=5432&user=soltena"},
        {"postgresql://[::1]:5432/db", Is::Server, "postgresql:///db?host=::1&port=5432"},
        // The keyword form with quoting and escapes.
        {"host=h port=5432 dbname=soltena user=soltena application_name='ward 3\\'s #1'", Is::Server,
         "host=h port=5432 dbname=soltena user=soltena application_name='ward 3\\'s #1'"},
        {" dbname = soltena host=h#ward3", Is::Server, "host=h dbname=soltena#ward3"},
        {"host=h dbname=db sslrootcert=C:\\\\ca.crt", Is::Server, "host=h dbname=db sslrootcert='C:\\\\ca.crt'"},
        {"service=ward3", Is::Server, "service=ward3"},
        // The password first, last, alone, quoted, in the URI's place for it or among its parameters.
        {"password=Qz9 host=h dbname=db", Is::Password, "host=h dbname=db"},
        {"host=h dbname=db password=Qz9", Is::Password, "host=h dbname=db"},
        {"password='Qz9 \\' x'", Is::PasswordAlone},
        {"password=Qz9", Is::PasswordAlone},
        {" sslpassword = Qz9 ", Is::PasswordAlone},
        {"postgresql://u:Qz9@h/db", Is::Password, "postgresql://u@h/db"},
        {"postgresql://h/db?password=Qz9&user=u", Is::Password, "postgresql://u@h/db"},
        // Its schema shown where its '#' can be no character of the password, and only there.
        {"postgresql://u:Qz9@h/db#ward3", Is::Password, "postgresql://u@h/db#ward3"},
        {"password=Qz9 host=h dbname=db#ward3", Is::Password, "host=h dbname=db#ward3"},
        {"host=h dbname=db password=Qz9#ward3", Is::Password, "host=h dbname=db", "Qz9/ward3"},
        {"postgresql://h/db?user=u&password=Qz9#ward3", Is::Password, "postgresql://u@h/db", "Qz9/ward3"},
        // Neither: a pair without its '=', a keyword the client does not know, a port that is no
        // number (a password written unencoded), the whole value in double quotes, a path with '='.
        {"host=127.0.0.1 port 5432 dbname=soltena user=soltena password=Qz9", Is::Unreadable},
        {"host=h prot=5432 password=Qz9", Is::Unreadable},
        {"postgresql://soltena:Qz9/x@h/db", Is::Unreadable},
        // A password of digits written unencoded before a '/' reads as a port and a database name.
        {"postgresql://soltena:8642/9753@h/db", Is::Unreadable, nullptr, "8642/9753"},
        {"postgresql://soltena:8642/9753@h:5432/db?sslmode=require#ward3", Is::Unreadable, nullptr, "8642/9753"},
        {"postgresql://8642/9753@h/db", Is::Unreadable, nullptr, "9753"},
        {"postgresql://h/db?password=Qz9&bogus=1", Is::Unreadable},
        {"\"host=127.0.0.1 port=5432 dbname=soltena user=soltena password=Qz9\"", Is::Unreadable},
        {"\"postgresql://h/db\"", Is::Unreadable},
        {"\".\\Label_db.mdb\"", Is::Unreadable},
        {"POSTGRES://h/db", Is::Unreadable},
        {".\\ward=3\\Label_db.mdb", Is::Unreadable},
        {".\\host=x.mdb", Is::Unreadable},
        // File names, a folder with '@', '#' or a space in it included.
        {".\\ward@3\\Label_db.mdb", Is::File},
        {".\\ward#3\\Label_db.mdb", Is::File},
        {"ward 3/Label db.mdb", Is::File},
        {".\\Label_db.mdb", Is::File},
    };
    ASSERT_TRUE(QDir(path({})).mkpath(QStringLiteral("ward@3")));
    ASSERT_TRUE(QDir(path({})).mkpath(QStringLiteral("ward#3")));
    ASSERT_TRUE(QDir(path({})).mkpath(QStringLiteral("ward 3")));
    const auto listing = [this] {
        QStringList names;
        QDirIterator it(path({}), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next();
        names.sort();
        return names;
    };
    for (const Row &row : rows) {
        const QString location = QString::fromUtf8(row.location);
        SCOPED_TRACE(row.location);
        const QStringList secrets = QString::fromUtf8(row.secret).split(u'/');
        const auto showsSecret = [&](const QString &text) {
            return std::any_of(secrets.begin(), secrets.end(), [&](const QString &part) { return text.contains(part); });
        };
        const QStringList before = listing();
        const QString shown = databaseShownName(location);
        EXPECT_FALSE(showsSecret(shown)) << shown.toStdString();
        if (row.shown) {
            EXPECT_EQ(shown.toStdString(), row.shown);
        }
        const DatabaseForm form = databaseForm(location);
        EXPECT_EQ(form, row.is == Is::File                                         ? DatabaseForm::File
                        : row.is == Is::Unreadable || row.is == Is::PasswordAlone ? DatabaseForm::Unreadable
                                                                                    : DatabaseForm::Server);
        EXPECT_EQ(databasePasswordWritten(location), row.is == Is::Password || row.is == Is::PasswordAlone);
        if (row.is == Is::Server)
            continue; // served: the start-up and the server's own tests connect to it
        for (const bool create : {true, false}) {
            const auto open = [&] {
                Database db = create ? DBEngine::Workspaces(0).CreateDatabase(location) : DBEngine::Workspaces(0).OpenDatabase(location);
                db.Close();
            };
            const int error = errorOf(open);
            const QString description = error == 0 ? QString() : errorDescriptionOf(open);
            EXPECT_FALSE(showsSecret(description)) << description.toStdString();
            const bool password = row.is == Is::Password || row.is == Is::PasswordAlone;
            if (row.is == Is::File) {
                EXPECT_EQ(error, 0) << description.toStdString();
            } else {
                EXPECT_EQ(error, password ? daoCannotOpen : daoInvalidPath);
                EXPECT_EQ(description.contains(u"パスワードを書くことはできません"), password) << description.toStdString();
                // The refusal names the database as every box shows it, its schema included.
                if (password && row.shown)
                    EXPECT_TRUE(description.contains(QString::fromUtf8(row.shown))) << description.toStdString();
                // No empty name stands where the location would be.
                EXPECT_FALSE(description.contains(u"''")) << description.toStdString();
            }
        }
        // Only the database opened as a file is made, under its own name.
        QStringList made = listing();
        for (const QString &name : before)
            made.removeOne(name);
        if (row.is == Is::File)
            EXPECT_EQ(made, QStringList{QDir(path({})).absoluteFilePath(localPath(location))});
        else
            EXPECT_TRUE(made.isEmpty()) << made.join(u' ').toStdString();
        if (row.is == Is::File)
            removeDatabase(location);
    }
}

// Every form of the location an administrator may write or mistype, generated with the password in
// every place one can stand: written as the password (in each position of the keyword form and of
// the URI's parameters, and in the URI's own place for it), pasted as a whole address into any one
// option, or written as an address with no scheme or a mistyped one. None is served or opened as a
// file, and no box, caption or log text shows the password.
TEST_F(ConnectionReadingTest, NoValueShowsThePasswordWhereverItStands)
{
    using namespace Qt::StringLiterals;
    const QString secret = QStringLiteral("Ward-pw.7");
    const QString address = QStringLiteral("soltena:%1@127.0.0.1/soltena").arg(secret);
    const QStringList keys = {"host", "port", "dbname", "user", "sslmode", "application_name"};
    const QStringList plain = {"127.0.0.1", "5432", "soltena", "soltena", "require", "ward3"};
    QStringList values;
    for (const QString &schema : {QString(), QStringLiteral("#ward3")}) {
        for (qsizetype at = 0; at <= keys.size(); ++at) {
            QStringList words, query;
            for (qsizetype i = 0; i < keys.size(); ++i) {
                if (i == at) {
                    words << u"password="_s + secret;
                    query << u"password="_s + secret;
                }
                words << keys[i] + u'=' + plain[i];
                query << keys[i] + u'=' + plain[i];
            }
            if (at == keys.size()) {
                words << u"password="_s + secret;
                query << u"password="_s + secret;
            }
            values << words.join(u' ') + schema << u"postgresql:///?"_s + query.join(u'&') + schema;
        }
        values << u"postgresql://"_s + address + u"?sslmode=require"_s + schema
               << u"postgres://soltena:"_s + secret + u"@127.0.0.1:5432/soltena"_s + schema;
        // A whole address pasted into one option, in either form.
        for (qsizetype at = 0; at < keys.size(); ++at) {
            QStringList words, query;
            for (qsizetype i = 0; i < keys.size(); ++i) {
                words << keys[i] + u'=' + (i == at ? u"'postgresql://"_s + address + u'\'' : plain[i]);
                query << keys[i] + u'=' +
                             (i == at ? QString::fromLatin1(QUrl::toPercentEncoding(u"postgresql://"_s + address)) : plain[i]);
            }
            values << words.join(u' ') + schema << u"postgresql:///?"_s + query.join(u'&') + schema
                   << keys[at] + u"='postgresql://"_s + address + u'\'' + schema;
        }
        // An address with no scheme, or with one mistyped.
        for (const QString &scheme : {"", "postgresql:/", "postgresql:", "postgres:/", "postgresql//", "postgresq://",
                                      "POSTGRESQL://", "postgresql:\\\\", "//"})
            values << scheme + address + schema << scheme + address + u"?sslmode=require"_s + schema;
    }
    for (const QString &location : values) {
        SCOPED_TRACE(location.toStdString());
        EXPECT_NE(databaseForm(location), DatabaseForm::File);
        const QString shown = databaseShownName(location);
        EXPECT_FALSE(shown.contains(secret)) << shown.toStdString();
        for (const bool create : {false, true}) {
            const auto open = [&] {
                Database db = create ? DBEngine::Workspaces(0).CreateDatabase(location) : DBEngine::Workspaces(0).OpenDatabase(location);
                db.Close();
            };
            EXPECT_NE(errorOf(open), 0);
            const QString description = errorDescriptionOf(open);
            EXPECT_FALSE(description.contains(secret)) << description.toStdString();
        }
    }
}

// The keyword form names the database the URI names: what one writes, the other reads.
TEST_F(ServerTest, TheKeywordFormNamesTheDatabaseTheUriNames)
{
    const QUrl uri(location);
    const QUrlQuery query(uri);
    const QString keywords = QStringLiteral("dbname=%1 host='%2' user=%3")
                                 .arg(uri.path().mid(1), query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded),
                                      query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded));
    filled(location).Close();
    EXPECT_TRUE(databaseExists(keywords));
    Database other = DBEngine::Workspaces(0).OpenDatabase(keywords);
    EXPECT_EQ(column(other, QStringLiteral("SELECT * FROM tblNames ORDER BY No")).size(), texts.size());
    other.Close();
    EXPECT_TRUE(QDir(path({})).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QStringLiteral("=")).isEmpty());
}

TEST_F(ServerTest, WholeDatabasesAreMadeMovedCopiedReplacedAndRemovedAsFilesAre)
{
    for (const QString &base : {QStringLiteral(".\\Label_db.mdb"), location}) {
        SCOPED_TRACE(base.toStdString());
        const QString aside = databaseBeside(base, QStringLiteral(".bak.2.1.5.001"));
        const QString copy = databaseBeside(base, QStringLiteral(".old.2.1.5.001"));
        EXPECT_FALSE(databaseExists(base));
        filled(base).Close();
        EXPECT_TRUE(databaseExists(base));

        moveDatabaseAside(base, aside);
        EXPECT_FALSE(databaseExists(base));
        EXPECT_EQ(errorOf([&] { DBEngine::Workspaces(0).OpenDatabase(base); }), daoFileNotFound);
        Database moved = DBEngine::Workspaces(0).OpenDatabase(aside);
        EXPECT_EQ(column(moved, QStringLiteral("SELECT * FROM tblNames ORDER BY No")).size(), texts.size());
        EXPECT_EQ(moved.TableDefinition(QStringLiteral("tblNames")).indexes, names().indexes);
        moved.Close();

        copyDatabase(aside, copy);
        EXPECT_EQ(errorOf([&] { copyDatabase(aside, copy); }), errFileExists);
        Database copied = DBEngine::Workspaces(0).OpenDatabase(copy);
        const TableDef def = copied.TableDefinition(QStringLiteral("tblNames"));
        EXPECT_EQ(def.fields, names().fields);
        EXPECT_EQ(def.primaryKeyFields, names().primaryKeyFields);
        EXPECT_EQ(def.indexes, names().indexes);
        EXPECT_EQ(column(copied, QStringLiteral("SELECT * FROM tblNames ORDER BY Kana COLLATE JAPANESE, No")).size(), texts.size());
        EXPECT_EQ(errorOf([&] { copied.Insert(QStringLiteral("tblNames"), nameColumns, {QStringLiteral("0"), QStringLiteral("x"), 0, QVariant()}); }),
                  daoDuplicateKey);
        copied.Close();

        EXPECT_EQ(errorOf([&] { moveDatabaseAside(aside, copy); }), errFileExists);
        DBEngine::Workspaces(0).CreateDatabase(base).Close();
        replaceDatabase(copy, base);
        EXPECT_FALSE(databaseExists(copy));
        Database back = DBEngine::Workspaces(0).OpenDatabase(base);
        EXPECT_EQ(back.TableNames(), QStringList{QStringLiteral("tblNames")});
        back.Close();

        removeDatabase(aside);
        EXPECT_FALSE(databaseExists(aside));
        EXPECT_EQ(errorOf([&] { removeDatabase(aside); }), errFileNotFound);
        EXPECT_TRUE(databaseExists(base));
    }
}

TEST_F(ServerTest, ARowAnotherWorkstationHoldsFailsAsLockedAndAFailedStatementLeavesTheTransactionGoing)
{
    filled(location).Close();
    DBEngine::setBusyTimeout(100);
    Workspace other = DBEngine::CreateWorkspace(QStringLiteral("Other"));
    DBEngine::AppendWorkspace(other);
    Database mine = DBEngine::Workspaces(0).OpenDatabase(location);
    Database theirs = other.OpenDatabase(location);

    other.BeginTrans();
    EXPECT_EQ(theirs.Execute(QStringLiteral("UPDATE tblNames SET Kind = 100 WHERE No = ?"), {QStringLiteral("1")}), 1);
    DBEngine::Workspaces(0).BeginTrans();
    EXPECT_EQ(mine.Execute(QStringLiteral("UPDATE tblNames SET Kind = 200 WHERE No = ?"), {QStringLiteral("2")}), 1);
    EXPECT_EQ(errorOf([&] { mine.Execute(QStringLiteral("UPDATE tblNames SET Kind = 200 WHERE No = ?"), {QStringLiteral("1")}); }),
              daoLocked);
    EXPECT_EQ(errorOf([&] { mine.Insert(QStringLiteral("tblNames"), nameColumns, {QStringLiteral("2"), QStringLiteral("x"), 0, QVariant()}); }),
              daoDuplicateKey);
    other.CommitTrans();
    // Retried after the other transaction ended, the statement goes through and the whole transaction commits.
    EXPECT_EQ(mine.Execute(QStringLiteral("UPDATE tblNames SET Kind = 200 WHERE No = ?"), {QStringLiteral("1")}), 1);
    DBEngine::Workspaces(0).CommitTrans();
    EXPECT_EQ(column(theirs, QStringLiteral("SELECT * FROM tblNames WHERE Kind = 200 ORDER BY No"), {}, QStringLiteral("No")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

namespace {

// Runs `code` with the standard error of the process going to a file; gives what was written there.
QByteArray standardErrorOf(const std::function<void()> &code)
{
    std::fflush(stderr);
    const int saved = ::dup(2);
    FILE *file = std::tmpfile();
    ::dup2(::fileno(file), 2);
    code();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    QByteArray written(1 << 16, '\0');
    std::rewind(file);
    written.resize(qsizetype(std::fread(written.data(), 1, size_t(written.size()), file)));
    std::fclose(file);
    return written;
}

// Waits until `done` holds, at most `seconds`; whether it did.
bool within(int seconds, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000)
            return false;
        QThread::msleep(100);
    }
    return true;
}

} // namespace

// The server restarts as a power cut ends it. A link that was idle is made again before its next
// statement, which works; a hold kept by its own thread is held again within seconds, whatever the
// program's own thread does; until the server has been up that long the holders are not listed and
// no exclusive hold is given, so nobody takes for free what a running program held.
TEST_F(ServerTest, AfterARestartIdleLinksWorkAndHoldsAreTakenAgainBeforeAnyCheckSeesTheServer)
{
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    Database db = filled(location);
    const qint32 key = serverLockKey(location, QStringLiteral("test.hold."));
    const QString heldBy = QStringLiteral("SELECT count(*) AS Kana FROM pg_locks WHERE locktype = 'advisory' AND granted "
                                          "AND classid = ?::bigint::oid AND objid = 1 AND objsubid = 2");
    const QVariantList keyParam{qlonglong(quint32(key))};
    std::unique_ptr<ServerHold> hold = ServerHold::take(location, key, 1, false, QStringLiteral("PC1 Soltena"));
    ASSERT_TRUE(hold);

    server.stop(true);
    server.start(false);
    ASSERT_TRUE(server.running());
    EXPECT_EQ(column(db, QStringLiteral("SELECT * FROM tblNames WHERE No = ?"), {QStringLiteral("1")}), QStringList{texts[1]});
    // Until the program holds its lock again the check refuses; from then on it names it.
    const auto refusedOrSeen = [&] {
        std::vector<QString> seen;
        const int error = errorOf([&] { seen = serverHolders(location, key, 1); });
        return error == daoLocked || seen == std::vector<QString>{QStringLiteral("PC1 Soltena")};
    };
    EXPECT_TRUE(refusedOrSeen());
    // The program's own change to exclusive (a lock reset) waits for its link, never fails as a lost one.
    bool strong = false;
    const int changeError = errorOf([&] { strong = hold->change(true); });
    EXPECT_TRUE(changeError == 0 || changeError == daoLocked) << changeError;
    if (strong) {
        EXPECT_TRUE(hold->change(false));
    }
    std::unique_ptr<ServerHold> early;
    const int error = errorOf([&] { early = ServerHold::take(location, key, 1, true, QStringLiteral("PC2 Admintra")); });
    EXPECT_TRUE(error == daoLocked || (error == 0 && !early)) << error;
    EXPECT_TRUE(within(serverHoldRetakeSeconds, [&] { return column(db, heldBy, keyParam) == QStringList{QStringLiteral("1")}; }));
    EXPECT_FALSE(hold->lost());

    // Once the program holds its lock again, the check sees the program by its name.
    ASSERT_TRUE(within(serverHoldRetakeSeconds + 5, [&] { return errorOf([&] { serverHolders(location, key, 1); }) == 0; }));
    EXPECT_EQ(serverHolders(location, key, 1), std::vector<QString>{QStringLiteral("PC1 Soltena")});
    EXPECT_FALSE(ServerHold::take(location, key, 1, true, QStringLiteral("PC2 Admintra")));
    hold->rename(QStringLiteral("PC1 Soltena 0001"));
    EXPECT_TRUE(within(5, [&] { return serverHolders(location, key, 1) == std::vector<QString>{QStringLiteral("PC1 Soltena 0001")}; }));

    // Changed to exclusive and back on its own session; another program is refused meanwhile.
    EXPECT_TRUE(hold->change(true));
    EXPECT_FALSE(ServerHold::take(location, key, 1, false, QStringLiteral("PC2 Soltena")));
    EXPECT_TRUE(hold->change(false));
    std::unique_ptr<ServerHold> other = ServerHold::take(location, key, 1, false, QStringLiteral("PC2 Soltena"));
    ASSERT_TRUE(other);
    EXPECT_FALSE(hold->change(true));
    other.reset();
    hold.reset();
    EXPECT_TRUE(serverHolders(location, key, 1).empty());
    db.Close();
}

// Further locks kept on a hold's session are taken again with the hold once its link is made anew,
// with no session of their own. One that another session took while the link was away is no
// longer counted as held (lost), and the others are held again; while the link is away each still
// counts as held, but no new one can be taken.
TEST_F(ServerTest, FurtherLocksOfAHoldAreTakenAgainWithItAndOneTakenMeanwhileIsLost)
{
    Database db = filled(location);
    const qint32 key = serverLockKey(location, QStringLiteral("test.hold."));
    const qint32 marks = serverLockKey(location, QStringLiteral("test.marks."));
    std::unique_ptr<ServerHold> hold = ServerHold::take(location, key, 1, false, QStringLiteral("PC1 Soltena"));
    ASSERT_TRUE(hold);
    ASSERT_TRUE(hold->holdAlso(marks, 7));
    ASSERT_TRUE(hold->holdAlso(marks, 8));
    EXPECT_TRUE(hold->holdAlso(marks, 8)); // taken once, let go once
    const auto heldByHold = [&] {
        return column(db,
                      QStringLiteral("SELECT objid::text AS Kana FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                                     "WHERE l.locktype = 'advisory' AND l.granted AND a.application_name = ? ORDER BY objid"),
                      {QStringLiteral("PC1 Soltena")});
    };
    EXPECT_EQ(heldByHold(), (QStringList{"1", "7", "8"}));

    // The hold's link is cut, and another session takes lock 7 before the link is made again.
    Workspace otherSide = DBEngine::CreateWorkspace(QStringLiteral("Other"));
    Database other = otherSide.OpenDatabase(location);
    EXPECT_TRUE(testing_support::cutHoldLink(other, QStringLiteral("PC1 Soltena"), [&] {
        EXPECT_EQ(column(other, QStringLiteral("SELECT pg_try_advisory_lock(?, 7)::text AS Kana"), {marks}),
                  QStringList{QStringLiteral("true")});
        EXPECT_TRUE(within(5, [&] { return errorOf([&] { hold->holdAlso(marks, 9); }) == daoDiskError; }));
        EXPECT_TRUE(hold->holdsAlso(marks, 7));
        EXPECT_TRUE(hold->holdsAlso(marks, 8));
    }));

    EXPECT_TRUE(within(5, [&] { return heldByHold() == QStringList{"1", "8"}; })) << heldByHold().join(u' ').toStdString();
    EXPECT_FALSE(hold->holdsAlso(marks, 7));
    EXPECT_TRUE(hold->holdsAlso(marks, 8));
    EXPECT_FALSE(hold->holdAlso(marks, 7));

    // Once the other lets go, it is taken again; one let go is no longer held.
    column(other, QStringLiteral("SELECT pg_advisory_unlock(?, 7)::text AS Kana"), {marks});
    EXPECT_TRUE(hold->holdAlso(marks, 7));
    hold->letGo(marks, 8);
    EXPECT_FALSE(hold->holdsAlso(marks, 8));
    EXPECT_EQ(heldByHold(), (QStringList{"1", "7"}));
    hold.reset();
    // The server ends a closed session's backend, and so drops its locks, a moment after the close.
    EXPECT_TRUE(within(5, [&] { return heldByHold().isEmpty(); }));
    other.Close();
    db.Close();
}

namespace {

// A database of its own owned by an ordinary login (as the system's set-up makes it), reached with
// the password from a password file while it lives: what such a login may not read of the server
// does not help the holds.
// A program of another computer ("PC7 Soltena") recorded as holding lock 1 of `key` on the server
// as it runs now.
void recordElsewhere(const QString &location, qint32 key)
{
    Database db = DBEngine::Workspaces(0).OpenDatabase(location);
    db.Execute(QStringLiteral("INSERT INTO public.soltena_running (token, lock_key, lock_no, pid, name, started, process) "
                              "VALUES ('elsewhere', ?, 1, 4242, 'PC7 Soltena', pg_postmaster_start_time(), "
                              "'another-computer its-boot 4242 1 PC7')"),
               {qlonglong(quint32(key))});
    db.Execute(QStringLiteral("INSERT INTO public.soltena_running_alive VALUES ('elsewhere')"));
    db.Close();
}

struct OwnedDatabase {
    explicit OwnedDatabase(const QString &folder)
        : passwords(folder + QStringLiteral("/pgpass"), "*:*:*:soltena_owner:s3cret\n"),
          location(testing_support::ThrowawayServer::instance().passwordDatabase(QStringLiteral("soltena_owner"),
                                                                                 QStringLiteral("s3cret")))
    {
    }
    // The same database as the server's own user.
    QString asServer() const { return QString(location).replace(QStringLiteral("user=soltena_owner"), QStringLiteral("user=soltena_test")); }
    QString name() const { return location.section(u'/', 3).section(u'?', 0, 0); }
    testing_support::PasswordFile passwords;
    QString location;
};

} // namespace

// A workstation's hold is lost while its link is away and a management run takes the database:
// either the run holds the lock when the link comes back (the server ended the workstation's
// session as it does for one it thinks gone), or the run took it over and let go again before the
// workstation was back. Either way the hold is not taken
// again, the program is told once, and every write of its own links is refused: no row changes.
TEST_F(ServerTest, AHoldTakenOverWhileItsLinkWasAwayWritesNothingMore)
{
    std::optional<OwnedDatabase> owned;
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    const QString management = QStringLiteral("Admintra|0000|1234|20261215090000|PC2");
    struct Case {
        const char *what;
        // `lost`: whether the workstation's hold counts itself lost yet.
        std::function<void(Database &asServer, const std::function<bool()> &lost)> takeOver;
    };
    const auto holdSession = [](Database &db, const QString &name) {
        return column(db, QStringLiteral("SELECT pid::text AS Kana FROM pg_stat_activity WHERE application_name = ?"), {name});
    };
    const std::vector<Case> cases = {
        {"the key held elsewhere when the link comes back",
         [&](Database &, const std::function<bool()> &lost) {
             Workspace waiting = DBEngine::CreateWorkspace(QStringLiteral("Waiting"));
             Database run = waiting.OpenDatabase(owned->asServer());
             const qint32 key = serverLockKey(owned->location, QStringLiteral("test.hold."));
             ASSERT_TRUE(testing_support::takeHoldOver(run, key, QStringLiteral("PC1 Soltena"), management));
             // The workstation's link is back meanwhile, and finds the key held turn after turn
             // until it counts the hold lost (a check that lets go at once would be no
             // take-over): held until then, however slowly a busy machine turns.
             QThread::sleep(5);
             EXPECT_TRUE(within(60, lost));
             column(run, QStringLiteral("SELECT pg_advisory_unlock(?, 1)::text AS Kana"), {key});
             run.Close();
         }},
        {"the workstation away while a management run came and went",
         [&](Database &asServer, const std::function<bool()> &) {
             // Its login may not connect; the server did not restart, so a management run finds
             // it gone, goes ahead (taking the database over) and lets go before the workstation
             // is back.
             ASSERT_TRUE(server.executeIn(QStringLiteral("postgres"), {QStringLiteral("ALTER ROLE soltena_owner CONNECTION LIMIT 0")}));
             for (const QString &pid : holdSession(asServer, QStringLiteral("PC1 Soltena")))
                 column(asServer, QStringLiteral("SELECT pg_terminate_backend(?::int, 10000)::text AS Kana"), {pid});
             const qint32 key = serverLockKey(owned->location, QStringLiteral("test.hold."));
             {
                 std::unique_ptr<ServerHold> run = ServerHold::take(owned->asServer(), key, 1, true, management);
                 ASSERT_TRUE(run);
                 run->takeOver();
             }
             ASSERT_TRUE(server.executeIn(QStringLiteral("postgres"), {QStringLiteral("ALTER ROLE soltena_owner CONNECTION LIMIT -1")}));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        owned.reset();
        owned.emplace(path(QString()));
        ASSERT_FALSE(owned->location.isEmpty());
        Database db = filled(owned->location);
        Workspace serverSide = DBEngine::CreateWorkspace(QStringLiteral("Server"));
        Database asServer = serverSide.OpenDatabase(owned->asServer());
        std::vector<std::pair<QString, QString>> told;
        setServerHoldLostHandler([&](const QString &shown, const ServerSession &by) { told.emplace_back(shown, by.name); });
        const qint32 key = serverLockKey(owned->location, QStringLiteral("test.hold."));
        std::unique_ptr<ServerHold> hold = ServerHold::take(owned->location, key, 1, false, QStringLiteral("PC1 Soltena"));
        ASSERT_TRUE(hold);
        EXPECT_EQ(db.Execute(QStringLiteral("UPDATE tblNames SET Kind = 1 WHERE No = ?"), {QStringLiteral("1")}), 1);

        c.takeOver(asServer, [&] { return hold->lost(); });
        ASSERT_TRUE(within(30, [&] {
            QCoreApplication::processEvents();
            return hold->lost() && !told.empty();
        }));
        EXPECT_EQ(hold->lostTo().name, management);
        EXPECT_EQ(told.front(), std::make_pair(databaseShownName(owned->location), management));
        // Nothing more is written, by any route, and the hold is not taken again. The refusal names
        // the run in the programs' own wording, never by its session's raw name.
        setServerSessionNamer([](const ServerSession &) { return QStringLiteral("PC2　Admintra　2026/12/15 09:00:00 起動"); });
        const QString refused =
            errorDescriptionOf([&] { db.Execute(QStringLiteral("UPDATE tblNames SET Kind = 2 WHERE No = ?"), {QStringLiteral("1")}); });
        setServerSessionNamer({});
        EXPECT_TRUE(refused.contains(u"（PC2　Admintra　2026/12/15 09:00:00 起動）")) << refused.toStdString();
        EXPECT_FALSE(refused.contains(management)) << refused.toStdString();
        EXPECT_EQ(errorOf([&] { db.Insert(QStringLiteral("tblNames"), nameColumns, {QStringLiteral("new"), QStringLiteral("x"), 0, QVariant()}); }),
                  daoLocked);
        QThread::sleep(2);
        EXPECT_TRUE(holdSession(asServer, QStringLiteral("PC1 Soltena")).isEmpty());
        EXPECT_EQ(column(asServer, QStringLiteral("SELECT Kind::text AS Kana FROM tblNames WHERE No = ? OR No = ? ORDER BY No"),
                         {QStringLiteral("1"), QStringLiteral("new")}),
                  QStringList{QStringLiteral("1")});
        // Told of the loss, then again by each refused write (the program's handler shows its box once).
        EXPECT_EQ(told.size(), 3u);
        setServerHoldLostHandler({});
        hold.reset();
        asServer.Close();
        db.Close();
        // The program lost for good is waited for by no management run, after a reset of every
        // session too.
        server.crashBackend(true);
        std::unique_ptr<ServerHold> run;
        int refusal = 0;
        EXPECT_TRUE(within(20, [&] {
            refusal = errorOf([&] { run = ServerHold::take(owned->location, key, 1, true, management); });
            return refusal == 0 || refusal == daoLocked; // else the server is still recovering
        }));
        EXPECT_EQ(refusal, 0);
        EXPECT_TRUE(run);
    }
}

// After the server resets every session (one of its processes killed) or takes connections only
// after a slow recovery, a management run on an ordinary login is refused until every workstation
// holds its lock again, and then names them: it never finds the database free meanwhile.
TEST_F(ServerTest, AfterACrashOrASlowRecoveryManagementWaitsForEveryWorkstation)
{
    OwnedDatabase owned(path(QString()));
    ASSERT_FALSE(owned.location.isEmpty());
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    filled(owned.location).Close();
    const qint32 key = serverLockKey(owned.location, QStringLiteral("test.hold."));
    std::unique_ptr<ServerHold> first = ServerHold::take(owned.location, key, 1, false, QStringLiteral("PC1 Soltena"));
    std::unique_ptr<ServerHold> second = ServerHold::take(owned.location, key, 1, false, QStringLiteral("PC3 Soltena"));
    ASSERT_TRUE(first && second);
    const std::vector<QString> both{QStringLiteral("PC1 Soltena"), QStringLiteral("PC3 Soltena")};
    const auto sorted = [](std::vector<QString> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    struct Case {
        const char *what;
        std::function<void()> restart;
    };
    const std::vector<Case> cases = {
        {"a server process killed", [&] { server.crashBackend(); }},
        {"a recovery of 10 seconds",
         [&] {
             server.stop(true);
             server.startRecovering(10);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.restart();
        QElapsedTimer clock;
        clock.start();
        int refusals = 0;
        bool seen = false;
        while (!seen && clock.elapsed() < 60000) {
            std::unique_ptr<ServerHold> run;
            const int error = errorOf([&] { run = ServerHold::take(owned.location, key, 1, true, QStringLiteral("PC2 Admintra")); });
            ASSERT_FALSE(run) << "the management run found the database free";
            EXPECT_TRUE(error == 0 || error == daoLocked || error == daoConnectFailed) << error;
            ++refusals;
            std::vector<QString> names;
            if (errorOf([&] { names = serverHolders(owned.location, key, 1); }) == 0)
                seen = sorted(names) == both;
            QThread::msleep(50);
        }
        EXPECT_TRUE(seen);
        EXPECT_GT(refusals, 0);
        EXPECT_FALSE(first->lost());
        EXPECT_FALSE(second->lost());
        EXPECT_FALSE(ServerHold::take(owned.location, key, 1, true, QStringLiteral("PC2 Admintra")));
    }
    first.reset();
    second.reset();
    // A program that ended without a restart and without letting go (killed, or its computer
    // switched off: its record stays as it was) is not waited for; nor one that let go.
    ASSERT_TRUE(server.executeIn(owned.name(),
                                 {QStringLiteral("INSERT INTO public.soltena_running (token, lock_key, lock_no, pid, name, started) "
                                                 "VALUES ('killed', %1, 1, 999999, 'PC4 Soltena', pg_postmaster_start_time())")
                                      .arg(quint32(key)),
                                  QStringLiteral("INSERT INTO public.soltena_running_alive VALUES ('killed')")}));
    std::unique_ptr<ServerHold> run = ServerHold::take(owned.location, key, 1, true, QStringLiteral("PC2 Admintra"));
    EXPECT_TRUE(run);
}

// A session of another login that takes a database over (an administrator's psql) is named with
// what the server tells the system's login: its application name and its login; its address and
// start are hidden from an ordinary login, and said to be. A session of the same login is told whole.
TEST_F(ServerTest, ASessionOfAnotherLoginIsToldByItsNameAndLogin)
{
    OwnedDatabase owned(path(QString()));
    ASSERT_FALSE(owned.location.isEmpty());
    filled(owned.location).Close();
    const qint32 key = serverLockKey(owned.location, QStringLiteral("test.hold."));
    for (const bool sameLogin : {false, true}) {
        SCOPED_TRACE(sameLogin ? "the same login" : "another login");
        Workspace side = DBEngine::CreateWorkspace(QStringLiteral("Psql"));
        Database psql = side.OpenDatabase(sameLogin ? owned.location : owned.asServer());
        column(psql, QStringLiteral("SELECT set_config('application_name', 'takeover_psql', false) AS Kana"));
        column(psql, QStringLiteral("SELECT pg_advisory_lock(?, 1)::text AS Kana"), {qlonglong(key)});
        const std::vector<ServerSession> sessions = serverSessions(owned.location, key, 1);
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].name, QStringLiteral("takeover_psql"));
        EXPECT_TRUE(sessions[0].exclusive);
        EXPECT_EQ(sessions[0].role, sameLogin ? QStringLiteral("soltena_owner") : QStringLiteral("soltena_test"));
        EXPECT_EQ(sessions[0].hidden, !sameLogin);
        EXPECT_EQ(sessions[0].since.isValid(), sameLogin);
        psql.Close();
    }
}

// A signal ends a program within its seconds while the server is down: the writes of its shut-down
// do not wait for its hold to be taken again.
TEST_F(ServerTest, ASignalEndsAProgramAtOnceWhileTheServerIsDown)
{
    filled(location).Close();
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    QProcess program;
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/soltena_peer"), {QStringLiteral("hold-write"), location});
    ASSERT_TRUE(program.waitForReadyRead(testing_support::awaited()));
    ASSERT_EQ(program.readLine().trimmed(), "held") << program.readAllStandardError().toStdString();
    server.stop();
    const auto restart = qScopeGuard([&] { server.start(); });
    QThread::sleep(2); // its keeper finds the link gone
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(testing_support::awaited()));
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// A program killed before the server restarts, nothing running meanwhile: right after the restart
// it is not waited for, since its own record tells that its process is gone from this computer;
// a program of another computer still is, for the time the programs take to take their holds again.
TEST_F(ServerTest, AProgramKilledBeforeARestartIsNotWaitedForAfterIt)
{
    filled(location).Close();
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    const qint32 key = serverLockKey(location, QStringLiteral("test.hold."));
    QProcess program;
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/soltena_peer"), {QStringLiteral("hold-write"), location});
    ASSERT_TRUE(program.waitForReadyRead(testing_support::awaited()));
    ASSERT_EQ(program.readLine().trimmed(), "held") << program.readAllStandardError().toStdString();
    program.kill();
    ASSERT_TRUE(program.waitForFinished(testing_support::awaited()));
    recordElsewhere(location, key);
    server.stop();
    server.start(false);
    std::vector<QString> awaited;
    EXPECT_TRUE(within(30, [&] { return errorOf([&] { serverHolders(location, key, 1, &awaited); }) == 0; }));
    EXPECT_EQ(awaited, std::vector<QString>{QStringLiteral("PC7 Soltena")});
}

// Workstations cloned from one disk image share their machine id: after a restart a program of
// another name is awaited as another computer's (its link is still coming back), while one of this
// computer's own name in a boot that has ended is forgotten at once. The programs' links are held
// back (stopped) across the restart, as a desk still reconnecting is.
TEST_F(ServerTest, AWorkstationClonedFromThisOneIsAwaitedAfterARestartAsAnotherComputer)
{
    filled(location).Close();
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    const qint32 key = serverLockKey(location, QStringLiteral("test.hold."));
    const QString machine = QStringLiteral("0123456789abcdef0123456789abcdef");
    // The looking desk: the image's machine id, a name and a boot of its own.
    computerNameStandIn = QStringLiteral("desk-b");
    machineIdStandIn = machine.toUtf8();
    bootIdStandIn = "boot-of-desk-b";
    const auto restore = qScopeGuard([] {
        computerNameStandIn.clear();
        machineIdStandIn.clear();
        bootIdStandIn.clear();
    });
    struct Case {
        const char *what;
        const char *computer;
        bool awaited;
    };
    const Case cases[] = {
        {"a clone of this computer, named otherwise", "desk-a", true},
        {"this computer in a boot that has ended", "desk-b", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QProcess program;
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/soltena_peer"),
                      {QStringLiteral("hold-write"), location, QString::fromLatin1(c.computer), machine, QStringLiteral("boot-of-the-peer")});
        ASSERT_TRUE(program.waitForReadyRead(testing_support::awaited()));
        ASSERT_EQ(program.readLine().trimmed(), "held") << program.readAllStandardError().toStdString();
        const auto end = qScopeGuard([&] {
            program.kill();
            program.waitForFinished(20000);
        });
        ::kill(static_cast<pid_t>(program.processId()), SIGSTOP);
        server.stop();
        server.start(false);
        std::vector<QString> awaited;
        EXPECT_TRUE(within(30, [&] { return errorOf([&] { serverHolders(location, key, 1, &awaited); }) == 0; }));
        EXPECT_EQ(awaited, c.awaited ? std::vector<QString>{QStringLiteral("PC1 Soltena")} : std::vector<QString>{});
        if (c.awaited)
            EXPECT_EQ(errorOf([&] { ServerHold::take(location, key, 1, true, QStringLiteral("PC2 Admintra")); }), daoLocked);
        Database db = DBEngine::Workspaces(0).OpenDatabase(location);
        EXPECT_EQ(column(db, QStringLiteral("SELECT count(*)::text AS Kana FROM public.soltena_running")),
                  QStringList{c.awaited ? QStringLiteral("1") : QStringLiteral("0")});
        db.Execute(QStringLiteral("DELETE FROM public.soltena_running"));
        db.Close();
    }
}

// A checkpoint (an administrator's, a periodic one, a base backup's) is no restart: once the server
// has taken connections long enough since its restart or its recovery, a program of another
// computer that held the database before is not waited for, checkpoint or not.
TEST_F(ServerTest, ACheckpointAfterARestartOrARecoveryStartsNoWait)
{
    filled(location).Close();
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    const qint32 key = serverLockKey(location, QStringLiteral("test.hold."));
    // Awaited for long, so that only the server's own start or recovery ends the wait here.
    const int retake = serverHoldRetakeSeconds, forget = serverForgetEndedSeconds;
    serverHoldRetakeSeconds = 60;
    serverForgetEndedSeconds = 4;
    const auto restore = qScopeGuard([&] {
        serverHoldRetakeSeconds = retake;
        serverForgetEndedSeconds = forget;
    });
    ServerHold::take(location, key, 1, false, QStringLiteral("PC9 Soltena")).reset(); // the record made
    struct Case {
        const char *what;
        std::function<void()> restart;
    };
    const std::vector<Case> cases = {
        {"a restart",
         [&] {
             server.stop();
             server.start(false);
         }},
        {"a server process killed", [&] { server.crashBackend(true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        recordElsewhere(location, key);
        c.restart();
        // Awaited right after, as a desk still taking its hold again is.
        std::vector<QString> awaited;
        EXPECT_TRUE(within(30, [&] { return errorOf([&] { serverHolders(location, key, 1, &awaited); }) == 0; }));
        EXPECT_EQ(awaited, std::vector<QString>{QStringLiteral("PC7 Soltena")});
        // Up long enough (the checkpoint that ends a recovery is kept to the second), then a checkpoint.
        QThread::sleep(serverForgetEndedSeconds + 2);
        ASSERT_TRUE(server.executeIn(QStringLiteral("postgres"), {QStringLiteral("CHECKPOINT")}));
        EXPECT_EQ(errorOf([&] { serverHolders(location, key, 1, &awaited); }), 0);
        EXPECT_TRUE(awaited.empty()) << awaited.size();
        std::unique_ptr<ServerHold> run;
        // The run goes ahead at once, taking over what it found gone.
        EXPECT_EQ(errorOf([&] {
                      run = ServerHold::take(location, key, 1, true, QStringLiteral("PC2 Admintra"));
                      if (run)
                          run->takeOver();
                  }),
                  0);
        EXPECT_TRUE(run);
        run.reset();
        Database db = DBEngine::Workspaces(0).OpenDatabase(location);
        db.Execute(QStringLiteral("DELETE FROM public.soltena_running"));
        db.Close();
    }
}

// A workstation killed long before the server restarts (its record stays as it was) is forgotten by
// the programs that run meanwhile: after the restart a management run waits only for those the
// restart cut off, and here, with none, goes ahead at once.
TEST_F(ServerTest, AWorkstationGoneBeforeARestartIsNotWaitedForAfterIt)
{
    OwnedDatabase owned(path(QString()));
    ASSERT_FALSE(owned.location.isEmpty());
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    filled(owned.location).Close();
    const qint32 key = serverLockKey(owned.location, QStringLiteral("test.hold."));
    ServerHold::take(owned.location, key, 1, false, QStringLiteral("PC3 Soltena")).reset(); // the record made
    ASSERT_TRUE(server.executeIn(owned.name(),
                                 {QStringLiteral("INSERT INTO public.soltena_running (token, lock_key, lock_no, pid, name, started) "
                                                 "VALUES ('killed', %1, 1, 999999, 'PC4 Soltena', pg_postmaster_start_time())")
                                      .arg(quint32(key)),
                                  QStringLiteral("INSERT INTO public.soltena_running_alive VALUES ('killed')")}));
    // Another workstation works meanwhile, and lets go before the restart.
    std::unique_ptr<ServerHold> working = ServerHold::take(owned.location, key, 1, false, QStringLiteral("PC1 Soltena"));
    ASSERT_TRUE(working);
    working.reset();

    server.stop(true);
    server.start(false);
    ASSERT_TRUE(server.running());
    std::unique_ptr<ServerHold> run;
    int error = 0;
    QElapsedTimer clock;
    clock.start();
    do {
        error = errorOf([&] { run = ServerHold::take(owned.location, key, 1, true, QStringLiteral("PC2 Admintra")); });
        if (error != daoConnectFailed)
            break;
        QThread::msleep(50); // the server takes connections again
    } while (clock.elapsed() < 30000);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(run);
}

// Workstations killed while the server ran, and the server restarted twice with nothing running on
// the database between: once the server has taken connections long enough for any running
// program to hold its lock again, the next lock reset and management run forget them and neither
// waits, the first time.
TEST_F(ServerTest, WorkstationsEndedBeforeRestartsAreForgottenByTheNextLockResetAndManagementRun)
{
    OwnedDatabase owned(path(QString()));
    ASSERT_FALSE(owned.location.isEmpty());
    testing_support::ThrowawayServer &server = testing_support::ThrowawayServer::instance();
    filled(owned.location).Close();
    const qint32 key = serverLockKey(owned.location, QStringLiteral("test.hold."));
    ServerHold::take(owned.location, key, 1, false, QStringLiteral("PC9 Soltena")).reset(); // the record made
    QStringList killed;
    for (int pc = 1; pc <= 6; ++pc)
        killed << QStringLiteral("INSERT INTO public.soltena_running (token, lock_key, lock_no, pid, name, started) "
                                 "VALUES ('killed%1', %2, 1, %3, 'PC%1 Soltena', pg_postmaster_start_time())")
                      .arg(pc)
                      .arg(quint32(key))
                      .arg(999990 + pc)
               << QStringLiteral("INSERT INTO public.soltena_running_alive VALUES ('killed%1')").arg(pc);
    ASSERT_TRUE(server.executeIn(owned.name(), killed));
    const int shipped = serverForgetEndedSeconds;
    serverForgetEndedSeconds = 2;
    const auto restore = qScopeGuard([&] { serverForgetEndedSeconds = shipped; });
    for (int restart = 0; restart < 2; ++restart) {
        server.stop();
        server.start(false);
        ASSERT_TRUE(server.running());
    }
    // Up longer than a running program takes to hold its lock again (the checkpoint's time is kept
    // to the second).
    QThread::sleep(serverForgetEndedSeconds + 2);
    // The lock reset: nobody holds the database, and nobody is awaited.
    std::vector<QString> awaited;
    EXPECT_TRUE(serverHolders(owned.location, key, 1, &awaited).empty());
    EXPECT_TRUE(awaited.empty()) << awaited.size();
    // The management run goes ahead at once.
    std::unique_ptr<ServerHold> run;
    EXPECT_EQ(errorOf([&] { run = ServerHold::take(owned.location, key, 1, true, QStringLiteral("PC2 Admintra")); }), 0);
    EXPECT_TRUE(run);
}

// Schemas a version-up or re-create that was killed left beside the database are removed at the
// next start, as the temporary files of such a run are: only those of a process of this computer
// that is gone; the next management run, alone on the database, removes every one, whatever
// computer's it is.
TEST_F(ServerTest, SchemasAKilledBuildLeftAreRemovedAtTheNextStartOrRun)
{
    filled(location).Close();
    const QString me = computerName();
    const QString gone = databaseBeside(location, QStringLiteral(".%1.2147483646.1.tmp").arg(me));
    const QString running = databaseBeside(location, QStringLiteral(".%1.%2.1.tmp").arg(me).arg(::getppid()));
    const QString elsewhere = databaseBeside(location, QStringLiteral(".otherpc.2147483646.1.tmp"));
    const QString named = databaseBeside(location, QStringLiteral(".bak.2.1.5.001"));
    // Another ward, named as this one and ".w3", and its builds: never this ward's.
    const QString ward = databaseBeside(location, QStringLiteral(".w3"));
    const QString wardsBuild = databaseBeside(ward, QStringLiteral(".vm.999999.1.tmp"));
    const QString wardsBuildHere = databaseBeside(ward, QStringLiteral(".%1.2147483646.1.tmp").arg(me));
    for (const QString &copy : {gone, running, elsewhere, named, ward, wardsBuild, wardsBuildHere})
        copyDatabase(location, copy);
    const auto removed = qScopeGuard([&] {
        for (const QString &other : {named, ward, wardsBuild, wardsBuildHere})
            if (databaseExists(other))
                removeDatabase(other);
    });
    removeAbandonedBuilds(location);
    EXPECT_FALSE(databaseExists(gone));
    for (const QString &kept : {location, running, elsewhere, named, ward, wardsBuild, wardsBuildHere})
        EXPECT_TRUE(databaseExists(kept)) << kept.toStdString();
    // A management run alone on the database: no build of any computer's can be under way beside it.
    std::unique_ptr<ServerHold> run =
        ServerHold::take(location, serverLockKey(location, QStringLiteral("test.hold.")), 1, true, QStringLiteral("PC2 Admintra"));
    ASSERT_TRUE(run);
    for (const QString &left : {running, elsewhere})
        EXPECT_FALSE(databaseExists(left)) << left.toStdString();
    for (const QString &kept : {location, named, ward, wardsBuild, wardsBuildHere})
        EXPECT_TRUE(databaseExists(kept)) << kept.toStdString();
}

// What the server says besides its answers (a NOTICE as a schema goes with its tables) stays off
// the terminal.
TEST_F(ServerTest, TheServersNoticesDoNotReachStandardError)
{
    filled(location).Close();
    const QByteArray written = standardErrorOf([&] { removeDatabase(location); });
    EXPECT_TRUE(written.isEmpty()) << written.toStdString();
    EXPECT_FALSE(databaseExists(location));
}
