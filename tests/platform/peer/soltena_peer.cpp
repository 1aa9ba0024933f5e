// A second program for the tests of the links between programs.
//   SOLTENA_PEER_ARGS=<file> soltena_peer [args...]   writes its arguments and working folder to <file>,
//                                                      and the access word it was handed to <file>.word
//   soltena_peer serve <topic> <item>                  serves a topic; prints "ready", then each poke;
//                                                      ends after the text "Quit"
//   soltena_peer connect-as <uid> <socket path>        drops to another user and tries the socket;
//                                                      prints "connected" or "refused"
//   soltena_peer idle                                  ends on signals as the programs do; prints
//                                                      "idle" and runs its event loop
//   soltena_peer blocked <fifo>                        the same, but held in the open of the FIFO,
//                                                      after printing "blocked"
//   soltena_peer hold-write <location> [<computer> <machine id> <boot id>]
//                                                      holds the server database as a program does
//                                                      ("held"), ends on signals as the programs do,
//                                                      its shut-down writing to the database first;
//                                                      as the named computer in that boot, where
//                                                      given (a clone of this one)
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/db/dao.h"
#include "platform/db/server_hold.h"
#include "platform/files/paths.h"
#include "platform/system/dde.h"
#include "platform/system/runtime.h"
#include "platform/ui/application.h"

namespace {
void say(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    if (const QString out = qEnvironmentVariable("SOLTENA_PEER_ARGS"); !out.isEmpty()) {
        QFile f(out + QStringLiteral(".part"));
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        f.write((QDir::currentPath() + u'\n').toUtf8());
        for (const QString &a : args)
            f.write((a + u'\n').toUtf8());
        f.close();
        if (const QByteArray word = qgetenv("SOLTENA_ACCESS_WORD"); !word.isNull()) {
            QFile w(out + QStringLiteral(".word"));
            if (!w.open(QIODevice::WriteOnly) || w.write(word) != word.size())
                return 2;
        }
        return QFile::rename(out + QStringLiteral(".part"), out) ? 0 : 2;
    }

    if (args.size() == 3 && args[0] == QStringLiteral("serve")) {
        platform::DdeServer server(args[1]);
        server.setItem(args[2], [&](const QString &data) {
            say(QStringLiteral("poke ") + data);
            if (data == QStringLiteral("Quit"))
                app.quit();
        });
        if (!server.listen()) {
            say(QStringLiteral("cannot serve"));
            return 1;
        }
        say(QStringLiteral("ready"));
        QTimer::singleShot(30000, &app, [&] { app.exit(3); });
        return app.exec();
    }

    if (args.size() == 3 && args[0] == QStringLiteral("connect-as")) {
        const uid_t uid = static_cast<uid_t>(args[1].toUInt());
        if (::setgid(uid) != 0 || ::setuid(uid) != 0) {
            say(QStringLiteral("cannot change user"));
            return 1;
        }
        QLocalSocket s;
        s.connectToServer(args[2]);
        say(s.waitForConnected(2000) ? QStringLiteral("connected") : QStringLiteral("refused"));
        return 0;
    }
    if (args.size() == 1 && args[0] == QStringLiteral("idle")) {
        platform::endOnSignals();
        say(QStringLiteral("idle"));
        return app.exec();
    }

    if (args.size() == 2 && args[0] == QStringLiteral("blocked")) {
        platform::endOnSignals();
        say(QStringLiteral("blocked"));
        // Waits for a writer that never comes.
        const int fd = ::open(QFile::encodeName(args[1]).constData(), O_RDONLY);
        say(QStringLiteral("opened"));
        ::close(fd);
        return app.exec();
    }
    if ((args.size() == 2 || args.size() == 5) && args[0] == QStringLiteral("hold-write")) {
        if (args.size() == 5) {
            platform::computerNameStandIn = args[2];
            platform::machineIdStandIn = args[3].toUtf8();
            platform::bootIdStandIn = args[4].toUtf8();
        }
        platform::Database db = platform::DBEngine::Workspaces(0).OpenDatabase(args[1]);
        const std::unique_ptr<platform::ServerHold> hold = platform::ServerHold::take(
            args[1], platform::serverLockKey(args[1], QStringLiteral("test.hold.")), 1, false, QStringLiteral("PC1 Soltena"));
        platform::setShutDown([&db] {
            try {
                db.Execute(QStringLiteral("UPDATE tblNames SET Kind = 3"));
            } catch (const platform::PlatformError &) {
            }
        });
        platform::endOnSignals();
        say(hold ? QStringLiteral("held") : QStringLiteral("not held"));
        return app.exec();
    }
    return 1;
}
