#pragma once
// The link between programs that stands in for DDE. A program serves a topic, named
// "Application|Topic" ("Relaydex|frmControl"), with its items; another program opens a link to the
// topic and pokes a text into an item. The link is a local socket in a folder of this user that no
// one else may enter (mode 0700, checked before every use), the socket itself is the user's only,
// and both ends check that the other end runs as the same user. So only the same user's programs on
// this computer reach a topic, and only programs of the same program folder.
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace platform {

constexpr int errDdeNoPartner = 282; // no program answers the link
constexpr int errDdeRefused = 285;   // the partner does not serve the item
constexpr int errDdeTimeout = 286;   // the partner did not answer in time

// The private folder of the links: "soltena-link" in the user's runtime folder (XDG_RUNTIME_DIR),
// or "soltena-<uid>" in the temporary folder. Made with mode 0700 when missing; "" when it exists
// but is not this user's private folder.
QString ddeFolder();
// Where the socket of a topic of this program folder lies; "" when the topic's name is not a plain
// "Application|Topic".
QString ddeSocketPath(const QString &linkTopic);

// The serving side. A poke runs the item's handler among the other window events, after the
// partner has been told that the text arrived.
class DdeServer : public QObject {
public:
    explicit DdeServer(const QString &linkTopic, QObject *parent = nullptr);
    ~DdeServer() override;
    // Starts serving; false when another running program serves the topic or the folder is not private.
    bool listen();
    void setItem(const QString &item, std::function<void(const QString &data)> onPoke);

private:
    void accept();
    void read(QLocalSocket *socket);
    QString topic_;
    std::unique_ptr<QLocalServer> server_;
    std::map<QString, std::function<void(const QString &)>> items_;
};

// The client side. Failures raise PlatformError with the numbers above.
class DdeLink {
public:
    DdeLink();
    ~DdeLink();
    // Opens the link to a topic and item; 282 when no program serves the topic.
    void open(const QString &linkTopic, const QString &item);
    // Pokes a text into the item and waits up to `timeoutMs` for the partner's answer:
    // 282 when the link is not open or the partner went away, 285 when it does not serve the item,
    // 286 when it did not answer in time.
    void poke(const QString &text, int timeoutMs);
    void close();
    bool isOpen() const;

private:
    std::unique_ptr<QLocalSocket> socket_;
    QString item_;
};

} // namespace platform
