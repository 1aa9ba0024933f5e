/*
 * Carries short texts between programs of one user over a local socket. Both ends derive the same
 * socket path from the topic and the program folder, and each checks the other's user id once
 * connected. The client sends a frame, a four-byte big-endian length followed by a QDataStream
 * payload of mark, item and text, and waits for a reply of one byte. The server answers each
 * complete frame before it runs the item's handler. DdeLink::open must succeed before poke, and
 * DdeServer works from socket signals, so it needs a running event loop.
 */
#include "platform/system/dde.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QtEndian>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/paths.h"
#include "platform/system/runtime.h"

namespace platform {

namespace {
constexpr quint32 kMagic = 0x53444445; // marks a poke of this link
constexpr quint32 kMaxFrame = 64 * 1024;
constexpr char kReplyOk = 0;
constexpr char kReplyNoItem = 1;

// A folder of this user only: created 0700 when missing; refused when it is a link, someone
// else's, or open to others (anything in it could have been put there by them).
bool privateFolder(const QString &path)
{
    // lstat looks at the entry itself, so a link is seen as a link and fails S_ISDIR. If another
    // process makes the folder between the first lstat and mkdir, EEXIST is accepted and the
    // second lstat fetches what is there now, which must pass the same test as a folder that was
    // there before.
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0) {
        if (errno != ENOENT || (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) || ::lstat(p.constData(), &st) != 0)
            return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool peerIsThisUser(qintptr descriptor)
{
    // The kernel supplies these credentials, not the other program, so they do not depend on
    // anything sent over the link.
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

bool plainName(const QString &s)
{
    // The names become part of a file name. With no slash they cannot lead out of the folder, and
    // with no dot the dots that ddeSocketPath puts between the parts stay unambiguous.
    if (s.isEmpty() || s.size() > 64)
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'-')
            return false;
    return true;
}

QByteArray pokeFrame(const QString &item, const QString &data)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // A QString is streamed as a four-byte length and two bytes for each UTF-16 unit. Item "A"
    // with text "B" makes 4 + 6 + 6 = 16 bytes of payload, so the frame has 20 bytes and begins
    // with 00 00 00 10.
    out << kMagic << item << data;
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(payload.size()), frame.data());
    return frame + payload;
}
} // namespace

QString ddeFolder()
{
    // Both programs must see the same runtime or temporary folder, or they look for the socket in
    // different places. The user id in the fallback name keeps users apart in a shared temporary
    // folder.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QFileInfo(runtime).isDir()
                               ? runtime + QStringLiteral("/soltena-link")
                               : QDir::tempPath() + QStringLiteral("/soltena-") + QString::number(::getuid());
    return privateFolder(folder) ? folder : QString();
}

QString ddeSocketPath(const QString &linkTopic)
{
    const QStringList parts = linkTopic.split(u'|');
    if (parts.size() != 2 || !plainName(parts[0]) || !plainName(parts[1]))
        return {};
    const QString folder = ddeFolder();
    if (folder.isEmpty())
        return {};
    // Each program folder has links of its own: two installations of one user never reach each other.
    const QString real = QFileInfo(programFolder()).canonicalFilePath();
    // The canonical path makes a folder reached through a link hash to the same place. When it
    // cannot be resolved, the path is hashed as given. Sixteen hexadecimal digits fit in a file
    // name whatever the length of the folder's path.
    const QByteArray place =
        QCryptographicHash::hash(QFile::encodeName(real.isEmpty() ? programFolder() : real), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return folder + u'/' + parts[0] + u'.' + parts[1] + u'.' + QString::fromLatin1(place);
}

// ---- Server ----

DdeServer::DdeServer(const QString &linkTopic, QObject *parent) : QObject(parent), topic_(linkTopic) {}

// Defined here and not in the header, where QLocalServer is only declared: unique_ptr needs the
// complete type to delete it.
DdeServer::~DdeServer() = default;

bool DdeServer::listen()
{
    const QString path = ddeSocketPath(topic_);
    if (path.isEmpty())
        return false;
    // A topic is served once: a live socket is left alone, one left by a program that ended
    // without closing it is replaced. (Listening would replace any socket file in place.)
    if (QFileInfo::exists(path)) {
        // A connection within half a second proves that the topic is served. Otherwise the socket
        // file is taken as left over and removed.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500))
            return false;
        QLocalServer::removeServer(path);
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path))
        return false;
    connect(server_.get(), &QLocalServer::newConnection, this, [this] { accept(); });
    return true;
}

void DdeServer::setItem(const QString &item, std::function<void(const QString &)> onPoke)
{
    // A second call for the same item replaces its handler. An empty handler still makes the item
    // a served one: the poke is answered with success and the text dropped.
    items_[item] = std::move(onPoke);
}

void DdeServer::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QLocalSocket *s = server_->nextPendingConnection()) {
        // Connected before the user check, so that a refused socket is also deleted once it is
        // aborted.
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        if (!peerIsThisUser(s->socketDescriptor())) {
            s->abort();
            continue;
        }
        connect(s, &QLocalSocket::readyRead, this, [this, s] { read(s); });
    }
}

void DdeServer::read(QLocalSocket *s)
{
    // A handler may destroy this server or the socket while the loop runs. The loop condition
    // tests the socket, and `self` is tested after the handler, before items_ is used again.
    QPointer<QObject> self(this);
    QPointer<QLocalSocket> socket(s);
    while (socket && socket->bytesAvailable() >= 4) {
        // The length is only peeked at. If the rest of the frame has not arrived, it stays in the
        // buffer and the next readyRead starts again from the same four bytes.
        const QByteArray head = socket->peek(4);
        const quint32 len = qFromBigEndian<quint32>(head.constData());
        // Checked before the payload is waited for, so a huge length cannot make the server go on
        // collecting data.
        if (len > kMaxFrame) {
            socket->abort();
            return;
        }
        if (socket->bytesAvailable() < 4 + static_cast<qint64>(len))
            return;
        socket->skip(4);
        const QByteArray payload = socket->read(len);
        QDataStream in(payload);
        quint32 magic = 0;
        QString item, data;
        in >> magic >> item >> data;
        if (in.status() != QDataStream::Ok || magic != kMagic) {
            socket->abort();
            return;
        }
        const auto it = items_.find(item);
        const bool served = it != items_.end();
        // The partner hears that the text arrived before the handler runs: the handler may end this program.
        socket->write(served ? &kReplyOk : &kReplyNoItem, 1);
        // write only fills the socket's buffer, and flush hands the byte to the system before a
        // handler can end the program.
        socket->flush();
        if (served) {
            // A copy, since the handler may replace its own entry through setItem or destroy the
            // map while it is running.
            const auto handler = it->second;
            if (handler)
                handler(data);
            if (!self)
                return;
        }
    }
}

// ---- Client ----

DdeLink::DdeLink() = default;
DdeLink::~DdeLink() = default;

void DdeLink::open(const QString &linkTopic, const QString &item)
{
    // The old link goes first, so a failed open leaves the link closed and not still tied to the
    // earlier topic.
    close();
    const QString path = ddeSocketPath(linkTopic);
    if (path.isEmpty() || !QFileInfo::exists(path))
        throw PlatformError(errDdeNoPartner);
    auto s = std::make_unique<QLocalSocket>();
    s->connectToServer(path);
    if (!s->waitForConnected(1000) || !peerIsThisUser(s->socketDescriptor()))
        throw PlatformError(errDdeNoPartner);
    socket_ = std::move(s);
    item_ = item;
}

void DdeLink::poke(const QString &text, int timeoutMs)
{
    if (!isOpen())
        throw PlatformError(errDdeNoPartner);
    QElapsedTimer clock;
    clock.start();
    // Writing and waiting share one time limit: with 1000 ms, a write that took 300 leaves 700 for
    // the answer. The floor of 0 matters because Qt takes -1 as waiting without limit.
    const auto remaining = [&] { return std::max(0, timeoutMs - static_cast<int>(clock.elapsed())); };
    const auto fail = [&]() -> void {
        // A wait also fails when the partner has gone, so the connection's state decides between
        // the two errors.
        if (!isOpen()) {
            close();
            throw PlatformError(errDdeNoPartner);
        }
        throw PlatformError(errDdeTimeout);
    };
    socket_->write(pokeFrame(item_, text));
    while (socket_->bytesToWrite() > 0)
        if (!socket_->waitForBytesWritten(remaining()))
            fail();
    while (socket_->bytesAvailable() < 1)
        if (!socket_->waitForReadyRead(remaining()))
            fail();
    // Starts as a refusal, so a read that delivers nothing is not taken for success.
    char reply = kReplyNoItem;
    socket_->read(&reply, 1);
    if (reply != kReplyOk)
        throw PlatformError(errDdeRefused);
}

void DdeLink::close()
{
    // abort closes at once and drops what is still unsent, where an orderly disconnect would first
    // try to write it.
    if (socket_)
        socket_->abort();
    socket_.reset();
}

bool DdeLink::isOpen() const { return socket_ && socket_->state() == QLocalSocket::ConnectedState; }

} // namespace platform
