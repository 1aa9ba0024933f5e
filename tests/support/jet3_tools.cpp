#include "support/jet3_writer.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace testing_support {

namespace {

QString runTool(const QString &tool, const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MDB_JET3_CHARSET"), QStringLiteral("CP932"));
    env.insert(QStringLiteral("MDBICONV"), QStringLiteral("UTF-8"));
    p.setProcessEnvironment(env);
    p.start(tool, arguments);
    const bool ran = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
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
    const QString out = runTool(QStringLiteral("mdb-export"),
                                {QStringLiteral("-H"), QStringLiteral("-Q"), QStringLiteral("-d"), QStringLiteral("|"),
                                 QStringLiteral("-0"), QStringLiteral("(null)"), QStringLiteral("-T"),
                                 QStringLiteral("%Y-%m-%d %H:%M:%S"), path, table});
    return out.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace testing_support
