// Japanese typed with the desktop's real input method: the session program (session/ime_session.cpp)
// runs in a desktop session of its own (a virtual X server, a D-Bus session bus, ibus with mozc),
// as a user other than root, for mozc refuses to run as root.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// Gives a folder and what it holds to a user.
bool giveTo(const QString &folder, uid_t uid, gid_t gid)
{
    if (::chown(QFile::encodeName(folder).constData(), uid, gid) != 0)
        return false;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (f.isDir() ? !giveTo(f.filePath(), uid, gid)
                      : ::chown(QFile::encodeName(f.filePath()).constData(), uid, gid) != 0)
            return false;
    }
    return true;
}

} // namespace

TEST(ImeEngineTest, JapaneseTypedWithTheRealInputMethodLandsWhereItWasTyped)
{
    const bool root = ::geteuid() == 0;
    for (const char *tool : {"Xvfb", "ibus-daemon", "ibus", "dbus-run-session", "xdotool", "bash", root ? "setpriv" : "env"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs the input-method session)";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The program and the session script are copied beside the session's home, where the session's
    // user may run them wherever the build lies.
    const QString program = dir.filePath(QStringLiteral("ime_session"));
    const QString script = dir.filePath(QStringLiteral("ime-session"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(IME_SESSION), program));
    ASSERT_TRUE(QFile::copy(QStringLiteral(IME_SESSION_SCRIPT), script));
    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));

    QStringList command;
    if (root) {
        const passwd *user = ::getpwnam("nobody");
        if (!user)
            GTEST_SKIP() << "no user \"nobody\" to run the input method as (it refuses root)";
        ASSERT_TRUE(giveTo(dir.path(), user->pw_uid, user->pw_gid));
        command << QStringLiteral("setpriv") << QStringLiteral("--reuid=%1").arg(user->pw_uid)
                << QStringLiteral("--regid=%1").arg(user->pw_gid) << QStringLiteral("--clear-groups");
    }
    command << QStringLiteral("env") << QStringLiteral("-i") << QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin")
            << QStringLiteral("LANG=C.UTF-8") << QStringLiteral("TMPDIR=") + dir.path();
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (qEnvironmentVariableIsSet(name))
            command << QString::fromLatin1(name) + u'=' + qEnvironmentVariable(name);
    command << QStringLiteral("dbus-run-session") << QStringLiteral("--") << QStringLiteral("bash")
            << script << home << program;

    QProcess session;
    session.setProcessChannelMode(QProcess::MergedChannels);
    session.start(command.takeFirst(), command);
    ASSERT_TRUE(session.waitForStarted());
    const bool finished = session.waitForFinished(10 * 60 * 1000);
    const QString output = QString::fromUtf8(session.readAll());
    if (!finished) {
        session.kill();
        session.waitForFinished();
        FAIL() << "the input-method session did not end:\n" << output.toStdString();
    }
    if (session.exitCode() == 77) {
        const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
        QString reason;
        for (const QString &line : lines)
            if (line.startsWith(QStringLiteral("session: ")))
                reason = line.mid(9);
        GTEST_SKIP() << "the input method could not start: " << reason.toStdString();
    }
    EXPECT_EQ(session.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(session.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ]"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("[  SKIPPED ]"))) << output.toStdString();
}
