// Reading a database server's location, and what is shown of it: the client library's own parser
// reads `FileLabelDB` (a URI or the keyword form, a schema's name after '#'); what boxes, captions
// and logs show is built from the options it parsed, with every password left out; a value that
// does not parse is shown not at all.
#include "platform/db/dao_server_engine.h"
#include "platform/system/lasting.h"

#include <QRegularExpression>
#include <QUrl>

#include <libpq-fe.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace platform {

namespace serverdb {

namespace {
// The value past a drive's "X:\" at its start: the colon of a drive letter is none of a connection's.
QString pastDrive(const QString &value)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return drive.match(value).hasMatch() ? value.mid(3) : value;
}

// A file name of this system holds no ':' but its drive's: a value that holds one is a server's
// address written without its scheme or with it mistyped, or cut short, and what follows the ':'
// may be its password.
bool colonBeyondDrive(const QString &value) { return pastDrive(value).contains(u':'); }
} // namespace

// A user and a password before a host, as a URI writes them ("user:secret@host"): in a value the
// client took for something else (a server address pasted as a database name, a file name that is
// a server address without its scheme), its password.
bool userAndPassword(const QString &value)
{
    const QString rest = pastDrive(value);
    const qsizetype colon = rest.indexOf(u':');
    return colon >= 0 && rest.indexOf(u'@', colon) > colon;
}

namespace {

using Options = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

Options parsed(const QString &conninfo)
{
    // Whatever the client reads as a connection holds a keyword's "=" or a URI's "://": a plain file
    // name is none, and is judged without loading the client library a ward on a file never needs.
    if (!conninfo.contains(u'=') && !conninfo.contains(QLatin1String("://")))
        return Options(nullptr, &PQconninfoFree);
    char *error = nullptr;
    Options options(PQconninfoParse(conninfo.toUtf8().constData(), &error), &PQconninfoFree);
    PQfreemem(error);
    return options;
}

} // namespace

// A value that may hold a secret beside what it names: a URI or a connection of the keyword form
// inside an option (the client serves only the outer one), or a user and password before a host.
// Never shown.
bool mayHoldSecret(const QString &value)
{
    return value.contains(QLatin1String("://")) || userAndPassword(value) || (value.contains(u'=') && parsed(value));
}

namespace {

bool secretOption(const char *keyword) { return qstrcmp(keyword, "password") == 0 || qstrcmp(keyword, "sslpassword") == 0; }

// A user written with a ':' ("soltena:secret") holds what a URI writes as its password.
bool userWithPassword(const char *keyword, const char *value)
{
    return qstrcmp(keyword, "user") == 0 && value && std::strchr(value, ':');
}

bool holdsPassword(const PQconninfoOption *options, int depth = 0)
{
    for (const PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val || !*o->val)
            continue;
        if (secretOption(o->keyword) || userWithPassword(o->keyword, o->val))
            return true;
        // A connection pasted into an option (a URI as the database's name) is read as the client
        // would read it on its own: its password is one written in the parameter file too.
        const QString value = QString::fromUtf8(o->val);
        if (userAndPassword(value))
            return true;
        if (depth < 2)
            if (const Options inner = parsed(value); inner && holdsPassword(inner.get(), depth + 1))
                return true;
    }
    return false;
}

// The ports the client can use: a number for each host. A password typed into a URI unencoded
// ("user:pa/ss@host") reads as a host and its port; such a port is no port, and the value is
// refused unshown rather than shown with the password in it.
bool portsUsable(const PQconninfoOption *options)
{
    static const QRegularExpression numbers(QStringLiteral("^[0-9]*(,[0-9]*)*$"));
    for (const PQconninfoOption *o = options; o->keyword; ++o)
        if (qstrcmp(o->keyword, "port") == 0 && o->val && !numbers.match(QString::fromUtf8(o->val)).hasMatch())
            return false;
    return true;
}

// A URI's '@' after the end of its host and port, unencoded, ends what the writer meant as its
// password: one that holds '/' ("user:12/34@host/db") reads as a host, a port and a database name
// that holds the rest. Such a value is refused unshown; a database name holding '@' is written "%40".
bool atInUriPath(const QString &conninfo)
{
    const qsizetype from = conninfo.indexOf(QLatin1String("://"));
    const qsizetype path = conninfo.indexOf(u'/', from + 3);
    if (path < 0)
        return false;
    const qsizetype query = conninfo.indexOf(u'?', path);
    return conninfo.mid(path, query < 0 ? -1 : query - path).contains(u'@');
}

// A schema's name after '#', written as in a web address: a character of the connection's own
// grammar there means the '#' was one of a value's characters.
bool schemaText(const QString &fragment)
{
    for (const QChar c : fragment)
        if (c.isSpace() || QStringView(u"=&?#/@:'\"\\").contains(c))
            return false;
    return true;
}

// What boxes, captions and logs show of a connection: its options as the client read them, the
// passwords and every value that may hold one (mayHoldSecret) left out, in the form it was written in.
// Beside a password, a value holding '@' is left out too: the client ends a URI's password at the
// first '@', so the rest of a password that holds one reads as the host.
bool shownValue(const PQconninfoOption *o, bool beside)
{
    return o->val && !secretOption(o->keyword) && !userWithPassword(o->keyword, o->val) && !mayHoldSecret(QString::fromUtf8(o->val)) &&
           !(beside && std::strchr(o->val, '@'));
}

QString shownOf(const PQconninfoOption *options, bool uri, const QString &fragment, bool beside = false)
{
    std::vector<std::pair<QByteArray, QString>> given;
    for (const PQconninfoOption *o = options; o->keyword; ++o)
        if (shownValue(o, beside))
            given.emplace_back(o->keyword, QString::fromUtf8(o->val));
    const auto take = [&given](const char *keyword) -> std::optional<QString> {
        const auto found = std::find_if(given.begin(), given.end(), [&](const auto &g) { return g.first == keyword; });
        if (found == given.end())
            return std::nullopt;
        const QString value = found->second;
        given.erase(found);
        return value;
    };
    if (!uri) {
        const auto quoted = [](QString v) {
            if (!v.isEmpty() && std::none_of(v.begin(), v.end(), [](QChar c) { return c.isSpace() || c == u'\'' || c == u'\\'; }))
                return v;
            v.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
            return u'\'' + v + u'\'';
        };
        QStringList pairs;
        for (const char *first : {"host", "hostaddr", "port", "dbname", "user"})
            if (const auto v = take(first))
                pairs << QString::fromLatin1(first) + u'=' + quoted(*v);
        for (const auto &[keyword, value] : given)
            pairs << QString::fromLatin1(keyword) + u'=' + quoted(value);
        return pairs.join(u' ') + fragment;
    }
    const auto encoded = [](const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v, "/:")); };
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9._~-]+$"));
    QString out = QStringLiteral("postgresql://");
    const std::optional<QString> host = take("host");
    const bool inAddress = host && plainHost.match(*host).hasMatch();
    if (inAddress) {
        if (const auto user = take("user"))
            out += QString::fromLatin1(QUrl::toPercentEncoding(*user)) + u'@';
        out += *host;
        if (const auto port = take("port"))
            out += u':' + *port;
    } else if (host) {
        given.insert(given.begin(), {"host", *host});
    }
    out += u'/';
    if (const auto dbname = take("dbname"))
        out += QString::fromLatin1(QUrl::toPercentEncoding(*dbname));
    QStringList query;
    for (const char *first : {"host", "hostaddr", "port", "user"})
        if (const auto v = take(first))
            query << QString::fromLatin1(first) + u'=' + encoded(*v);
    for (const auto &[keyword, value] : given)
        query << QString::fromLatin1(keyword) + u'=' + encoded(value);
    if (!query.isEmpty())
        out += u'?' + query.join(u'&');
    return out + fragment;
}

} // namespace

Reading readingOf(const QString &location)
{
    Reading r;
    const QString t = location.trimmed();
    if (t.isEmpty())
        return r;
    // The parameter file reads no value out of quotes: quoted, the value is neither a connection
    // nor a file name (a Windows name holds no '"').
    if (t.startsWith(u'"') || t.endsWith(u'"')) {
        r.form = DatabaseForm::Unreadable;
        return r;
    }
    // As the client tells a URI from the keyword form.
    const bool uri = t.startsWith(QLatin1String("postgresql://")) || t.startsWith(QLatin1String("postgres://"));
    // The schema follows the first '#' that ends a connection the client reads and begins a
    // schema's name; a '#' inside a quoted or percent-encoded value is the value's. Every way
    // the value could be read is looked at for a password, so none is served or shown.
    std::vector<qsizetype> ends;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] == u'#')
            ends.push_back(i);
    ends.push_back(t.size());
    bool read = false, usable = false;
    qsizetype schemaAt = t.size(); // the '#' before the schema read
    Options schemaOptions(nullptr, &PQconninfoFree);
    // Beside a password the schema is shown only where its '#' can be no character of a value kept
    // unshown: no longer reading of the value puts a '#' into the password or anything like it.
    bool hashShownSafely = true;
    for (const qsizetype end : ends) {
        const QString conninfo = t.left(end);
        const QString fragment = end < t.size() ? t.mid(end + 1) : QString();
        if (conninfo.trimmed().isEmpty())
            continue;
        Options options = parsed(conninfo);
        if (!options)
            continue;
        if (read)
            for (const PQconninfoOption *o = options.get(); o->keyword; ++o)
                if (o->val && std::strchr(o->val, '#') && !shownValue(o, true))
                    hashShownSafely = false;
        if (!r.password && holdsPassword(options.get())) {
            r.password = true;
            r.place.shown = shownOf(options.get(), uri, {}, true); // what follows the '#' may be the password's
        }
        if (read || !schemaText(fragment))
            continue;
        read = true;
        usable = portsUsable(options.get()) && !(uri && atInUriPath(conninfo));
        r.place.conninfo = conninfo.toUtf8();
        r.place.schema = QUrl::fromPercentEncoding(fragment.toUtf8());
        if (!r.password)
            r.place.shown = shownOf(options.get(), uri, end < t.size() ? t.mid(end) : QString());
        schemaAt = end;
        schemaOptions = std::move(options);
    }
    if (r.password && read && schemaAt < t.size() && hashShownSafely && !r.place.shown.isEmpty())
        r.place.shown = shownOf(schemaOptions.get(), uri, t.mid(schemaAt), true);
    if (r.password) {
        // Refused where it is used, with a box of its own; a password with nothing else to name the
        // connection by is refused as the parameter file is read, with the file and the key named.
        r.form = r.place.shown.isEmpty() ? DatabaseForm::Unreadable : DatabaseForm::Server;
        return r;
    }
    if (!read) {
        // No connection, and no file name either: a file name holds neither. Nor does it hold a ':'
        // beyond its drive's: a server address written without its scheme, or with the scheme
        // mistyped (a user and password before a host), is read as neither and never shown, since
        // a file name is shown whole.
        if (t.contains(u'=') || t.contains(QLatin1String("://")) || colonBeyondDrive(t))
            r.form = DatabaseForm::Unreadable;
        return r;
    }
    if (r.place.schema.isEmpty())
        r.place.schema = QLatin1String(defaultSchema);
    // The server keeps no character of code 0 in a name.
    r.form = usable && !r.place.schema.contains(QChar(0)) ? DatabaseForm::Server : DatabaseForm::Unreadable;
    return r;
}

namespace {

[[noreturn]] void passwordRefused(const QString &shown)
{
    // The parameter file must change first: trying again cannot help.
    throw LastingError(daoCannotOpen, (shown.isEmpty() ? QStringLiteral("データベースを開けません。")
                                                       : QStringLiteral("データベース %1 を開けません。").arg(label(shown))) +
                                          passwordRefusedText());
}

} // namespace

Place placeOf(const QString &location)
{
    const Reading r = readingOf(location);
    // The parameter file is read by every workstation and kept in numbered copies: a password
    // written there would spread, so the client's own password file is the only way.
    if (r.password)
        passwordRefused(r.place.shown);
    // Written wrong in the parameter file: trying again cannot help, and nothing of it is shown.
    if (r.form != DatabaseForm::Server)
        throw LastingError(daoInvalidPath, unreadableLocationText());
    return r.place;
}

} // namespace serverdb

using namespace serverdb;

DatabaseForm serverForm(const QString &location) { return readingOf(location).form; }

QString serverShownName(const QString &location)
{
    const Reading r = readingOf(location);
    return !r.place.shown.isEmpty() && (r.password || r.form == DatabaseForm::Server) ? r.place.shown
                                                                                        : QStringLiteral("（読み取れない接続先）");
}

bool serverPasswordWritten(const QString &location) { return readingOf(location).password; }

QString serverBeside(const QString &location, const QString &suffix)
{
    const Place place = placeOf(location);
    // The schema's name as written in a web address, with the suffix written so too.
    return QString::fromUtf8(place.conninfo) + u'#' + QString::fromLatin1(QUrl::toPercentEncoding(place.schema, ".")) +
           QString::fromLatin1(QUrl::toPercentEncoding(suffix, "."));
}

} // namespace platform
