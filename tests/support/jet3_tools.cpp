/*
 * Reads database files through the command-line programs mdb-tables and mdb-export, so that tests
 * have a reading of the tables independent of the project's own code. Each reader passes its
 * arguments to one process runner and cuts the returned text into names, rows or key values. A
 * separate lookup gives the path of a sample database.
 */
#include "support/jet3_writer.h"
#include "support/waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace testing_support {

namespace {

// `japanese`: texts read as CP932, as this system's files hold them; else by the file's own code page.
QString runTool(const QString &tool, const QStringList &arguments, bool japanese = true)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (japanese)
        env.insert(QStringLiteral("MDB_JET3_CHARSET"), QStringLiteral("CP932"));
    env.insert(QStringLiteral("MDBICONV"), QStringLiteral("UTF-8"));
    p.setProcessEnvironment(env);
    p.start(tool, arguments);
    // The order matters: the exit status and code mean something only once the process has
    // finished. A program that cannot start also ends up false here.
    const bool ran = p.waitForFinished(awaited()) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // A failure is recorded without stopping the test, so callers still get whatever output there
    // was, perhaps none.
    EXPECT_TRUE(ran) << tool.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

QStringList toolTables(const QString &path)
{
    return runTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path}).split(u'\n', Qt::SkipEmptyParts);
}

QStringList toolRows(const QString &path, const QString &table)
{
    // No header and no quotes; Null is written as (null), which keeps it apart from an empty text.
    // A line end inside a value would split its row in two.
    const QString out = runTool(QStringLiteral("mdb-export"),
                                {QStringLiteral("-H"), QStringLiteral("-Q"), QStringLiteral("-d"), QStringLiteral("|"),
                                 QStringLiteral("-0"), QStringLiteral("(null)"), QStringLiteral("-T"),
                                 QStringLiteral("%Y-%m-%d %H:%M:%S"), path, table});
    return out.split(u'\n', Qt::SkipEmptyParts);
}

std::vector<QStringList> toolKeys(const QString &path, const QString &table, const QStringList &columns)
{
    // Values and rows apart by separators no text of a sample holds (its notes hold line ends).
    const QString out = runTool(QStringLiteral("mdb-export"),
                                {QStringLiteral("-Q"), QStringLiteral("-d"), QStringLiteral("\x1f"), QStringLiteral("-R"),
                                 QStringLiteral("\x1e"), path, table},
                                false);
    QStringList rows = out.split(QChar(0x1E), Qt::SkipEmptyParts);
    std::vector<QStringList> keys;
    if (rows.isEmpty())
        return keys;
    // The header row is kept in this export so that columns are found by name: with header A, B, C
    // and columns C, A, each key takes values 2 and 0.
    const QStringList header = rows.takeFirst().split(QChar(0x1F));
    for (const QString &row : rows) {
        const QStringList values = row.split(QChar(0x1F));
        QStringList key;
        for (const QString &c : columns)
            key << values.value(header.indexOf(c));
        keys.push_back(key);
    }
    return keys;
}

QString jetSampleFile()
{
    // A path set this way is returned without checking that the file exists.
    if (const QString set = qEnvironmentVariable("SOLTENA_ORACLES"); !set.isEmpty())
        return set + QStringLiteral("/jet/nwind.mdb");
    // The shared folder stands beside the repository, which holds the build and its test programs.
    for (QDir d(QCoreApplication::applicationDirPath()); !d.isRoot(); d.cdUp())
        if (const QString file = d.filePath(QStringLiteral("shared/oracles/jet/nwind.mdb")); QFileInfo::exists(file))
            return file;
    // Empty when no folder above the program holds the sample.
    return {};
}

} // namespace testing_support
