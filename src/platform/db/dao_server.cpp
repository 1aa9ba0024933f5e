// The database server engine: the object model of dao.h over a PostgreSQL database named by its
// connection URI. The system's tables of one "database" live in one schema of the server's
// database (the URI's fragment names it, "label_db" when there is none), so a database is made,
// moved aside and copied as the embedded engine makes, renames and copies its file.
//
// The statements the table routines send are the embedded engine's; they are turned into the
// server's form here:
// - "?" becomes "$n"; every value is still a bound parameter.
// - Names are compared without regard to case as the embedded engine compares them: the server
//   holds every name in small letters, and the name as it was given is kept in its comment, so
//   tables, fields and indexes are listed under the names they were made with.
// - A prefix search's GLOB pattern becomes the same pattern as a regular expression, with the range
//   of texts that begin with its fixed start beside it, so the column's index serves the search.
// - Text columns sort by code point ("C"), as the embedded engine's own order does; the Japanese
//   order is the ICU collation "japanese", made in the database's "public" schema beside the
//   date type, so a schema moved aside or copied keeps using them.
// - A statement inside a transaction runs under a savepoint of its own: a failed statement undoes
//   itself alone and the transaction goes on, as on the embedded engine, so Retry works.
// - A link lost in a transaction fails every statement until the transaction is rolled back (the
//   server has undone it); the next use after that connects again.
// - The rows of a database being built go in bulk (Database::BeginBulk): by COPY, a megabyte at a
//   time, each sent while the next is made, and before any other statement.
#include "platform/db/dao.h"
#include "platform/db/dao_engine.h"
#include "platform/db/server_hold.h"
#include "platform/system/lasting.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <libpq-fe.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char *defaultSchema = "label_db";
constexpr Oid byteaOid = 17;

[[noreturn]] void raise(int number, const QString &description = {}) { daoRaise(number, description); }

QString label(const QString &name) { return QStringLiteral("'%1'").arg(name); }

// Names held by the server: ASCII letters in small form, as the server folds names it is not
// given in quotes, so a quoted and an unquoted name meet.
QString folded(const QString &name)
{
    QString out = name;
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

QString literal(const QString &text)
{
    QString q = text;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

QString ident(const QString &name) { return daoQuoted(folded(name)); }

// The name an object was made with, kept in its comment while it still names the object (a
// table renamed by a statement is known by its new name).
QString givenName(const QString &held, const QString &comment)
{
    return !comment.isEmpty() && folded(comment) == held ? comment : held;
}

// ---- Where a server database lies ----

struct Place {
    QByteArray conninfo; // the connection as written, without the schema
    QString schema;
    QString shown;       // the connection as the client reads it, without any password
};

// One reading of a location, by the client library's own parser: what it parses is a server
// connection; the rest is a file name, or neither.
struct Reading {
    DatabaseForm form = DatabaseForm::File;
    Place place;
    bool password = false; // a password is written in it (the place shows none)
};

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

bool secretOption(const char *keyword) { return qstrcmp(keyword, "password") == 0 || qstrcmp(keyword, "sslpassword") == 0; }

bool holdsPassword(const PQconninfoOption *options)
{
    for (const PQconninfoOption *o = options; o->keyword; ++o)
        if (secretOption(o->keyword) && o->val && *o->val)
            return true;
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
// passwords left out, in the form it was written in.
// Beside a password, a value holding '@' is left out too: the client ends a URI's password at the
// first '@', so the rest of a password that holds one reads as the host.
QString shownOf(const PQconninfoOption *options, bool uri, const QString &fragment, bool beside = false)
{
    std::vector<std::pair<QByteArray, QString>> given;
    for (const PQconninfoOption *o = options; o->keyword; ++o)
        if (o->val && !secretOption(o->keyword) && !(beside && std::strchr(o->val, '@')))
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
    for (const qsizetype end : ends) {
        const QString conninfo = t.left(end);
        const QString fragment = end < t.size() ? t.mid(end + 1) : QString();
        if (conninfo.trimmed().isEmpty())
            continue;
        const Options options = parsed(conninfo);
        if (!options)
            continue;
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
    }
    if (r.password) {
        // Refused where it is used, with a box of its own; a password with nothing else to name the
        // connection by is refused as the parameter file is read, with the file and the key named.
        r.form = r.place.shown.isEmpty() ? DatabaseForm::Unreadable : DatabaseForm::Server;
        return r;
    }
    if (!read) {
        // No connection, and no file name either: a file name holds neither.
        if (t.contains(u'=') || t.contains(QLatin1String("://")))
            r.form = DatabaseForm::Unreadable;
        return r;
    }
    if (r.place.schema.isEmpty())
        r.place.schema = QLatin1String(defaultSchema);
    // The server keeps no character of code 0 in a name.
    r.form = usable && !r.place.schema.contains(QChar(0)) ? DatabaseForm::Server : DatabaseForm::Unreadable;
    return r;
}

[[noreturn]] void passwordRefused(const QString &shown)
{
    // The parameter file must change first: trying again cannot help.
    throw LastingError(daoCannotOpen, (shown.isEmpty() ? QStringLiteral("データベースを開けません。")
                                                       : QStringLiteral("データベース %1 を開けません。").arg(label(shown))) +
                                          passwordRefusedText());
}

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

// ---- Statements in the server's form ----

// What the server's form of a statement binds as one of its values: a parameter as it was given,
// or one made from a prefix search's GLOB pattern.
enum class Sent { Value, Pattern, Low, High };
struct SentValue {
    int source; // the parameter it comes from
    Sent kind;
};

struct Statement {
    QByteArray sql;
    int params = 0;              // parameters the statement as given takes
    std::vector<SentValue> sent; // the values of $1, $2, ...; empty: the parameters as given
    bool reads = false;
    bool trailing = false;
};

// Where the operand before an operator begins in the statement built so far: the last name (with
// the names it is qualified by), or the last function call (a kana name's search form).
qsizetype operandStart(const QString &out)
{
    qsizetype i = out.size();
    while (i > 0 && out[i - 1].isSpace())
        --i;
    if (i > 0 && out[i - 1] == u')') {
        int depth = 0;
        while (i > 0) {
            --i;
            if (out[i] == u'\'') { // a text, passed over whole
                while (i > 0 && out[--i] != u'\'')
                    ;
                continue;
            }
            if (out[i] == u')')
                ++depth;
            else if (out[i] == u'(' && --depth == 0)
                break;
        }
        while (i > 0 && (out[i - 1].isLetterOrNumber() || out[i - 1] == u'_'))
            --i;
        return i;
    }
    for (;;) {
        if (i > 0 && out[i - 1] == u'"') {
            --i;
            while (i > 0 && !(out[i - 1] == u'"' && !(i > 1 && out[i - 2] == u'"')))
                i -= out[i - 1] == u'"' ? 2 : 1;
            i = std::max<qsizetype>(0, i - 1);
        } else {
            while (i > 0 && (out[i - 1].isLetterOrNumber() || out[i - 1] == u'_'))
                --i;
        }
        if (i > 0 && out[i - 1] == u'.')
            --i;
        else
            return i;
    }
}

Statement translate(const QString &sql)
{
    Statement s;
    QString out;
    out.reserve(sql.size() + 16);
    QString globOperand; // the operand of a GLOB whose pattern is the next parameter
    QString firstWord;
    const qsizetype n = sql.size();
    const auto sent = [&s](int source, Sent kind) {
        s.sent.push_back({source, kind});
        return u'$' + QString::number(s.sent.size());
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u'\'') { // a text: copied as it stands
            qsizetype j = i + 1;
            while (j < n && !(sql[j] == u'\'' && !(j + 1 < n && sql[j + 1] == u'\'')))
                j += sql[j] == u'\'' ? 2 : 1;
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == u'"') { // a name: folded
            qsizetype j = i + 1;
            while (j < n && !(sql[j] == u'"' && !(j + 1 < n && sql[j + 1] == u'"')))
                j += sql[j] == u'"' ? 2 : 1;
            out += folded(sql.mid(i, j + 1 - i));
            i = j + 1;
        } else if (c == u'$' && !(i + 1 < n && sql[i + 1].isDigit())) { // a dollar-quoted text: as it stands
            const qsizetype tagEnd = sql.indexOf(u'$', i + 1);
            const QString tag = tagEnd < 0 ? QString() : sql.mid(i, tagEnd + 1 - i);
            const qsizetype close = tag.isEmpty() ? -1 : sql.indexOf(tag, tagEnd + 1);
            const qsizetype end = close < 0 ? n : close + tag.size();
            out += sql.mid(i, end - i);
            i = end;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype j = sql.indexOf(u'\n', i);
            i = j < 0 ? n : j;
        } else if (c == u'?') {
            const int source = s.params++;
            if (globOperand.isEmpty()) {
                out += sent(source, Sent::Value);
            } else {
                // The pattern as a regular expression, and the range of texts that begin with its
                // fixed start, which the column's index serves (a regular expression it does not).
                out += sent(source, Sent::Pattern);
                out += QStringLiteral(" AND %1 >= %2").arg(globOperand, sent(source, Sent::Low));
                const QString high = sent(source, Sent::High);
                out += QStringLiteral(" AND (%1::text IS NULL OR %2 < %1::text))").arg(high, globOperand);
                globOperand.clear();
            }
            ++i;
        } else if (c == u';') {
            if (!sql.mid(i + 1).trimmed().isEmpty())
                s.trailing = true;
            i = n;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            const QString word = sql.mid(i, j - i);
            if (firstWord.isEmpty())
                firstWord = word.toUpper();
            if (word.compare(QLatin1String("GLOB"), Qt::CaseInsensitive) == 0) {
                qsizetype next = j;
                while (next < n && sql[next].isSpace())
                    ++next;
                if (next < n && sql[next] == u'?') {
                    const qsizetype start = operandStart(out);
                    globOperand = out.mid(start).trimmed();
                    out.truncate(start);
                    out += u'(' + globOperand + QStringLiteral(" ~ ");
                } else {
                    out += u'~';
                }
            } else {
                out += word;
            }
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    // EXPLAIN reads, as it does on the embedded engine.
    s.reads = firstWord == QLatin1String("SELECT") || firstWord == QLatin1String("WITH") ||
              firstWord == QLatin1String("VALUES") || firstWord == QLatin1String("EXPLAIN");
    s.sql = out.toUtf8();
    return s;
}

// The text every value that matches a GLOB pattern begins with: its characters up to the first
// wildcard or character set (a set of one character stands for that character).
QString globFixedStart(const QString &glob)
{
    QString start;
    for (qsizetype i = 0; i < glob.size(); ++i) {
        const QChar c = glob[i];
        if (c == u'*' || c == u'?')
            break;
        if (c == u'[') {
            const int width = i + 1 < glob.size() && glob[i + 1].isHighSurrogate() ? 2 : 1;
            if (i + 1 + width < glob.size() && glob[i + 1] != u'^' && glob[i + 1] != u']' && glob[i + 1 + width] == u']') {
                start += glob.mid(i + 1, width);
                i += 1 + width;
                continue;
            }
            break;
        }
        start += c;
    }
    return start;
}

// The first text after every text that begins with `start`, in code point order; null when there
// is none.
QString codeOrderSuccessor(const QString &start)
{
    QList<uint> points = start.toUcs4();
    while (!points.isEmpty()) {
        if (points.last() < 0x10FFFF) {
            points.last() = points.last() + 1 == 0xD800 ? 0xE000 : points.last() + 1;
            return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), points.size());
        }
        points.removeLast();
    }
    return {};
}

// A GLOB pattern as an anchored regular expression with the same matching.
QString globToRegex(const QString &glob)
{
    QString re = QStringLiteral("^");
    for (qsizetype i = 0; i < glob.size(); ++i) {
        const QChar c = glob[i];
        if (c == u'*') {
            re += QStringLiteral(".*");
        } else if (c == u'?') {
            re += u'.';
        } else if (c == u'[') {
            qsizetype j = i + 1;
            QString set = QStringLiteral("[");
            if (j < glob.size() && glob[j] == u'^')
                set += glob[j++];
            if (j < glob.size() && glob[j] == u']')
                set += QStringLiteral("\\]"), ++j;
            while (j < glob.size() && glob[j] != u']') {
                if (glob[j] == u'\\' || glob[j] == u'[')
                    set += u'\\';
                set += glob[j++];
            }
            if (j >= glob.size()) { // no closing bracket: the bracket stands for itself
                re += QStringLiteral("\\[");
                continue;
            }
            re += set + u']';
            i = j;
        } else if (QStringLiteral("\\.^$|()+{}]").contains(c)) {
            re += u'\\';
            re += c;
        } else {
            re += c;
        }
    }
    return re + u'$';
}

// Parameter values in text form (binary for byte strings).
struct Bound {
    std::vector<QByteArray> values;
    std::vector<const char *> pointers;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;
};

// The text form of one parameter; false for Null.
bool valueText(const QVariant &v, QByteArray &text, bool &bytes)
{
    bytes = false;
    if (!v.isValid())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool: text = v.toBool() ? "-1" : "0"; return true;
    case QMetaType::Double:
    case QMetaType::Float: text = QByteArray::number(v.toDouble(), 'g', 17); return true;
    case QMetaType::QDateTime:
        text = daoDateText(v.toDateTime()).toUtf8();
        return v.toDateTime().isValid();
    case QMetaType::QDate:
        text = daoDayStart(v.toDate()).toUtf8();
        return v.toDate().isValid();
    case QMetaType::QByteArray:
        text = v.toByteArray();
        bytes = true;
        return true;
    default: text = v.toString().toUtf8(); return true;
    }
}

// `codeOrder`: the server compares the column's texts in code point order (UTF-8 in the "C"
// order); otherwise a prefix search sends no range and the pattern alone decides.
Bound bindValues(const Statement &s, const QVariantList &params, bool codeOrder = true)
{
    if (params.size() != s.params)
        raise(daoTooFewParameters, QStringLiteral("パラメータの数が合いません。%1 個必要です。").arg(s.params));
    std::vector<SentValue> identity;
    if (s.sent.empty())
        for (int i = 0; i < s.params; ++i)
            identity.push_back({i, Sent::Value});
    const std::vector<SentValue> &sent = s.sent.empty() ? identity : s.sent;
    Bound b;
    const size_t n = sent.size();
    b.values.resize(n);
    b.pointers.assign(n, nullptr);
    b.lengths.assign(n, 0);
    b.formats.assign(n, 0);
    b.types.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        QByteArray text;
        bool bytes = false;
        bool present = valueText(params[sent[i].source], text, bytes);
        if (present && sent[i].kind != Sent::Value) {
            const QString pattern = QString::fromUtf8(text);
            if (sent[i].kind == Sent::Pattern) {
                text = globToRegex(pattern).toUtf8();
            } else if (!codeOrder) {
                present = sent[i].kind == Sent::Low;
                text.clear(); // every text is at least the empty one
            } else {
                const QString start = globFixedStart(pattern);
                if (sent[i].kind == Sent::Low) {
                    text = start.toUtf8();
                } else {
                    const QString after = codeOrderSuccessor(start);
                    present = !after.isNull();
                    text = after.toUtf8();
                }
            }
        }
        if (!present)
            continue;
        if (bytes) {
            b.formats[i] = 1;
            b.types[i] = byteaOid;
        }
        b.values[i] = text;
        b.pointers[i] = b.values[i].constData();
        b.lengths[i] = int(b.values[i].size());
    }
    return b;
}

// One row in the copy's text form: each value as a parameter of the statement would send it,
// tabs between them, "\N" for Null, the copy's escapes for backslash, tab and line ends.
void appendCopyRow(QByteArray &out, const QVariantList &values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += '\t';
        QByteArray text;
        bool bytes = false;
        if (!valueText(values[i], text, bytes)) {
            out += "\\N";
            continue;
        }
        if (bytes) {
            out += "\\\\x" + text.toHex();
            continue;
        }
        // A text parameter ends at its first NUL; so does the value copied.
        if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
            text.truncate(nul);
        for (const char c : text) {
            switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
            }
        }
    }
    out += '\n';
}

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

QString field(const PGresult *r, int row, int col)
{
    return PQgetisnull(r, row, col) ? QString() : QString::fromUtf8(PQgetvalue(r, row, col), PQgetlength(r, row, col));
}

// The first name in double quotes of a server message.
QString quotedName(const QString &message)
{
    static const QRegularExpression q(QStringLiteral("\"([^\"]*)\""));
    const auto m = q.match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}

// ---- Connecting ----

// Whether the server has closed an idle link: what it sent is read without waiting, and a closed
// link then shows as bad.
bool linkClosedByServer(PGconn *pg)
{
    // A server that stops sends its last words before it closes: read until nothing more waits.
    for (int reads = 0; reads < 16 && PQstatus(pg) == CONNECTION_OK; ++reads) {
        pollfd ready{PQsocket(pg), POLLIN, 0};
        if (ready.fd < 0 || ::poll(&ready, 1, 0) <= 0)
            break;
        PQconsumeInput(pg);
    }
    return PQstatus(pg) != CONNECTION_OK;
}

// How long a connection may take when the location does not say (connect_timeout): a server that
// takes the connection and never answers is reported within seconds, not left waiting for ever.
constexpr int connectSeconds = 10;

// The SQLSTATE of an error the server sent while the connection was made ("FATAL:  28P01: ..."
// in the client's verbose form, whatever the language of the words around it).
QString connectionState(const char *message)
{
    static const QRegularExpression code(QStringLiteral(":  ([0-9A-Z]{5}): "));
    const auto m = code.match(QString::fromUtf8(message));
    return m.hasMatch() ? m.captured(1) : QString();
}

// How far a connection got before it failed.
enum class Reached { Nothing, Encryption, Server };

[[noreturn]] void connectionFailed(PGconn *pg, Reached reached, bool timedOut, int seconds, const QString &shown, bool quiet)
{
    if (quiet) {
        // Nobody is told: the link is tried again at the next turn.
        if (pg)
            PQfinish(pg);
        raise(daoConnectFailed);
    }
    const QByteArray clientWords = pg ? QByteArray(PQerrorMessage(pg)).trimmed() : QByteArray("no memory");
    const QString state = connectionState(clientWords.constData());
    const bool needsPassword = pg && PQconnectionNeedsPassword(pg);
    const QString database = pg ? QString::fromUtf8(PQdb(pg)) : QString();
    if (pg)
        PQfinish(pg);
    // The client's words name the server and the cause, never a password; they are for the log.
    qWarning("database %s: %s", qPrintable(shown), clientWords.constData());
    // The cause: a login the server refused (3029), or a server that could not be used (3151).
    const auto [number, cause] = [&]() -> std::pair<int, QString> {
        if (timedOut)
            return {daoConnectFailed, QStringLiteral("サーバーが %1 秒以内に応答しません。サーバーとネットワークを確かめてください。").arg(seconds)};
        if (state == u"28P01")
            return {daoLoginFailed, QStringLiteral("ユーザー名またはパスワードが正しくありません。")};
        if (state == u"28000")
            return {daoLoginFailed, QStringLiteral("このコンピュータまたはユーザーからの接続はサーバー（pg_hba.conf）で許可されていません。"
                                                   "暗号化（sslmode）の要否も確かめてください。")};
        if (needsPassword)
            return {daoLoginFailed, QStringLiteral("パスワードがありません。パスワードファイル（~/.pgpass または PGPASSFILE）に、"
                                                   "接続先と同じホスト名・ポート番号・データベース・ユーザーの行があるか確かめてください。")};
        if (state == u"3D000")
            return {daoConnectFailed, QStringLiteral("サーバーにデータベース「%1」がありません。").arg(database)};
        if (state == u"53300")
            return {daoConnectFailed, QStringLiteral("サーバーの同時接続数が上限に達しています。")};
        if (state == u"57P03")
            return {daoConnectFailed, QStringLiteral("サーバーが起動中または停止中です。")};
        if (!state.isEmpty() || reached == Reached::Server)
            return {daoConnectFailed, QStringLiteral("サーバーが接続を受け付けません。")};
        if (reached == Reached::Encryption)
            return {daoConnectFailed, QStringLiteral("暗号化（SSL/TLS）の接続を確立できません。サーバーの ssl の設定と証明書、"
                                                     "接続先の sslmode を確かめてください。")};
        return {daoConnectFailed,
                QStringLiteral("サーバーが停止しているか、ホスト名またはポート番号が違うか、ネットワークに接続できません。")};
    }();
    raise(number, (number == daoLoginFailed ? QStringLiteral("データベース %1 にログインできません。")
                                            : QStringLiteral("データベース %1 に接続できません。"))
                      .arg(label(shown)) +
                      cause);
}

// What the server says besides its answers (NOTICE, WARNING) is not the user's: it stays off the
// terminal and out of the log.
void ignoreNotice(void *, const char *) {}

// A new link to the server; a failure raises what it is: a server that cannot be reached, does
// not answer in time, fails the encryption or refuses the login (3151, 3029). `quiet` leaves the
// failure out of the log (a link tried again every second while the server is away).
PGconn *openLink(const Place &place, bool quiet = false)
{
    // The system's settings first: the location's own, given last, win over them. Keepalives
    // let a link to a host that went silent fail instead of waiting for ever.
    const char *const keywords[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                                    "keepalives_count", "dbname", nullptr};
    const QByteArray timeout = QByteArray::number(connectSeconds);
    const char *const values[] = {timeout.constData(), "1", "10", "5", "3", place.conninfo.constData(), nullptr};
    PGconn *pg = PQconnectStartParams(keywords, values, 1);
    if (!pg)
        connectionFailed(nullptr, Reached::Nothing, false, 0, place.shown, quiet);
    PQsetNoticeProcessor(pg, ignoreNotice, nullptr);
    // Errors the server sends carry their SQLSTATE, which tells a refused login from the rest.
    PQsetErrorVerbosity(pg, PQERRORS_VERBOSE);
    int seconds = connectSeconds;
    if (PQconninfoOption *options = PQconninfo(pg)) {
        for (PQconninfoOption *o = options; o->keyword; ++o)
            if (qstrcmp(o->keyword, "connect_timeout") == 0 && o->val && std::atoi(o->val) > 0)
                seconds = std::max(2, std::atoi(o->val)); // the client's own minimum
        PQconninfoFree(options);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    Reached reached = Reached::Nothing;
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    const auto connected = [pg] {
        PQsetErrorVerbosity(pg, PQERRORS_DEFAULT);
        return pg;
    };
    for (;;) {
        switch (PQstatus(pg)) {
        case CONNECTION_OK: return connected();
        case CONNECTION_BAD: connectionFailed(pg, reached, false, seconds, place.shown, quiet);
        case CONNECTION_STARTED:
        case CONNECTION_NEEDED: break;
        case CONNECTION_SSL_STARTUP:
        case CONNECTION_GSS_STARTUP: reached = Reached::Encryption; break;
        default: reached = Reached::Server; break;
        }
        if (polling == PGRES_POLLING_OK)
            return connected();
        if (polling == PGRES_POLLING_FAILED)
            connectionFailed(pg, reached, false, seconds, place.shown, quiet);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            connectionFailed(pg, reached, true, seconds, place.shown, quiet);
        pollfd wait{PQsocket(pg), short(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&wait, 1, int(std::min<long long>(left, INT_MAX)));
        if (ready < 0 && errno != EINTR)
            connectionFailed(pg, reached, false, seconds, place.shown, quiet);
        if (ready > 0)
            polling = PQconnectPoll(pg);
    }
}

// Waits while this process's hold on the place is being taken again, and refuses a write it may not
// make (see server_hold.h); returns at once where the process holds nothing there.
void awaitOwnHold(const Place &place);

class ServerConnection;

class ServerCursor final : public Cursor {
public:
    ServerCursor(ServerConnection &conn, Statement statement, QVariantList params);
    void restart() override;
    bool fetch(std::vector<QVariant> &row) override;
    void release() override { result_.reset(); }

private:
    void run();
    ServerConnection &conn_;
    Statement statement_;
    QVariantList params_;
    Result result_{nullptr, &PQclear};
    std::vector<bool> dates_;
    int row_ = 0;
    bool fresh_ = false;
};

class ServerConnection final : public Connection {
public:
    ServerConnection(const Place &place, int busyTimeout)
        : Connection(place.shown), place_(place), busyTimeout_(busyTimeout)
    {
    }
    ~ServerConnection() override { close(); }

    bool isOpen() const override { return open_; }

    // Connects; the schema must exist unless `anySchema`.
    void connect(bool anySchema);
    const Place &place() const { return place_; }

    // Runs one statement of the server's form (a savepoint of its own inside a transaction).
    Result run(const Statement &s, const QVariantList &params);
    Result run(const QString &sql, const QVariantList &params = {}) { return run(translateCached(sql), params); }
    // Runs a statement exactly as given (transaction control and the layer's own statements).
    Result plain(const QString &sql, const QVariantList &params = {});
    const Statement &translateCached(const QString &sql);

    std::unique_ptr<Cursor> query(const QString &sql, const QVariantList &params) override;
    long long execute(const QString &sql, const QVariantList &params) override;
    long long insert(const QString &table, const InsertText &text, const QVariantList &values) override;
    bool beginBulk() override;
    bool endBulk() override;
    QStringList tableNames() override;
    TableDef tableDefinition(const QString &name) override;
    void appendTableDef(const TableDef &def) override;
    void deleteTableDef(const QString &name) override;
    int textWidth(const QString &table, const QString &column) override;

    void setBusyTimeout(int milliseconds) override;
    void close() override;
    void holdName(const QString &name) override;

    // Which columns of a table hold dates, by column number.
    const std::vector<bool> &dateColumns(Oid table);
    // Runs `work` as one unit: in the open transaction under a savepoint, or in a transaction.
    void atomically(const std::function<void()> &work);
    // Makes the Japanese collation and the date type in "public" when they are absent.
    void ensureShared();
    bool schemaExists(const QString &schema);
    Oid schemaOid();

protected:
    QString beginStatement() const override { return QStringLiteral("BEGIN"); }
    void control(const QString &sql) override;
    // The link went, or a failed COMMIT ended the transaction on the server.
    bool transactionLost() const override
    {
        // Asked before every statement: copies still under way are not waited for (the link is
        // theirs), and what they meet is told when they are settled.
        if (sending_.valid() && sending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        settle();
        return !pg_ || PQstatus(pg_) != CONNECTION_OK || PQtransactionStatus(pg_) == PQTRANS_IDLE;
    }

private:
    [[noreturn]] void fail(const PGresult *r);
    [[noreturn]] void linkLost();
    void ensureLink();
    void configureSession();
    Result exec(const QByteArray &sql, const Bound *b);
    Result execInSavepoint(const QByteArray &sql, const Bound *b);
    // The levels and bulk rows that wait, in their order: a copy of rows, or a level's statement
    // (no rows); taken, they wait no more.
    struct Waiting {
        QByteArray sql;
        QByteArray rows;
    };
    std::vector<Waiting> takeWaiting();
    // Sends them with the link alone, so a thread of its own may: false when a level failed or
    // the server refused a copy (`copyRefused`), `failed` says why. After a refused copy (or
    // `refused` one before) the rows are dropped and the levels sent without heed.
    bool sendSteps(const std::vector<Waiting> &steps, bool refused, bool &copyRefused, Result &failed);
    // Sends what waits now; false as sendSteps.
    bool sendWaiting(Result &failed);
    bool copyRows(const QByteArray &copy, const QByteArray &rows, Result &refused);
    // Waits for the copies under way; one the server refused marks the bulk refused.
    void settle() const;
    // Bulk rows of each table that wait, in bytes.
    std::vector<qsizetype> bulkWaiting() const;
    void dropBulkRows(const std::vector<qsizetype> &to);

    Place place_;
    PGconn *pg_ = nullptr;
    bool open_ = false;
    int busyTimeout_;
    QHash<QString, Statement> statements_;
    QHash<QString, QHash<QString, int>> widths_;
    QHash<Oid, std::vector<bool>> dates_;
    // The savepoints of transaction levels and their releases, not yet sent: they go to the
    // server with the next statement, in the same exchange (one level per patient at a
    // version-up would otherwise cost two more waits for the server per patient). Each keeps the
    // bulk rows that waited before it, which go to the server before it.
    struct Level {
        QByteArray sql;
        std::vector<qsizetype> rowsBefore;
    };
    std::vector<Level> levels_;
    // Rows of a database being built that wait to be copied, one copy a table and column list
    // (see Database::BeginBulk); a refused copy leaves the transaction able only to roll back,
    // and nothing more of the bulk is sent.
    struct BulkTable {
        QByteArray copy;
        QByteArray rows;
    };
    bool bulk_ = false;
    mutable bool bulkRefused_ = false;
    // Copies sent on the way, by a thread of their own while the rows that follow are made: the
    // link is the thread's until settle.
    mutable std::future<bool> sending_;
    std::vector<BulkTable> bulkTables_;
    QHash<QString, size_t> bulkTableOf_;
    qsizetype bulkBytes_ = 0;
    // A level that ended before its savepoint was sent: its release is not sent either.
    QByteArray unsentLevel_;
};

void ServerConnection::connect(bool anySchema)
{
    pg_ = openLink(place_);
    open_ = true;
    configureSession();
    if (!anySchema && !schemaExists(place_.schema)) {
        close();
        raise(daoFileNotFound, QStringLiteral("データベース %1 が見つかりません。").arg(label(name())));
    }
}

void ServerConnection::configureSession()
{
    PQsetClientEncoding(pg_, "UTF8");
    plain(QStringLiteral("SET standard_conforming_strings = on"));
    plain(QStringLiteral("SET search_path TO %1, public").arg(daoQuoted(place_.schema)));
    setBusyTimeout(busyTimeout_);
}

void ServerConnection::setBusyTimeout(int milliseconds)
{
    settle();
    busyTimeout_ = milliseconds;
    if (pg_ && PQstatus(pg_) == CONNECTION_OK && transactionDepth == 0)
        // No time-out at all would wait for ever; the shortest one fails at once, as the file does.
        plain(QStringLiteral("SET lock_timeout = %1").arg(std::max(1, milliseconds)));
}

void ServerConnection::control(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    // A transaction neither starts nor stands while the program's hold is not held.
    if (text == "BEGIN" || text == "COMMIT")
        awaitOwnHold(place_);
    const auto levelOf = [&text](const char *verb) {
        return text.startsWith(verb) ? text.mid(qsizetype(std::strlen(verb))) : QByteArray();
    };
    if (const QByteArray level = levelOf("SAVEPOINT "); !level.isEmpty()) {
        levels_.push_back({text, bulkWaiting()});
        return;
    }
    if (const QByteArray level = levelOf("RELEASE "); !level.isEmpty()) {
        if (level == unsentLevel_) {
            unsentLevel_.clear();
            return;
        }
        // A level that did nothing on the server needs neither its savepoint nor its release.
        if (!levels_.empty() && levels_.back().sql == "SAVEPOINT " + level)
            levels_.pop_back();
        else
            levels_.push_back({text, bulkWaiting()});
        return;
    }
    if (const QByteArray level = levelOf("ROLLBACK TO "); !level.isEmpty()) {
        // Whatever waits to be sent lies after the savepoint rolled back to, and goes with it.
        const auto unsent = std::find_if(levels_.begin(), levels_.end(),
                                          [&](const Level &l) { return l.sql == "SAVEPOINT " + level; });
        if (unsent != levels_.end()) {
            dropBulkRows(unsent->rowsBefore);
            levels_.erase(unsent, levels_.end());
            unsentLevel_ = level;
            return;
        }
        // The savepoint was sent with every row before it: the rows waiting came after it.
        dropBulkRows({});
        levels_.clear();
    } else if (text == "ROLLBACK") {
        dropBulkRows({});
        levels_.clear();
        unsentLevel_.clear();
    }
    plain(sql);
}

std::vector<qsizetype> ServerConnection::bulkWaiting() const
{
    std::vector<qsizetype> sizes;
    for (const BulkTable &t : bulkTables_)
        sizes.push_back(t.rows.size());
    return sizes;
}

void ServerConnection::dropBulkRows(const std::vector<qsizetype> &to)
{
    bulkBytes_ = 0;
    for (size_t i = 0; i < bulkTables_.size(); ++i) {
        bulkTables_[i].rows.truncate(i < to.size() ? to[i] : 0);
        bulkBytes_ += bulkTables_[i].rows.size();
    }
}

bool ServerConnection::copyRows(const QByteArray &copy, const QByteArray &rows, Result &refused)
{
    Result start(PQexec(pg_, copy.constData()), &PQclear);
    if (!start || PQresultStatus(start.get()) != PGRES_COPY_IN) {
        refused = std::move(start);
        return false;
    }
    const bool given = PQputCopyData(pg_, rows.constData(), int(rows.size())) == 1 && PQputCopyEnd(pg_, nullptr) == 1;
    Result end(PQgetResult(pg_), &PQclear);
    while (PGresult *more = PQgetResult(pg_))
        PQclear(more);
    if (!given || !end || PQresultStatus(end.get()) != PGRES_COMMAND_OK) {
        refused = std::move(end);
        return false;
    }
    return true;
}

void ServerConnection::settle() const
{
    if (sending_.valid() && !sending_.get())
        bulkRefused_ = true;
}

std::vector<ServerConnection::Waiting> ServerConnection::takeWaiting()
{
    std::vector<Waiting> steps;
    std::vector<qsizetype> taken(bulkTables_.size(), 0);
    // The rows of each table up to `upTo` (all of them for none) that are not taken yet.
    const auto rowsUpTo = [&](const std::vector<qsizetype> *upTo) {
        for (size_t i = 0; i < bulkTables_.size(); ++i) {
            const QByteArray &rows = bulkTables_[i].rows;
            const qsizetype end = !upTo ? rows.size() : i < upTo->size() ? (*upTo)[i] : 0;
            if (end > taken[i])
                steps.push_back({bulkTables_[i].copy, rows.mid(taken[i], end - taken[i])});
            taken[i] = std::max(taken[i], end);
        }
    };
    for (const Level &level : levels_) {
        rowsUpTo(&level.rowsBefore);
        steps.push_back({level.sql, {}});
    }
    rowsUpTo(nullptr);
    levels_.clear();
    dropBulkRows({});
    return steps;
}

bool ServerConnection::sendSteps(const std::vector<Waiting> &steps, bool refused, bool &copyRefused, Result &failed)
{
    copyRefused = false;
    for (const Waiting &step : steps) {
        if (!step.rows.isNull()) {
            if (!refused && !copyRows(step.sql, step.rows, failed))
                refused = copyRefused = true;
            continue;
        }
        Result r(PQexec(pg_, step.sql.constData()), &PQclear);
        // Once a copy was refused the transaction can only roll back: a level's answer tells nothing.
        if (!refused && (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)) {
            failed = std::move(r);
            return false;
        }
    }
    return !copyRefused;
}

bool ServerConnection::sendWaiting(Result &failed)
{
    settle();
    bool copyRefused = false;
    const bool sent = sendSteps(takeWaiting(), bulkRefused_, copyRefused, failed);
    if (copyRefused)
        bulkRefused_ = true;
    return sent;
}

long long ServerConnection::insert(const QString &table, const InsertText &text, const QVariantList &values)
{
    if (!bulk_)
        return execute(text.sql, values);
    if (!open_)
        daoRaiseInvalidObject();
    if (values.size() != text.columns.size())
        raise(daoTooFewParameters, QStringLiteral("パラメータの数が合いません。%1 個必要です。").arg(text.columns.size()));
    if (bulkRefused_)
        return 1;
    awaitOwnHold(place_);
    auto it = bulkTableOf_.find(text.sql);
    if (it == bulkTableOf_.end()) {
        QStringList columns;
        for (const QString &c : text.columns)
            columns << ident(c);
        bulkTables_.push_back({QStringLiteral("COPY %1 (%2) FROM STDIN").arg(ident(table), columns.join(u", ")).toUtf8(), {}});
        it = bulkTableOf_.insert(text.sql, bulkTables_.size() - 1);
    }
    QByteArray &rows = bulkTables_[*it].rows;
    const qsizetype before = rows.size();
    appendCopyRow(rows, values);
    bulkBytes_ += rows.size() - before;
    // Copies of a megabyte, each sent while the rows of the next are made: the server stores
    // rows as the client makes them, and the rows held stay few. A refused row is told at the end.
    if (bulkBytes_ >= 1024 * 1024) {
        settle();
        if (bulkRefused_) {
            Result failed(nullptr, &PQclear);
            sendWaiting(failed); // the levels alone
            return 1;
        }
        sending_ = std::async(std::launch::async, [this, steps = takeWaiting()] {
            Result failed(nullptr, &PQclear);
            bool copyRefused = false;
            return sendSteps(steps, false, copyRefused, failed);
        });
    }
    return 1;
}

bool ServerConnection::beginBulk()
{
    ensureLink();
    bulk_ = true;
    bulkRefused_ = false;
    return true;
}

bool ServerConnection::endBulk()
{
    settle();
    Result refused(nullptr, &PQclear);
    const bool sent = (bulkBytes_ == 0 || (pg_ && sendWaiting(refused))) && !bulkRefused_;
    bulk_ = false;
    bulkRefused_ = false;
    bulkTables_.clear();
    bulkTableOf_.clear();
    bulkBytes_ = 0;
    return sent;
}

void ServerConnection::linkLost()
{
    raise(daoDiskError, QStringLiteral("データベース %1 への接続が切れました。ディスクまたはネットワークのエラーです。").arg(label(name())));
}

void ServerConnection::ensureLink()
{
    settle();
    if (!open_)
        daoRaiseInvalidObject();
    // Between transactions a link the server has closed (a restart) is made again before anything
    // is sent on it, so no statement is lost with it and no box is shown for it.
    if (pg_ && PQstatus(pg_) == CONNECTION_OK && transactionDepth == 0)
        linkClosedByServer(pg_);
    if (pg_ && PQstatus(pg_) == CONNECTION_OK)
        return;
    // The server undid the open transaction with the link: nothing more of it may run.
    if (transactionDepth > 0)
        linkLost();
    levels_.clear();
    unsentLevel_.clear();
    dropBulkRows({});
    if (pg_)
        PQfinish(pg_);
    // Without a link the next use tries again; why this one failed is told as at the open.
    pg_ = nullptr;
    pg_ = openLink(place_);
    configureSession();
}

void ServerConnection::fail(const PGresult *r)
{
    const QString state = QString::fromLatin1(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : "");
    QString message = QString::fromUtf8(r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr);
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(pg_)).trimmed();
    if (PQstatus(pg_) != CONNECTION_OK || state.startsWith(u"08") || state.startsWith(u"57P")) {
        qWarning("database %s: %s", qPrintable(name()), qPrintable(message));
        linkLost();
    }
    if (state == u"23505")
        raise(daoDuplicateKey,
              QStringLiteral("主キーまたはインデックスで重複する値が生成されるため、テーブルを変更できませんでした。"));
    if (state == u"23502")
        raise(daoNullKey, QStringLiteral("インデックスまたは主キーには Null 値を使用できません。"));
    if (state == u"23514") {
        // The check is named after its field (see appendTableDef).
        const QString field = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME));
        raise(daoZeroLength,
              QStringLiteral("フィールド '%1' には長さ 0 の文字列を入力できません。").arg(daoQuoted(field) + QStringLiteral(" <> ''")));
    }
    if (state == u"40001" || state == u"40P01" || state == u"55P03" || state == u"55006" || state == u"57014")
        raise(daoLocked, QStringLiteral("更新できません。他のプログラムがロックしています。"));
    if (state == u"53100") // the box names the database whose server's disk is full
        throw PlatformError::onFile(daoDiskFull, name(), QStringLiteral("ディスクの空き容量が不足しています。"));
    if (state == u"25006")
        raise(daoReadOnly, QStringLiteral("データベースまたはオブジェクトは読み取り専用なので、更新できません。"));
    if (state == u"58030")
        raise(daoDiskError, QStringLiteral("ディスクまたはネットワークのエラーです。"));
    if (state == u"XX001" || state == u"XX002")
        raise(daoCorrupt, QStringLiteral("データベース %1 を開けません。ファイルが壊れている可能性があります。").arg(label(name())));
    if (state == u"53200")
        raise(7, QStringLiteral("メモリが不足しています。"));
    if (state == u"42P01")
        raise(daoTableNotFound, QStringLiteral("入力テーブル '%1' が見つかりません。").arg(quotedName(message)));
    if (state == u"42703")
        raise(daoTooFewParameters, QStringLiteral("フィールド名 %1 が見つかりません。").arg(quotedName(message)));
    if (state == u"42P07")
        raise(daoTableExists, QStringLiteral("テーブル %1 は既に存在します。").arg(daoQuoted(quotedName(message))));
    // The server's own words are for the log; a box shows the system's text only.
    qWarning("database %s: %s %s", qPrintable(name()), qPrintable(state), qPrintable(message));
    if (state == u"42601")
        raise(daoSyntaxError, QStringLiteral("クエリ式の構文エラーです。"));
    raise(daoInvalidArgument, QStringLiteral("引数が無効です。"));
}

Result ServerConnection::exec(const QByteArray &sql, const Bound *b)
{
    settle();
    if (!levels_.empty() || bulkBytes_ > 0) {
        Result refused(nullptr, &PQclear);
        if (!sendWaiting(refused))
            fail(refused.get());
    }
    const int n = b ? int(b->values.size()) : 0;
    Result r(PQexecParams(pg_, sql.constData(), n, b ? b->types.data() : nullptr, b ? b->pointers.data() : nullptr,
                          b ? b->lengths.data() : nullptr, b ? b->formats.data() : nullptr, 0),
             &PQclear);
    const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        fail(r.get());
    return r;
}

Result ServerConnection::plain(const QString &sql, const QVariantList &params)
{
    ensureLink();
    Statement s;
    s.sql = sql.toUtf8();
    s.params = int(params.size());
    const Bound b = bindValues(s, params);
    return exec(s.sql, &b);
}

const Statement &ServerConnection::translateCached(const QString &sql)
{
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        if (statements_.size() >= 256)
            statements_.clear();
        it = statements_.insert(sql, translate(sql));
    }
    return *it;
}

Result ServerConnection::run(const Statement &s, const QVariantList &params)
{
    ensureLink();
    if (s.trailing)
        raise(daoTrailingCharacters, QStringLiteral("SQL ステートメントの後に文字が見つかりました。"));
    // Texts in the "C" order of a UTF-8 database compare by code point (a database made as the
    // installation guide says); another encoding gets no ranges.
    const Bound b = bindValues(s, params, qstrcmp(PQparameterStatus(pg_, "server_encoding"), "UTF8") == 0);
    if (transactionDepth == 0)
        return exec(s.sql, &b);
    return execInSavepoint(s.sql, &b);
}

// A statement inside a transaction runs between a savepoint taken just before it and released
// just after it, so that its failure undoes it alone, as the embedded engine does. The three
// are sent together and answered together: one wait for the server instead of three, which is
// most of the time of a version-up into a server database.
Result ServerConnection::execInSavepoint(const QByteArray &sql, const Bound *b)
{
    settle();
    if (bulkBytes_ > 0) {
        Result refused(nullptr, &PQclear);
        if (!sendWaiting(refused))
            fail(refused.get());
    }
    const int n = b ? int(b->values.size()) : 0;
    const auto send = [&](const char *text, int count, const Bound *with) {
        return PQsendQueryParams(pg_, text, count, with ? with->types.data() : nullptr,
                                 with ? with->pointers.data() : nullptr, with ? with->lengths.data() : nullptr,
                                 with ? with->formats.data() : nullptr, 0) == 1;
    };
    // The levels waiting to be sent go first, in the same exchange.
    const std::vector<Level> levels = std::move(levels_);
    levels_.clear();
    std::vector<Result> results;
    for (size_t i = 0; i < levels.size() + 3; ++i)
        results.emplace_back(nullptr, &PQclear);
    Result *const own = results.data() + levels.size();
    if (PQenterPipelineMode(pg_) != 1) {
        // A link that cannot send them together sends them one by one.
        for (const Level &level : levels)
            exec(level.sql, nullptr);
        exec("SAVEPOINT statement", nullptr);
        try {
            own[1] = exec(sql, b);
        } catch (...) {
            if (PQstatus(pg_) == CONNECTION_OK) {
                exec("ROLLBACK TO SAVEPOINT statement", nullptr);
                exec("RELEASE SAVEPOINT statement", nullptr);
            }
            throw;
        }
        exec("RELEASE SAVEPOINT statement", nullptr);
        return std::move(own[1]);
    }
    bool answered = false;
    const bool levelsSent = std::all_of(levels.begin(), levels.end(), [&](const Level &level) {
        return send(level.sql.constData(), 0, nullptr);
    });
    if (levelsSent && send("SAVEPOINT statement", 0, nullptr) && send(sql.constData(), n, b) &&
        send("RELEASE SAVEPOINT statement", 0, nullptr) && PQpipelineSync(pg_) == 1) {
        // Each statement's result, then the end of its results; then the end of them all.
        answered = true;
        for (Result &r : results) {
            r = Result(PQgetResult(pg_), &PQclear);
            if (!r) {
                answered = false;
                break;
            }
            while (PGresult *more = PQgetResult(pg_))
                PQclear(more);
        }
        if (answered) {
            const Result sync(PQgetResult(pg_), &PQclear);
            answered = sync && PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC;
        }
    }
    if (PQexitPipelineMode(pg_) != 1) {
        // Answers left unread would stand before those of the next statement: the link is given
        // up, and with it the transaction, as when the server breaks it off.
        PQfinish(pg_);
        pg_ = nullptr;
        linkLost();
    }
    const auto done = [](const Result &r) {
        const ExecStatusType st = PQresultStatus(r.get());
        return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    };
    if (!answered) {
        // The link broke off: the server's own word where one came, the link's otherwise.
        for (const Result &r : results)
            if (r && !done(r) && PQresultStatus(r.get()) != PGRES_PIPELINE_ABORTED)
                fail(r.get());
        fail(nullptr);
    }
    // A level's savepoint or release that failed, or the statement's own savepoint.
    for (size_t i = 0; i <= levels.size(); ++i)
        if (!done(results[i]))
            fail(results[i].get());
    if (!done(own[1])) {
        // What failed is undone; the transaction goes on as it was before the statement.
        const Result failed = std::move(own[1]);
        if (PQstatus(pg_) == CONNECTION_OK) {
            try {
                exec("ROLLBACK TO SAVEPOINT statement", nullptr);
                exec("RELEASE SAVEPOINT statement", nullptr);
            } catch (...) {
                fail(failed.get());
            }
        }
        fail(failed.get());
    }
    if (!done(own[2]))
        fail(own[2].get());
    return std::move(own[1]);
}

std::unique_ptr<Cursor> ServerConnection::query(const QString &sql, const QVariantList &params)
{
    const Statement &s = translateCached(sql);
    if (!s.reads)
        raise(daoInvalidOperation, QStringLiteral("無効な操作です。"));
    return std::make_unique<ServerCursor>(*this, s, params);
}

long long ServerConnection::execute(const QString &sql, const QVariantList &params)
{
    const Statement &s = translateCached(sql);
    if (s.reads)
        raise(daoCannotExecuteSelect, QStringLiteral("選択クエリは実行できません。"));
    awaitOwnHold(place_);
    const Result r = run(s, params);
    return QByteArray(PQcmdTuples(r.get())).toLongLong();
}

const std::vector<bool> &ServerConnection::dateColumns(Oid table)
{
    auto it = dates_.find(table);
    if (it != dates_.end())
        return *it;
    std::vector<bool> dates;
    const Result r = plain(QStringLiteral("SELECT a.attnum, t.typname = 'datetext' FROM pg_attribute a JOIN pg_type t "
                                          "ON t.oid = a.atttypid WHERE a.attrelid = $1 AND a.attnum > 0"),
                           {qlonglong(table)});
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        const int at = field(r.get(), i, 0).toInt();
        if (at >= int(dates.size()))
            dates.resize(size_t(at) + 1, false);
        dates[size_t(at)] = field(r.get(), i, 1) == u"t";
    }
    return *dates_.insert(table, dates);
}

Oid ServerConnection::schemaOid()
{
    const Result r = plain(QStringLiteral("SELECT oid FROM pg_namespace WHERE nspname = $1"), {place_.schema});
    if (PQntuples(r.get()) == 0)
        raise(daoFileNotFound, QStringLiteral("データベース %1 が見つかりません。").arg(label(name())));
    return Oid(field(r.get(), 0, 0).toUInt());
}

bool ServerConnection::schemaExists(const QString &schema)
{
    return PQntuples(plain(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = $1"), {schema}).get()) > 0;
}

void ServerConnection::ensureShared()
{
    const auto present = [this] {
        const Result r = plain(QStringLiteral(
            "SELECT (SELECT count(*) FROM pg_collation WHERE collname = 'japanese' AND collnamespace = 'public'::regnamespace)"
            " + (SELECT count(*) FROM pg_type WHERE typname = 'datetext' AND typnamespace = 'public'::regnamespace)"));
        return field(r.get(), 0, 0).toInt() == 2;
    };
    if (present())
        return;
    try {
        atomically([this] {
            plain(QStringLiteral("CREATE COLLATION IF NOT EXISTS public.japanese (provider = icu, locale = 'ja')"));
            plain(QStringLiteral("DO $$ BEGIN CREATE DOMAIN public.datetext AS varchar COLLATE \"C\"; "
                                 "EXCEPTION WHEN duplicate_object THEN NULL; END $$"));
        });
    } catch (const PlatformError &) {
        // Another workstation made them at the same moment.
        if (!present())
            throw;
    }
}

void ServerConnection::atomically(const std::function<void()> &work)
{
    const bool own = transactionDepth == 0;
    awaitOwnHold(place_);
    plain(own ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT unit"));
    try {
        work();
    } catch (...) {
        if (PQstatus(pg_) == CONNECTION_OK) {
            exec(own ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT unit", nullptr);
            if (!own)
                exec("RELEASE SAVEPOINT unit", nullptr);
        }
        throw;
    }
    if (own)
        awaitOwnHold(place_);
    plain(own ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT unit"));
}

QStringList ServerConnection::tableNames()
{
    const Result r = plain(QStringLiteral("SELECT c.relname, obj_description(c.oid, 'pg_class') FROM pg_class c "
                                          "WHERE c.relnamespace = $1 AND c.relkind = 'r' ORDER BY c.oid"),
                           {qlonglong(schemaOid())});
    QStringList names;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        names << givenName(field(r.get(), i, 0), field(r.get(), i, 1));
    return names;
}

TableDef ServerConnection::tableDefinition(const QString &name)
{
    TableDef def;
    const Result t = plain(QStringLiteral("SELECT c.oid, c.relname, obj_description(c.oid, 'pg_class') FROM pg_class c "
                                          "WHERE c.relnamespace = $1 AND c.relkind = 'r' AND c.relname = $2"),
                           {qlonglong(schemaOid()), folded(name)});
    if (PQntuples(t.get()) == 0)
        daoRaiseItemNotFound();
    const qlonglong table = field(t.get(), 0, 0).toLongLong();
    def.name = givenName(field(t.get(), 0, 1), field(t.get(), 0, 2));

    QHash<int, QString> byNumber;
    {
        const Result checks =
            plain(QStringLiteral("SELECT conname FROM pg_constraint WHERE conrelid = $1 AND contype = 'c'"), {table});
        QStringList zeroLengthChecks;
        for (int i = 0; i < PQntuples(checks.get()); ++i)
            zeroLengthChecks << field(checks.get(), i, 0);
        const Result cols = plain(QStringLiteral("SELECT a.attnum, a.attname, t.typname, a.atttypmod, "
                                                 "col_description(a.attrelid, a.attnum) FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                                                 "WHERE a.attrelid = $1 AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
                                  {table});
        for (int i = 0; i < PQntuples(cols.get()); ++i) {
            FieldDef f;
            f.name = givenName(field(cols.get(), i, 1), field(cols.get(), i, 4));
            const QString type = field(cols.get(), i, 2);
            if (type == u"int2" || type == u"int4" || type == u"int8") {
                f.type = FieldType::Integer;
            } else if (type == u"datetext") {
                f.type = FieldType::Date;
            } else {
                f.type = FieldType::Text;
                const int mod = field(cols.get(), i, 3).toInt();
                f.size = mod > 4 ? mod - 4 : 0;
                f.allowZeroLength = !zeroLengthChecks.contains(f.name);
            }
            byNumber.insert(field(cols.get(), i, 0).toInt(), f.name);
            def.fields.push_back(f);
        }
    }
    const auto numbers = [](const QString &list) {
        QList<int> out;
        for (const QString &n : QString(list).remove(u'{').remove(u'}').split(QRegularExpression(QStringLiteral("[ ,]")),
                                                                               Qt::SkipEmptyParts))
            out << n.toInt();
        return out;
    };
    {
        const Result pk = plain(QStringLiteral("SELECT coalesce(obj_description(oid, 'pg_constraint'), conname), conkey::text "
                                               "FROM pg_constraint WHERE conrelid = $1 AND contype = 'p'"),
                                {table});
        if (PQntuples(pk.get()) > 0) {
            def.primaryKey = field(pk.get(), 0, 0);
            for (int at : numbers(field(pk.get(), 0, 1)))
                def.primaryKeyFields << byNumber.value(at);
        }
    }
    const Result japanese = plain(QStringLiteral(
        "SELECT oid FROM pg_collation WHERE collname = 'japanese' AND collnamespace = 'public'::regnamespace"));
    const QString japaneseOid = PQntuples(japanese.get()) > 0 ? field(japanese.get(), 0, 0) : QString();
    const Result idx = plain(QStringLiteral("SELECT coalesce(obj_description(i.indexrelid, 'pg_class'), c.relname), "
                                            "i.indkey::text, i.indcollation::text FROM pg_index i JOIN pg_class c "
                                            "ON c.oid = i.indexrelid WHERE i.indrelid = $1 AND NOT i.indisprimary ORDER BY i.indexrelid"),
                             {table});
    for (int i = 0; i < PQntuples(idx.get()); ++i) {
        IndexDef index;
        index.name = field(idx.get(), i, 0);
        for (int at : numbers(field(idx.get(), i, 1)))
            index.fields << byNumber.value(at);
        index.japaneseOrder =
            !japaneseOid.isEmpty() && field(idx.get(), i, 2).split(u' ').contains(japaneseOid);
        def.indexes.push_back(index);
    }
    return def;
}

QString serverType(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Integer: return QStringLiteral("smallint");
    case FieldType::Date: return QStringLiteral("public.datetext");
    case FieldType::Text: break;
    }
    // A width of n CP932 bytes never holds more than n characters.
    return (f.size > 0 ? QStringLiteral("varchar(%1)").arg(f.size) : QStringLiteral("varchar")) + QStringLiteral(" COLLATE \"C\"");
}

void ServerConnection::appendTableDef(const TableDef &def)
{
    awaitOwnHold(place_);
    ensureShared();
    const QString table = ident(def.name);
    QStringList parts;
    QStringList comments;
    comments << QStringLiteral("COMMENT ON TABLE %1 IS %2").arg(table, literal(def.name));
    for (const FieldDef &f : def.fields) {
        QString column = ident(f.name) + u' ' + serverType(f);
        if (def.primaryKeyFields.contains(f.name))
            column += QStringLiteral(" NOT NULL");
        // The check bears its field's name, so a refused empty text names the field.
        if (f.type == FieldType::Text && !f.allowZeroLength)
            column += QStringLiteral(" CONSTRAINT %1 CHECK (%2 <> '')").arg(daoQuoted(f.name), ident(f.name));
        parts << column;
        comments << QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3").arg(table, ident(f.name), literal(f.name));
    }
    if (!def.primaryKeyFields.isEmpty()) {
        QStringList key;
        for (const QString &k : def.primaryKeyFields)
            key << ident(k);
        // Constraint and index names are the schema's, so they carry the table's name.
        const QString pk = ident(daoIndexName(def.name, def.primaryKey));
        parts << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(pk, key.join(u", "));
        comments << QStringLiteral("COMMENT ON CONSTRAINT %1 ON %2 IS %3").arg(pk, table, literal(def.primaryKey));
    }
    QStringList statements;
    statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(table, parts.join(u", "));
    for (const IndexDef &idx : def.indexes) {
        QStringList cols;
        for (const QString &fieldName : idx.fields) {
            const FieldDef *f = def.field(fieldName);
            QString col = ident(fieldName);
            if (idx.japaneseOrder && f && f->type == FieldType::Text)
                col += QStringLiteral(" COLLATE public.japanese");
            cols << col;
        }
        const QString name = ident(daoIndexName(def.name, idx.name));
        statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(name, table, cols.join(u", "));
        comments << QStringLiteral("COMMENT ON INDEX %1 IS %2").arg(name, literal(idx.name));
    }
    atomically([&] {
        for (const QString &s : statements + comments)
            plain(s);
    });
    widths_.remove(folded(def.name));
}

void ServerConnection::deleteTableDef(const QString &name)
{
    awaitOwnHold(place_);
    if (!tableNames().contains(name, Qt::CaseInsensitive))
        daoRaiseItemNotFound();
    plain(QStringLiteral("DROP TABLE %1").arg(ident(name)));
    widths_.remove(folded(name));
}

int ServerConnection::textWidth(const QString &table, const QString &column)
{
    const QString key = folded(table);
    auto it = widths_.find(key);
    if (it == widths_.end()) {
        const Result r = plain(QStringLiteral("SELECT a.attname, a.atttypmod FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                              "WHERE c.relnamespace = $1 AND c.relname = $2 AND a.attnum > 0 "
                                              "AND a.atttypid = 'varchar'::regtype"),
                               {qlonglong(schemaOid()), key});
        if (PQntuples(r.get()) == 0)
            return 0; // the statement itself reports a missing table or column
        QHash<QString, int> widths;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            widths.insert(field(r.get(), i, 0), std::max(0, field(r.get(), i, 1).toInt() - 4));
        it = widths_.insert(key, widths);
    }
    return it->value(folded(column), 0);
}

void ServerConnection::holdName(const QString &name)
{
    // A lock of the server's own for the transaction, on the name within this schema; waiting for
    // it counts against the lock time-out as a row lock does.
    run(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))"), {place_.schema + u'\n' + name});
}

void ServerConnection::close()
{
    settle();
    if (!open_)
        return;
    releaseRecordsets();
    open_ = false;
    if (pg_)
        PQfinish(pg_); // an open transaction is rolled back with the close
    pg_ = nullptr;
    transactionDepth = 0;
    levels_.clear();
    unsentLevel_.clear();
    bulk_ = false;
    bulkTables_.clear();
    bulkTableOf_.clear();
    bulkBytes_ = 0;
}

ServerCursor::ServerCursor(ServerConnection &conn, Statement statement, QVariantList params)
    : conn_(conn), statement_(std::move(statement)), params_(std::move(params))
{
    run();
    for (int i = 0; i < PQnfields(result_.get()); ++i)
        names.push_back(QString::fromUtf8(PQfname(result_.get(), i)));
}

void ServerCursor::run()
{
    result_ = conn_.run(statement_, params_);
    const int n = PQnfields(result_.get());
    dates_.assign(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        const Oid table = PQftable(result_.get(), i);
        const int at = PQftablecol(result_.get(), i);
        if (table != InvalidOid && at > 0) {
            const std::vector<bool> &dates = conn_.dateColumns(table);
            dates_[size_t(i)] = size_t(at) < dates.size() && dates[size_t(at)];
        }
    }
    row_ = 0;
    fresh_ = true;
}

void ServerCursor::restart()
{
    if (!fresh_)
        run();
    row_ = 0;
}

bool ServerCursor::fetch(std::vector<QVariant> &row)
{
    fresh_ = false;
    const PGresult *r = result_.get();
    if (!r || row_ >= PQntuples(r))
        return false;
    const int n = PQnfields(r);
    row.assign(size_t(n), QVariant());
    for (int i = 0; i < n; ++i) {
        if (PQgetisnull(r, row_, i))
            continue;
        const char *v = PQgetvalue(r, row_, i);
        switch (PQftype(r, i)) {
        case 20: // int8
        case 21: // int2
        case 23: { // int4
            const long long x = QByteArray(v).toLongLong();
            row[size_t(i)] = (x >= INT_MIN && x <= INT_MAX) ? QVariant(static_cast<int>(x)) : QVariant(x);
            break;
        }
        case 700:
        case 701:
        case 1700:
            row[size_t(i)] = QByteArray(v).toDouble();
            break;
        case byteaOid: {
            size_t length = 0;
            unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &length);
            row[size_t(i)] = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(length));
            PQfreemem(bytes);
            break;
        }
        default: {
            const QString text = QString::fromUtf8(v, PQgetlength(r, row_, i));
            if (dates_[size_t(i)]) {
                const QDateTime d = daoDateValue(text);
                row[size_t(i)] = d.isValid() ? QVariant(d) : QVariant(text);
            } else {
                row[size_t(i)] = text;
            }
            break;
        }
        }
    }
    ++row_;
    return true;
}

// ---- Session locks kept by a thread of their own ----

// How often the keeper of a session lock looks at its link, or tries to make it again: well within
// the time the management runs wait after the server started (serverHoldRetakeSeconds), with the
// link's connection time-out.
constexpr int retakeTurnMilliseconds = 1000;
// Turns at which another session holds a hold's lock in the other strength before the hold counts
// as taken over, where no management run's record says so.
constexpr int heldElsewhereTurnsForLoss = 3;
// Turns between two looks of a keeper for programs that ended without saying so.
constexpr int forgetEndedTurns = 10;

// A statement of the keeper's link with text values; a failure raises (the link went).
Result ask(PGconn *pg, const QByteArray &sql, const std::vector<QByteArray> &values = {})
{
    std::vector<const char *> pointers;
    for (const QByteArray &v : values)
        pointers.push_back(v.constData());
    Result r(PQexecParams(pg, sql.constData(), int(values.size()), nullptr, pointers.data(), nullptr, nullptr, 0), &PQclear);
    const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        raise(daoDiskError, QStringLiteral("ディスクまたはネットワークのエラーです。"));
    return r;
}

// ---- The record of the holds ----
//
// A row a hold while it lives (see server_hold.h): its own token, the lock, the server process of
// its session (which pg_locks names for every login), its name, when the server it was taken on
// started, since when a management run has seen it hold nothing, and the management run that took
// it over. Beside it the token stands in an unlogged table, which the server empties whenever it
// recovers from a crash (one of its processes killed included): a program whose token is gone
// from there, or whose server has started since, lost its lock to the server, not by ending, and
// is waited for.

// The row r's program holds its lock at this moment.
// Texts, not QByteArrays: the keeper's thread may still run them while the program's statics
// are destroyed at its exit.
constexpr char recordHeld[] = "EXISTS (SELECT 1 FROM pg_locks l WHERE l.locktype = 'advisory' AND l.granted AND l.pid = r.pid "
                              "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                              "AND l.classid = r.lock_key::oid AND l.objid = r.lock_no::oid AND l.objsubid = 2)";
// The server restarted or recovered since the row's program took its lock.
constexpr char recordReset[] = "(r.started IS DISTINCT FROM pg_postmaster_start_time() OR NOT EXISTS "
                               "(SELECT 1 FROM public.soltena_running_alive a WHERE a.token = r.token))";

// Makes the table where it is not there yet; raises naming what is missing where it cannot be made.
void ensureRecords(PGconn *pg, const Place &place)
{
    const auto present = [pg] {
        return field(ask(pg, "SELECT (to_regclass('public.soltena_running') IS NOT NULL AND "
                             "to_regclass('public.soltena_running_alive') IS NOT NULL)::text")
                         .get(),
                     0, 0) == u"true";
    };
    if (present())
        return;
    // Tried again: a workstation starting at the same moment may have made the first table and not
    // yet the second, and the server refuses a table made twice at once rather than waiting.
    for (int tries = 0;; ++tries) {
        try {
            ask(pg, "CREATE TABLE IF NOT EXISTS public.soltena_running (token text PRIMARY KEY, lock_key bigint NOT NULL, "
                    "lock_no integer NOT NULL, pid integer NOT NULL, name text NOT NULL, started timestamptz, "
                    "unheld_since timestamptz, taken_by text)");
            ask(pg, "CREATE UNLOGGED TABLE IF NOT EXISTS public.soltena_running_alive (token text PRIMARY KEY)");
            return;
        } catch (const PlatformError &) {
            // Another workstation made them meanwhile, or this login may not make them.
            if (present())
                return;
            if (tries == 3)
                raise(errPermissionDenied, QStringLiteral("データベース %1 に、動作中のプログラムの記録（public.soltena_running）を作れません。"
                                                          "ログインがデータベースの所有者か確かめてください。")
                                               .arg(label(place.shown)));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

// The server has taken connections for longer than the holds take to be taken again after a
// restart or a recovery. It began to at its start, or at the end of its recovery, which ends with
// a checkpoint (the checkpoint's time is kept to the second): the later of the two, or later still
// where a checkpoint came since, which only makes the wait longer.
// `seconds` names the statement's parameter that holds serverForgetEndedSeconds.
QByteArray serverSettled(const char *seconds)
{
    return QByteArray("(greatest(pg_postmaster_start_time(), (SELECT checkpoint_time + interval '1 second' "
                      "FROM pg_control_checkpoint())) < now() - make_interval(secs => ") +
           seconds + "::int))";
}

// Forgets the programs recorded as holding lock `number` of `key` that ended (killed, or their
// computer switched off: they could not say so): they hold nothing, and either the server has run
// since they took their lock, or it has taken connections since its restart or recovery longer
// than a running program takes to take its lock again: one that had not ended would hold it by
// now. A program takes its lock before its row is made, so no row of one that is taking its lock
// is met here. A row a management run marked as taken over stays for its program to read.
void forgetEnded(PGconn *pg, const QByteArray &key, const QByteArray &number)
{
    ask(pg, "WITH gone AS (DELETE FROM public.soltena_running r WHERE lock_key = $1::bigint AND lock_no = $2::int "
            "AND taken_by IS NULL AND (NOT " + QByteArray(recordReset) + " OR " + serverSettled("$3") + ") AND NOT " +
            QByteArray(recordHeld) + " RETURNING token) "
            "DELETE FROM public.soltena_running_alive a USING gone WHERE a.token = gone.token",
        {key, number, QByteArray::number(serverForgetEndedSeconds)});
}

// The names, as their rows keep them, of the programs recorded as holding lock `number` of `key`
// that lost it to a restart or a recovery of the server, hold nothing and have not been seen so for
// serverHoldRetakeSeconds:
// however long the server took to take connections again, its keeper may not have taken it again
// yet. The first look at such a program starts its count. The row `own` (the looking hold's) is
// left out. A program that lost its lock otherwise has ended (or its session was ended) and is
// not waited for.
std::vector<QString> unsettledNames(PGconn *pg, const Place &place, const QByteArray &key, const QByteArray &number,
                                    const QByteArray &own)
{
    ensureRecords(pg, place);
    // A program that holds nothing once the server has taken connections long enough had ended
    // before the restart (or never came back): it is not waited for, and a management run's
    // take-over marks it as it marks every program it finds gone.
    const std::vector<QByteArray> which{key, number, own, QByteArray::number(serverForgetEndedSeconds)};
    ask(pg, "UPDATE public.soltena_running r SET unheld_since = now() WHERE lock_key = $1::bigint AND lock_no = $2::int "
            "AND token <> $3 AND taken_by IS NULL AND unheld_since IS NULL AND " + QByteArray(recordReset) + " AND NOT " +
            QByteArray(recordHeld) + " AND NOT " + serverSettled("$4"),
        which);
    const Result r = ask(pg, "SELECT name FROM public.soltena_running r WHERE lock_key = $1::bigint AND lock_no = $2::int "
                             "AND token <> $3 AND taken_by IS NULL AND unheld_since > now() - make_interval(secs => $5::int) "
                             "AND " + QByteArray(recordReset) + " AND NOT " + QByteArray(recordHeld) + " AND NOT " +
                             serverSettled("$4") + " ORDER BY name",
                         {key, number, own, QByteArray::number(serverForgetEndedSeconds), QByteArray::number(serverHoldRetakeSeconds)});
    std::vector<QString> names;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        names.push_back(field(r.get(), i, 0));
    return names;
}

// Raises 3218 while unsettledNames names a program.
void refuseUnsettled(PGconn *pg, const Place &place, const QByteArray &key, const QByteArray &number, const QByteArray &own)
{
    if (!unsettledNames(pg, place, key, number, own).empty())
        raise(daoLocked, QStringLiteral("データベース %1 のサーバーに接続し直している業務があります。各コンピュータで動作中の業務が"
                                        "サーバーに接続し直すのを待っています。%2 秒ほどしてから、もう一度実行して下さい。")
                             .arg(label(place.shown))
                             .arg(serverHoldRetakeSeconds));
}

// Under the exclusive lock: every other program recorded (none of which can hold it now, and
// each of which has been seen without it long enough) is taken over by `name`; it finds that
// when its link comes back, and writes nothing more.
void takeOverRecorded(PGconn *pg, const QByteArray &key, const QByteArray &number, const QByteArray &own, const QByteArray &name)
{
    ask(pg, "UPDATE public.soltena_running r SET taken_by = $4, unheld_since = coalesce(unheld_since, now()) "
            "WHERE lock_key = $1::bigint AND lock_no = $2::int AND token <> $3 AND taken_by IS NULL AND NOT " + QByteArray(recordHeld),
        {key, number, own, name});
    // Rows of programs that never came back are not kept for ever.
    ask(pg, "DELETE FROM public.soltena_running_alive a USING public.soltena_running r WHERE a.token = r.token "
            "AND r.taken_by IS NOT NULL");
    ask(pg, "DELETE FROM public.soltena_running WHERE taken_by IS NOT NULL AND unheld_since < now() - interval '7 days'");
}

// The schema of the location is on the server.
bool schemaThere(PGconn *pg, const Place &place)
{
    return PQntuples(ask(pg, "SELECT 1 FROM pg_namespace WHERE nspname = $1", {place.schema.toUtf8()}).get()) > 0;
}

// A link of the session locks' own, in the text form of the system.
PGconn *lockLink(const Place &place, bool quiet = false)
{
    PGconn *pg = openLink(place, quiet);
    PQsetClientEncoding(pg, "UTF8");
    // The record of the holds outlives a crash of the server whatever its settings: a program
    // recorded a moment before is waited for after it.
    bool recovering = false;
    try {
        ask(pg, "SET synchronous_commit = on");
        recovering = field(ask(pg, "SELECT pg_is_in_recovery()::text").get(), 0, 0) == u"true";
    } catch (const PlatformError &) {
        PQfinish(pg);
        if (quiet)
            raise(daoConnectFailed);
        throw;
    }
    // A server still replaying its log may already let sessions in, to read only: no hold and no
    // record of one can be written there yet, so it is a server still starting, not a failed write.
    if (recovering) {
        PQfinish(pg);
        if (quiet)
            raise(daoConnectFailed);
        raise(daoConnectFailed, QStringLiteral("データベース %1 に接続できません。サーバーが起動中または停止中です。").arg(label(place.shown)));
    }
    return pg;
}

} // namespace

namespace {

// The handler told of a hold that is lost; set and called on the program's own thread.
ServerHoldLostHandler &lostHandler()
{
    static ServerHoldLostHandler handler;
    return handler;
}

// The sessions that hold lock `number` of `key` in either strength (each once), then those that
// hold nothing of it and wait to take it exclusive, as the server tells of them.
std::vector<ServerSession> sessionsOf(PGconn *pg, const QByteArray &key, const QByteArray &number)
{
    const Result r = ask(pg, "SELECT coalesce(a.application_name, ''), coalesce(a.client_hostname, host(a.client_addr), ''), "
                             "coalesce(extract(epoch FROM a.backend_start)::bigint::text, ''), "
                             "(bool_or(l.granted AND l.mode = 'ExclusiveLock') OR NOT bool_or(l.granted))::text, "
                             "(NOT bool_or(l.granted))::text FROM pg_locks l LEFT JOIN pg_stat_activity a ON a.pid = l.pid "
                             "WHERE l.locktype = 'advisory' AND (l.granted OR l.mode = 'ExclusiveLock') "
                             "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                             "AND l.classid = $1::bigint::oid AND l.objid = $2::bigint::oid AND l.objsubid = 2 "
                             "GROUP BY l.pid, a.application_name, a.client_hostname, a.client_addr, a.backend_start "
                             "ORDER BY bool_or(l.granted) DESC, a.backend_start",
                         {key, number});
    std::vector<ServerSession> sessions;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        ServerSession s{field(r.get(), i, 0), field(r.get(), i, 1)};
        if (!PQgetisnull(r.get(), i, 2) && *PQgetvalue(r.get(), i, 2))
            s.since = QDateTime::fromSecsSinceEpoch(QByteArray(PQgetvalue(r.get(), i, 2)).toLongLong());
        s.exclusive = field(r.get(), i, 3) == u"true";
        s.waiting = field(r.get(), i, 4) == u"true";
        sessions.push_back(std::move(s));
    }
    return sessions;
}

// Who holds lock `number` of `key` exclusive, or waits to: the one holding it before one waiting;
// none where nobody does.
ServerSession exclusiveHolder(PGconn *pg, const QByteArray &key, const QByteArray &number)
{
    for (const ServerSession &s : sessionsOf(pg, key, number))
        if (s.exclusive)
            return s;
    return {};
}

} // namespace

struct ServerHold::State {
    Place place;
    QByteArray key, number;
    QByteArray keyOid; // the key as pg_locks shows it
    QByteArray token;  // of its row in the record of the holds
    std::mutex mutex;      // over all below but the keeper's own
    PGconn *pg = nullptr;  // while the lock is held on it
    bool exclusive = false;
    QByteArray name;
    bool renamed = false;
    bool recorded = false;
    // The lock is held on `pg` (a link kept while another session holds it is not).
    bool holding = false;
    // Taken over by a management run while the link was away: not taken again.
    bool lost = false;
    ServerSession lostTo;
    // Turns in a row at which another session held the lock in the other strength.
    int heldElsewhereTurns = 0;
    int turnsSinceForgetting = 0;
    // The further locks (key, number): true while held or waiting for the link to be taken again,
    // false once another session took one meanwhile. Changed under both mutexes; read under
    // `furtherMutex` alone, which is never held over a statement, so the program's thread asks
    // whether it holds one without waiting for the keeper's statements on a server that went away.
    std::map<std::pair<qint32, int>, bool> further;
    mutable std::mutex furtherMutex;
    std::atomic<bool> stop{false};
    int wake[2] = {-1, -1}; // written to as the hold ends: the keeper stops at once
    std::thread keeper;

    ~State()
    {
        for (int fd : wake)
            if (fd >= 0)
                ::close(fd);
    }

    // Waits up to `milliseconds` for `socket` (none: -1) to have something to read; false when
    // told to stop.
    bool wait(int socket, int milliseconds, bool &readable)
    {
        pollfd fds[2] = {{wake[0], POLLIN, 0}, {socket, POLLIN, 0}};
        const int ready = ::poll(fds, socket >= 0 ? 2 : 1, milliseconds);
        readable = ready > 0 && socket >= 0 && fds[1].revents != 0;
        return !stop;
    }

    // How a take ended: held; refused (another session holds the lock in the other strength, or a
    // management run took the hold over); or to be tried again at the next turn.
    enum class Taken { Held, Refused, Later };

    // Names the session and takes the lock on `pg`. The hold's row says that it holds it (made at
    // the first take); a take again is refused where a management run took it over meanwhile (the
    // row says so, or is gone, or the run keeps the lock turn after turn).
    Taken take()
    {
        // The server drops the lock of a workstation that went down within a minute, not after the
        // system's hours of silence.
        ask(pg, "SELECT set_config('tcp_keepalives_idle', '30', false), set_config('tcp_keepalives_interval', '10', false), "
                "set_config('tcp_keepalives_count', '3', false), set_config('application_name', $1, false)",
            {name});
        renamed = false;
        if (!recorded) {
            ensureRecords(pg, place);
            // A management run leaves the records to the take-over, which marks every program it
            // finds gone, so one whose link was only away learns, back, who took the database.
            if (!exclusive)
                forgetEnded(pg, keyOid, number);
            if (!lock(exclusive))
                return Taken::Refused;
            ask(pg, "INSERT INTO public.soltena_running (token, lock_key, lock_no, pid, name, started) "
                    "VALUES ($1, $2::bigint, $3::int, pg_backend_pid(), $4, pg_postmaster_start_time())",
                {token, keyOid, number, name});
            ask(pg, "INSERT INTO public.soltena_running_alive (token) VALUES ($1) ON CONFLICT DO NOTHING", {token});
            recorded = true;
            return Taken::Held;
        }
        // Who took the hold over, by the row (empty: its row is gone); none where nobody did.
        const auto takenBy = [this]() -> std::optional<QString> {
            const Result r = ask(pg, "SELECT CASE WHEN count(*) = 0 THEN 'gone' WHEN max(taken_by) IS NULL THEN 'no' "
                                     "ELSE 'by' END, coalesce(max(taken_by), '') FROM public.soltena_running WHERE token = $1",
                                 {token});
            const QString state = field(r.get(), 0, 0);
            if (state == u"no")
                return std::nullopt;
            return field(r.get(), 0, 1);
        };
        if (!lock(exclusive)) {
            // A management run holds the lock for a moment while it checks whether it may go
            // ahead, and lets go where it refuses (this program still taking its hold again after
            // a restart): that is no take-over. The hold is lost where the run took this program
            // over (its row says so, or is gone) or keeps the lock turn after turn.
            const std::optional<QString> by = takenBy();
            if (!by && ++heldElsewhereTurns < heldElsewhereTurnsForLoss)
                return Taken::Later;
            lostTo = by && !by->isEmpty() ? ServerSession{*by} : exclusiveHolder(pg, keyOid, number);
            // Lost for good to a session that is no management run, which would have marked the
            // row: the row goes, or a restart would have every later run wait for it.
            if (!by) {
                ask(pg, "DELETE FROM public.soltena_running WHERE token = $1", {token});
                ask(pg, "DELETE FROM public.soltena_running_alive WHERE token = $1", {token});
            }
            return Taken::Refused;
        }
        heldElsewhereTurns = 0;
        const Result r = ask(pg, "UPDATE public.soltena_running SET pid = pg_backend_pid(), name = $2, unheld_since = NULL, "
                                 "started = pg_postmaster_start_time() WHERE token = $1 AND taken_by IS NULL",
                             {token, name});
        if (QByteArray(PQcmdTuples(r.get())) == "1") {
            ask(pg, "INSERT INTO public.soltena_running_alive (token) VALUES ($1) ON CONFLICT DO NOTHING", {token});
            return Taken::Held;
        }
        lostTo = ServerSession{takenBy().value_or(QString())};
        unlock(exclusive);
        return Taken::Refused;
    }

    // Takes the lock in `strong` beside what the session holds. An exclusive one is given only
    // once every program recorded has taken its lock again after a restart or has been gone long
    // enough; those gone are taken over.
    bool lock(bool strong)
    {
        const Result r = ask(pg, strong ? "SELECT pg_try_advisory_lock($1::int, $2::int)"
                                        : "SELECT pg_try_advisory_lock_shared($1::int, $2::int)",
                             {key, number});
        if (field(r.get(), 0, 0) != u"t")
            return false;
        if (strong) {
            try {
                refuseUnsettled(pg, place, keyOid, number, token);
                takeOverRecorded(pg, keyOid, number, token, name);
            } catch (const PlatformError &) {
                try {
                    unlock(true);
                } catch (const PlatformError &) {
                }
                throw;
            }
        }
        return true;
    }

    bool lockFurther(qint32 k, int n)
    {
        const Result r = ask(pg, "SELECT pg_try_advisory_lock($1::int, $2::int)", {QByteArray::number(k), QByteArray::number(n)});
        return field(r.get(), 0, 0) == u"t";
    }

    // Takes the further locks again on a link made anew, right after the hold.
    void retakeFurther()
    {
        for (auto &[lock, held] : further)
            if (held) {
                const bool taken = lockFurther(lock.first, lock.second);
                std::lock_guard<std::mutex> guard(furtherMutex);
                held = taken;
            }
    }

    bool linkUp() const { return pg && holding && PQstatus(pg) == CONNECTION_OK && !lost; }

    void unlock(bool strong)
    {
        ask(pg, strong ? "SELECT pg_advisory_unlock($1::int, $2::int)" : "SELECT pg_advisory_unlock_shared($1::int, $2::int)",
            {key, number});
    }

    void drop()
    {
        if (pg)
            PQfinish(pg); // the server lets go of the lock with the session
        pg = nullptr;
        holding = false;
    }

    // The hold is lost: the program's thread is told (once).
    void tellLost()
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        const QString shown = place.shown;
        const ServerSession by = lostTo;
        QMetaObject::invokeMethod(
            app,
            [shown, by] {
                if (const ServerHoldLostHandler handler = lostHandler())
                    handler(shown, by);
            },
            Qt::QueuedConnection);
    }

    // Makes the link again and takes the lock on it; false while that cannot be done.
    bool retake()
    {
        // A link kept from the turn before, where another session held the lock, is asked again: a
        // busy machine takes seconds to make a new one (encryption and login), and the turns that
        // tell a take-over from a management run's moment of checking would each pay for one.
        PGconn *made = nullptr;
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (pg && !linkClosedByServer(pg))
                made = pg;
            else
                drop();
        }
        // A new link is made without the mutex: the program's thread never waits for a server
        // that is away.
        if (!made) {
            try {
                made = lockLink(place, true);
            } catch (const PlatformError &) {
                return false;
            }
        }
        std::lock_guard<std::mutex> guard(mutex);
        pg = made;
        try {
            const Taken taken = take();
            if (taken == Taken::Later)
                return false; // the link is kept for the next turn
            lost = taken == Taken::Refused;
            holding = !lost;
            if (!lost)
                retakeFurther();
        } catch (const PlatformError &) {
            lost = false;
            lostTo = {};
            drop();
            return false;
        }
        if (lost) {
            // Whatever the management run did meanwhile, this program must not write over it.
            drop();
            std::lock_guard<std::mutex> change(furtherMutex);
            for (auto &mark : further)
                mark.second = false;
            tellLost();
        }
        return pg != nullptr;
    }

    // Whether the session holds the lock at this moment (the program's thread asks).
    bool heldNow()
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!pg || !holding || lost || PQstatus(pg) != CONNECTION_OK)
            return false;
        return !linkClosedByServer(pg);
    }

    // The keeper's thread: watches the link and, once it is gone, makes it again and takes the lock.
    void keep()
    {
        int socket = -1;
        {
            std::lock_guard<std::mutex> guard(mutex);
            socket = PQsocket(pg);
        }
        while (!stop) {
            if (socket < 0) {
                bool readable = false;
                bool gone = false;
                {
                    std::lock_guard<std::mutex> guard(mutex);
                    gone = lost;
                }
                if (!gone && retake()) {
                    std::lock_guard<std::mutex> guard(mutex);
                    socket = PQsocket(pg);
                } else {
                    wait(-1, retakeTurnMilliseconds, readable);
                }
                continue;
            }
            // Wakes when the server says something (it closes the link as it stops) or at the next turn.
            bool woken = false;
            if (!wait(socket, retakeTurnMilliseconds, woken))
                break;
            std::lock_guard<std::mutex> guard(mutex);
            if (woken)
                linkClosedByServer(pg);
            if (PQstatus(pg) == CONNECTION_OK && renamed) {
                renamed = false;
                try {
                    ask(pg, "SELECT set_config('application_name', $1, false)", {name});
                } catch (const PlatformError &) {
                }
            }
            // Every running program forgets, now and then, those that ended without a word, so a
            // restart long after waits only for the programs it cut off.
            if (PQstatus(pg) == CONNECTION_OK && !lost && ++turnsSinceForgetting >= forgetEndedTurns) {
                turnsSinceForgetting = 0;
                try {
                    forgetEnded(pg, keyOid, number);
                } catch (const PlatformError &) {
                }
            }
            if (PQstatus(pg) != CONNECTION_OK) {
                drop();
                socket = -1;
            }
        }
        std::lock_guard<std::mutex> guard(mutex);
        // A program that lets go says so in the record: nobody waits for it to come back.
        if (pg && PQstatus(pg) == CONNECTION_OK && !lost) {
            try {
                ask(pg, "DELETE FROM public.soltena_running WHERE token = $1", {token});
                ask(pg, "DELETE FROM public.soltena_running_alive WHERE token = $1", {token});
            } catch (const PlatformError &) {
            }
        }
        drop();
    }
};

namespace {

// The holds of this process while they live, by the place they hold (connection and schema).
struct LivingHold {
    QByteArray where;
    ServerHold::State *state;
};
// Never destroyed: a hold kept in static storage may end after them, at the exit.
std::mutex &livingMutex = *new std::mutex;
std::vector<LivingHold> &living = *new std::vector<LivingHold>;
// The places whose hold was taken over and then let go, with who took them: what the process still
// does after it let go (the end of a program signs its task off) writes nothing there either, until
// it holds the place again.
std::vector<std::pair<QByteArray, ServerSession>> &lostPlaces = *new std::vector<std::pair<QByteArray, ServerSession>>;

QByteArray placeKey(const Place &place) { return place.conninfo + '\n' + place.schema.toUtf8(); }

void awaitOwnHold(const Place &place)
{
    const QByteArray where = placeKey(place);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(serverHoldRetakeSeconds);
    for (;;) {
        bool any = false, held = false, lost = false;
        ServerSession lostTo;
        {
            std::lock_guard<std::mutex> guard(livingMutex);
            for (const auto &[gone, by] : lostPlaces)
                if (gone == where) {
                    any = lost = true;
                    lostTo = by;
                }
            for (const LivingHold &h : living) {
                if (h.where != where)
                    continue;
                any = true;
                std::lock_guard<std::mutex> stateGuard(h.state->mutex);
                if (h.state->lost) {
                    lost = true;
                    lostTo = h.state->lostTo;
                }
            }
            if (any && !lost)
                for (const LivingHold &h : living)
                    if (h.where == where && h.state->heldNow())
                        held = true;
        }
        if (!any || held)
            return;
        if (lost) {
            if (const ServerHoldLostHandler handler = lostHandler())
                handler(place.shown, lostTo);
            raise(daoLocked, QStringLiteral("データベース %1 は、サーバーとの接続が切れている間に、ほかのプログラム（%2）が"
                                            "作成／初期化、または排他の解除のために使用しました。このプログラムでは、これ以上データを保存できません。")
                                 .arg(label(place.shown), lostTo.name.isEmpty() ? QStringLiteral("不明なプログラム") : lostTo.name));
        }
        if (std::chrono::steady_clock::now() >= deadline)
            raise(daoConnectFailed, QStringLiteral("データベース %1 に接続できません。サーバーとの接続が切れていて、このプログラムが"
                                                   "データベースを使用中であることを示す排他を取り直せません。サーバーとネットワークを確かめてください。")
                                        .arg(label(place.shown)));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace

void setServerHoldLostHandler(ServerHoldLostHandler handler) { lostHandler() = std::move(handler); }

std::unique_ptr<ServerHold> ServerHold::take(const QString &location, qint32 key, int number, bool exclusive,
                                             const QString &name)
{
    auto state = std::make_unique<State>();
    state->place = placeOf(location);
    state->key = QByteArray::number(key);
    state->keyOid = QByteArray::number(quint32(key));
    state->number = QByteArray::number(number);
    state->exclusive = exclusive;
    state->name = name.toUtf8();
    state->token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    state->pg = lockLink(state->place);
    try {
        if (!schemaThere(state->pg, state->place))
            raise(daoFileNotFound, QStringLiteral("データベース %1 が見つかりません。").arg(label(state->place.shown)));
        if (state->take() != State::Taken::Held) {
            state->drop();
            return nullptr;
        }
        state->holding = true;
    } catch (...) {
        state->drop();
        throw;
    }
    if (::pipe2(state->wake, O_CLOEXEC) != 0) {
        state->drop();
        raise(7, QStringLiteral("メモリが不足しています。"));
    }
    std::unique_ptr<ServerHold> hold(new ServerHold);
    State *kept = state.get();
    hold->state_ = std::move(state);
    kept->keeper = std::thread([kept] { kept->keep(); });
    std::lock_guard<std::mutex> guard(livingMutex);
    living.push_back({placeKey(kept->place), kept});
    std::erase_if(lostPlaces, [&](const auto &p) { return p.first == living.back().where; });
    return hold;
}

ServerHold::ServerHold() = default;

ServerHold::~ServerHold()
{
    {
        std::lock_guard<std::mutex> guard(livingMutex);
        std::erase_if(living, [this](const LivingHold &h) { return h.state == state_.get(); });
    }
    state_->stop = true;
    const char stop = 1;
    (void)!::write(state_->wake[1], &stop, 1);
    state_->keeper.join();
    // Read once the keeper has ended: a loss found in its last turn counts too.
    if (state_->lost) {
        std::lock_guard<std::mutex> guard(livingMutex);
        lostPlaces.emplace_back(placeKey(state_->place), state_->lostTo);
    }
}

bool ServerHold::change(bool exclusive)
{
    {
        std::lock_guard<std::mutex> guard(state_->mutex);
        if (state_->exclusive == exclusive)
            return true;
    }
    // A link being made again (a restart a moment ago) is waited for as a write waits for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(serverHoldRetakeSeconds);
    while (!state_->heldNow() && !lost() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard<std::mutex> guard(state_->mutex);
    State &s = *state_;
    if (s.exclusive == exclusive)
        return true;
    if (!s.linkUp())
        raise(daoLocked, QStringLiteral("データベース %1 のサーバーに接続し直しています。%2 秒ほどしてから、もう一度実行して下さい。")
                             .arg(label(s.place.shown))
                             .arg(serverHoldRetakeSeconds));
    // The session takes the new strength beside the old one before it lets the old go: its own
    // lock never stands in its way, and there is no moment without either.
    if (!s.lock(exclusive))
        return false;
    s.unlock(!exclusive);
    s.exclusive = exclusive;
    return true;
}

void ServerHold::rename(const QString &name)
{
    std::lock_guard<std::mutex> guard(state_->mutex);
    State &s = *state_;
    s.name = name.toUtf8();
    s.renamed = true;
    // Named at once where the link is there, so a listing right after shows the new name; else
    // the keeper names the session it makes.
    if (s.pg && PQstatus(s.pg) == CONNECTION_OK) {
        try {
            ask(s.pg, "SELECT set_config('application_name', $1, false)", {s.name});
            s.renamed = false;
        } catch (const PlatformError &) {
        }
    }
}

bool ServerHold::lost() const
{
    std::lock_guard<std::mutex> guard(state_->mutex);
    return state_->lost;
}

ServerSession ServerHold::lostTo() const
{
    std::lock_guard<std::mutex> guard(state_->mutex);
    return state_->lostTo;
}

bool ServerHold::holdAlso(qint32 key, int number)
{
    std::lock_guard<std::mutex> guard(state_->mutex);
    State &s = *state_;
    const auto found = s.further.find({key, number});
    if (found != s.further.end() && found->second)
        return true; // taken once: the server counts every taking, and one letting go must end it
    if (!s.linkUp())
        raise(daoDiskError, QStringLiteral("データベース %1 への接続が切れています。").arg(label(s.place.shown)));
    const bool taken = s.lockFurther(key, number);
    std::lock_guard<std::mutex> change(s.furtherMutex);
    if (taken)
        s.further[{key, number}] = true;
    else
        s.further.erase({key, number});
    return taken;
}

void ServerHold::letGo(qint32 key, int number)
{
    std::lock_guard<std::mutex> guard(state_->mutex);
    State &s = *state_;
    const auto found = s.further.find({key, number});
    if (found == s.further.end())
        return;
    const bool held = found->second;
    {
        std::lock_guard<std::mutex> change(s.furtherMutex);
        s.further.erase(found);
    }
    // A link that is away took the lock with it, and the keeper no longer takes it again.
    if (held && s.linkUp()) {
        try {
            ask(s.pg, "SELECT pg_advisory_unlock($1::int, $2::int)", {QByteArray::number(key), QByteArray::number(number)});
        } catch (const PlatformError &) {
        }
    }
}

bool ServerHold::holdsAlso(qint32 key, int number) const
{
    std::lock_guard<std::mutex> guard(state_->furtherMutex);
    const auto found = state_->further.find({key, number});
    return found != state_->further.end() && found->second;
}

std::vector<ServerSession> serverSessions(const QString &location, qint32 key, int number, std::vector<QString> *awaited)
{
    const Place place = placeOf(location);
    std::unique_ptr<PGconn, decltype(&PQfinish)> pg(lockLink(place), &PQfinish);
    if (!schemaThere(pg.get(), place))
        return {};
    if (awaited)
        *awaited = unsettledNames(pg.get(), place, QByteArray::number(quint32(key)), QByteArray::number(number), {});
    else
        refuseUnsettled(pg.get(), place, QByteArray::number(quint32(key)), QByteArray::number(number), {});
    return sessionsOf(pg.get(), QByteArray::number(quint32(key)), QByteArray::number(number));
}

std::vector<QString> serverHolders(const QString &location, qint32 key, int number, std::vector<QString> *awaited)
{
    std::vector<QString> names;
    for (const ServerSession &s : serverSessions(location, key, number, awaited))
        if (!s.waiting)
            names.push_back(s.name);
    return names;
}

qint32 serverLockKey(const QString &location, const QString &what)
{
    const QByteArray digest =
        QCryptographicHash::hash((what + placeOf(location).schema).toUtf8(), QCryptographicHash::Sha1);
    quint32 key = 0;
    for (int i = 0; i < 4; ++i)
        key = (key << 8) | quint8(digest[i]);
    return static_cast<qint32>(key);
}

namespace {

std::shared_ptr<ServerConnection> connectTo(const QString &location, int busyTimeout, bool anySchema)
{
    auto conn = std::make_shared<ServerConnection>(placeOf(location), busyTimeout);
    conn->connect(anySchema);
    return conn;
}

} // namespace

DatabaseForm serverForm(const QString &location) { return readingOf(location).form; }

std::shared_ptr<Connection> serverOpen(const QString &location, int busyTimeout)
{
    auto conn = connectTo(location, busyTimeout, false);
    conn->ensureShared();
    return conn;
}

std::shared_ptr<Connection> serverCreate(const QString &location, int busyTimeout)
{
    auto conn = connectTo(location, busyTimeout, true);
    if (conn->schemaExists(conn->place().schema)) {
        conn->close();
        raise(daoDatabaseExists, QStringLiteral("データベース %1 は既に存在します。").arg(label(conn->name())));
    }
    conn->ensureShared();
    conn->plain(QStringLiteral("CREATE SCHEMA %1").arg(daoQuoted(conn->place().schema)));
    return conn;
}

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

namespace {

// A link for work on whole schemas of one server database.
std::shared_ptr<ServerConnection> manage(const QString &location)
{
    return connectTo(location, DBEngine::busyTimeout(), true);
}

QString otherSchema(const ServerConnection &c, const QString &to)
{
    const Place other = placeOf(to);
    // Both names must be schemas of one server database: a schema cannot move between databases.
    if (other.conninfo != c.place().conninfo)
        raise(daoInvalidPath, QStringLiteral("%1 は正しいパスではありません。").arg(label(other.shown)));
    return other.schema;
}

} // namespace

bool serverExists(const QString &location)
{
    auto c = manage(location);
    return c->schemaExists(c->place().schema);
}

void serverMoveAside(const QString &location, const QString &to)
{
    auto c = manage(location);
    const QString target = otherSchema(*c, to);
    c->atomically([&] {
        if (!c->schemaExists(c->place().schema))
            throw PlatformError(errFileNotFound);
        if (c->schemaExists(target))
            throw PlatformError(errFileExists);
        c->plain(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(daoQuoted(c->place().schema), daoQuoted(target)));
    });
}

void serverCopy(const QString &from, const QString &to)
{
    auto c = manage(from);
    const QString source = c->place().schema, target = otherSchema(*c, to);
    c->ensureShared();
    c->atomically([&] {
        if (!c->schemaExists(source))
            throw PlatformError(errFileNotFound);
        if (c->schemaExists(target))
            throw PlatformError(errFileExists);
        c->plain(QStringLiteral("CREATE SCHEMA %1").arg(daoQuoted(target)));
        const Result tables = c->plain(QStringLiteral("SELECT c.relname, obj_description(c.oid, 'pg_class') FROM pg_class c "
                                                      "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                      "WHERE n.nspname = $1 AND c.relkind = 'r' ORDER BY c.oid"),
                                       {source});
        for (int i = 0; i < PQntuples(tables.get()); ++i) {
            const QString name = daoQuoted(field(tables.get(), i, 0));
            const QString from = daoQuoted(source) + u'.' + name, into = daoQuoted(target) + u'.' + name;
            c->plain(QStringLiteral("CREATE TABLE %1 (LIKE %2 INCLUDING ALL)").arg(into, from));
            if (!PQgetisnull(tables.get(), i, 1))
                c->plain(QStringLiteral("COMMENT ON TABLE %1 IS %2").arg(into, literal(field(tables.get(), i, 1))));
            c->plain(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(into, from));
        }
    });
}

void serverReplace(const QString &from, const QString &to)
{
    auto c = manage(from);
    const QString target = otherSchema(*c, to);
    c->atomically([&] {
        if (!c->schemaExists(c->place().schema))
            throw PlatformError(errFileNotFound);
        c->plain(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(daoQuoted(target)));
        c->plain(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(daoQuoted(c->place().schema), daoQuoted(target)));
    });
}

QStringList serverNamesBeside(const QString &location, const QString &prefix)
{
    auto c = manage(location);
    const QString start = c->place().schema + prefix;
    const Result r = c->plain(QStringLiteral("SELECT nspname FROM pg_namespace WHERE starts_with(nspname::text, $1)"), {start});
    QStringList found;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        found << field(r.get(), i, 0).mid(start.size());
    return found;
}

void serverRemove(const QString &location)
{
    auto c = manage(location);
    c->atomically([&] {
        if (!c->schemaExists(c->place().schema))
            throw PlatformError(errFileNotFound);
        c->plain(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(daoQuoted(c->place().schema)));
    });
}

} // namespace platform
