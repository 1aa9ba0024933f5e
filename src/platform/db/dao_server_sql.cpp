// The embedded engine's statements in the server's form, and the values bound to them:
// - "?" becomes "$n"; every value is still a bound parameter.
// - Names in double quotes are folded to small letters, as the server holds them.
// - A prefix search's GLOB pattern becomes the same pattern as a regular expression, with the range
//   of texts that begin with its fixed start beside it, so the column's index serves the search.
#include "platform/db/dao_server_engine.h"

#include <algorithm>

namespace platform::serverdb {

namespace {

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

} // namespace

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

namespace {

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

} // namespace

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
Bound bindValues(const Statement &s, const QVariantList &params, bool codeOrder)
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

} // namespace platform::serverdb
