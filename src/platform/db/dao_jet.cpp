// Database files of the earlier engine (Jet 3.x, code page 932), as the installations of the
// original system keep their data. They are read through libmdb, never written: reader processes
// (the program jetread beside this one) read the file (a damaged file can only end a reader) and
// hand over a pipe first the definitions of its tables, then, when a statement first names a
// table, that table's rows; they go into a database of this process alone, which the callers read
// with the same statements as any other database. Texts are decoded from their CP932 bytes here
// (libmdb's own conversion knows plain Shift-JIS only); which rows a page holds is read from the
// slots' flags as the format defines them (libmdb 1.0 reads them the other way round and would
// bring deleted rows back).
//
// One file a concern: dao_jet_layout.h describes the pages as the engine writes them,
// dao_jet_protocol.h what the child sends, dao_jet_rows.cpp the definitions, data pages and rows,
// dao_jet_index.cpp the key index, dao_jet_child.cpp the reader's work; here the program takes what
// the reader sends into a database of its own.
#include "platform/db/dao.h"
#include "platform/db/dao_engine.h"
#include "platform/db/dao_jet_protocol.h"

#include "platform/files/paths.h"
#include "platform/files/shown_name.h"
#include "platform/system/process.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <mdbtools.h>

namespace platform {

namespace {

using namespace jet;

// A child that sends nothing for this long is taken to be lost in a damaged file.
constexpr int QuietSeconds = 60;

class Receiver {
public:
    Receiver(const char *data, qsizetype size) : p_(data), end_(data + size) {}
    uint32_t u8() { return need(1) ? uint8_t(*p_++) : 0; }
    uint32_t u16() { return u8() | u8() << 8; }
    uint32_t u32() { return u16() | u16() << 16; }
    // The bytes in place: valid while the message is taken.
    QByteArray bytes(uint32_t n)
    {
        if (!need(qsizetype(n)))
            return {};
        const QByteArray v = QByteArray::fromRawData(p_, qsizetype(n));
        p_ += n;
        return v;
    }
    QString text()
    {
        const QByteArray b = bytes(u16());
        return QString::fromUtf8(b.constData(), b.size());
    }
    bool ok() const { return ok_; }

private:
    bool need(qsizetype n)
    {
        if (end_ - p_ < n)
            ok_ = false;
        return ok_;
    }
    const char *p_;
    const char *end_;
    bool ok_ = true;
};

struct JetColumn {
    int type;
    int size;
    QString name;
};

QString declaredType(const JetColumn &c)
{
    switch (c.type) {
    case MDB_TEXT: return QStringLiteral("TEXT(%1)").arg(c.size);
    case MDB_MEMO: return QStringLiteral("TEXT");
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT: return QStringLiteral("SMALLINT");
    case MDB_LONGINT: return QStringLiteral("INTEGER");
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE: return QStringLiteral("REAL");
    case MDB_DATETIME: return QStringLiteral("DATETEXT"); // the form of every date this layer stores
    default: return QStringLiteral("BLOB");
    }
}

int64_t littleEndian(const QByteArray &b)
{
    int64_t v = 0;
    for (qsizetype i = b.size() - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(b[i]);
    return v;
}


// A date of the engine as this layer stores it: days since 30 December 1899, the time of day
// as the fraction (counted away from that day before it); "" outside the years the engine stores.
// Taken apart by hand: a local date and time would look at the time zone for every row.
QString dateTextOf(double value)
{
    if (!engineDate(value))
        return {};
    const double day = std::trunc(value);
    qint64 seconds = std::llround(std::fabs(value - day) * 86400.0);
    QDate date = QDate(1899, 12, 30).addDays(qint64(day));
    // A time rounded up to midnight is the next day's, before 1899 too: the fraction is a time of day.
    if (seconds >= 86400) {
        seconds -= 86400;
        date = date.addDays(1);
    }
    return daoDateText(date, int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

// The value of one column as this layer stores it; false for bytes that are no value of the type.
bool valueOf(const JetColumn &c, const QByteArray &raw, QVariant &value)
{
    const auto sized = [&](int n) { return raw.size() == n; };
    const uint8_t first = raw.isEmpty() ? 0 : uint8_t(raw[0]);
    switch (c.type) {
    case MDB_BOOL: value = first ? -1 : 0; return sized(1);
    case MDB_BYTE: value = int(first); return sized(1);
    case MDB_INT: value = int(int16_t(littleEndian(raw))); return sized(2);
    case MDB_LONGINT: value = int(int32_t(littleEndian(raw))); return sized(4);
    case MDB_FLOAT:
    case MDB_DOUBLE: {
        if (!sized(c.type == MDB_FLOAT ? 4 : 8))
            return false;
        value = doubleOf(raw.constData(), int(raw.size()));
        return std::isfinite(value.toDouble());
    }
    case MDB_MONEY: value = double(littleEndian(raw)) / 10000.0; return sized(8);
    case MDB_DATETIME: {
        if (!sized(8))
            return false;
        value = dateTextOf(doubleOf(raw.constData(), 8));
        return !value.toString().isEmpty();
    }
    case MDB_TEXT:
    case MDB_MEMO: {
        // Decoded by the child (UTF-16, little-endian).
        if (raw.size() % 2 != 0)
            return false;
        QString text(raw.size() / 2, Qt::Uninitialized);
        const uchar *from = reinterpret_cast<const uchar *>(raw.constData());
        for (QChar &c : text) {
            c = QChar(char16_t(from[0] | from[1] << 8));
            from += 2;
        }
        value = text;
        return true;
    }
    default: value = raw; return true;
    }
}

[[noreturn]] void damaged(const QString &name)
{
    daoRaise(daoCorrupt, QStringLiteral("データベース '%1' を読めません。ファイルが壊れている可能性があります。ファイルは変更していません。")
                             .arg(name));
}

// What the child sends, taken into the database: the tables made, or the rows of one table
// inserted and then its indexes made (a table without any is found by its first column, where
// the system's tables begin their keys).
class Filler {
public:
    Filler(Connection &c, const QString &name, bool rows) : c_(c), name_(name), rows_(rows) {}

    // Takes the complete messages at the head of `stream`; true once the end was received.
    bool take(QByteArray &stream)
    {
        qsizetype at = 0;
        bool ended = false;
        while (!ended && stream.size() - at >= 5) {
            Receiver head(stream.constData() + at + 1, 4);
            const qsizetype length = qsizetype(head.u32());
            if (stream.size() - at - 5 < length)
                break;
            ended = message(stream[at], stream.constData() + at + 5, length);
            at += 5 + length;
        }
        stream.remove(0, at);
        return ended;
    }

    QStringList tables;

private:
    bool message(char kind, const char *data, qsizetype size)
    {
        Receiver r(data, size);
        switch (kind) {
        case MsgTable: table(r); break;
        case MsgRow: row(r); break;
        case MsgUnreadable: {
            const QString table = r.text();
            const uint32_t page = r.u32(), row = r.u32();
            const Fault fault = Fault(r.u8());
            const QString column = r.text();
            const QString place = row == NoRow ? QStringLiteral("ページ %1 ").arg(page)
                                               : QStringLiteral("行（ページ %1 の %2 行目）").arg(page).arg(row + 1);
            switch (fault) {
            case Fault::KeyTwice:
                damagedTable(table, place + QStringLiteral("の列 %1 の値が、先に読んだ行の値と同じです（キーの値は行ごとに一つです）。")
                                                .arg(column.split(u',').join(QStringLiteral("、"))));
            case Fault::Definition: damagedTable(table, QStringLiteral("定義（ページ %1）を読めません。").arg(page));
            case Fault::Text:
                damagedTable(table, place + QStringLiteral("の列 %1 の値が、コードページ 932 の文字になっていません。").arg(column));
            case Fault::Date:
                damagedTable(table, place + QStringLiteral("の列 %1 の日付が、データベースの扱う 100 年から 9999 年の外です。").arg(column));
            case Fault::Number: damagedTable(table, place + QStringLiteral("の列 %1 の値が数値ではありません。").arg(column));
            case Fault::Wide: damagedTable(table, place + QStringLiteral("の列 %1 の値が、列の幅より長くなっています。").arg(column));
            case Fault::Indexed:
                damagedTable(table, place + QStringLiteral("の列 %1 の値が、キーのインデックスがその行に記録している値と違います。").arg(column));
            default: damagedTable(table, place + QStringLiteral("を読めません。"));
            }
        }
        case MsgShort: {
            const QString table = r.text();
            const uint32_t counted = r.u32(), read = r.u32();
            damagedTable(table, QStringLiteral("行数（%1 行）が定義の行数（%2 行）と合いません。").arg(read).arg(counted));
        }
        case MsgCut:
            daoRaise(daoCorrupt, QStringLiteral("データベース '%1' は途中で切れています（%2 バイトで、ページの大きさの倍数ではありません）。"
                                                "ファイルが壊れている可能性があります。ファイルは変更していません。")
                                     .arg(name_)
                                     .arg(r.u32()));
        case MsgEnd: indexRows(); return true;
        default: damaged(name_);
        }
        if (!r.ok())
            damaged(name_);
        return false;
    }

    [[noreturn]] void damagedTable(const QString &table, const QString &what)
    {
        daoRaise(daoCorrupt, QStringLiteral("データベース '%1' のテーブル %2 の%3ファイルが壊れている可能性があります。ファイルは変更していません。")
                                 .arg(name_, table, what));
    }

    void table(Receiver &r)
    {
        table_ = r.text();
        columns_.clear();
        const uint32_t n = r.u16();
        QStringList parts, marks;
        for (uint32_t i = 0; i < n && r.ok(); ++i) {
            JetColumn c;
            c.type = int(r.u8());
            c.size = int(r.u16());
            c.name = r.text();
            parts << daoQuoted(c.name) + u' ' + declaredType(c);
            marks << QStringLiteral("?");
            columns_.push_back(c);
        }
        QStringList keys;
        const uint32_t indexes = r.u16();
        for (uint32_t i = 0; i < indexes && r.ok(); ++i) {
            QStringList key;
            const uint32_t k = r.u8();
            for (uint32_t j = 0; j < k; ++j)
                key << columnName(r.u16());
            keys << key.join(u", ");
        }
        if (!r.ok() || columns_.empty() || table_.isEmpty())
            damaged(name_);
        insert_ = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(daoQuoted(table_), marks.join(u", "));
        tables << table_;
        if (keys.isEmpty())
            keys << daoQuoted(columns_.front().name);
        keys_ = keys;
        if (!rows_)
            c_.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(daoQuoted(table_), parts.join(u", ")), {});
    }

    // A table's indexes are made once its rows are in: built from all rows at once, they cost a
    // fraction of keeping them in order row by row. No statement reads a table before it is filled.
    void indexRows()
    {
        if (!rows_ || table_.isEmpty())
            return;
        for (int i = 0; i < keys_.size(); ++i)
            c_.execute(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                           .arg(daoQuoted(daoIndexName(table_, QStringLiteral("key%1").arg(i))), daoQuoted(table_), keys_[i]),
                       {});
    }

    QString columnName(uint32_t i)
    {
        if (i >= columns_.size())
            damaged(name_);
        return daoQuoted(columns_[i].name);
    }

    void row(Receiver &r)
    {
        if (!rows_ || table_.isEmpty())
            damaged(name_);
        QVariantList values;
        values.reserve(qsizetype(columns_.size()));
        for (const JetColumn &c : columns_) {
            const bool null = r.u8() != 0;
            const QByteArray raw = r.bytes(r.u32());
            QVariant v;
            if (!null && !valueOf(c, raw, v))
                damaged(name_);
            values << v;
        }
        if (!r.ok())
            damaged(name_);
        c_.execute(insert_, values);
    }

    Connection &c_;
    QString name_;
    bool rows_;
    QString table_;
    std::vector<JetColumn> columns_;
    QStringList keys_;
    QString insert_;
};

// The reader of the files, a program beside this one (src/platform/db/jetread): a process of its
// own, so a damaged file can only end the reader. Started, not forked from this process, which may
// be large; and kept while the file's database is open, to read the rows of each table a statement
// names in turn, each start costing more than most reads.
constexpr char ReaderProgram[] = "jetread";

class Reader {
public:
    Reader(const QString &name, const QString &local) : shown_(shownFileName(name)), local_(local) {}
    ~Reader() { end(); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // What the reader sends for the definitions of the file's tables (`only` empty) or the rows of
    // the table `only`, taken into the database; the tables made or filled. A reader that fails is
    // ended, and the next read starts another.
    QStringList read(Connection &c, const QString &only)
    {
        if (pid_ < 0)
            start();
        const QByteArray table = only.toUtf8();
        QByteArray request;
        Sender::put16(request, uint32_t(table.size()));
        request += table;
        if (::send(fd_, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size()) {
            end();
            damaged(shown_);
        }
        Filler filler(c, shown_, !only.isEmpty());
        QByteArray stream;
        bool ended = false;
        ChildRead how = ChildRead::Failed;
        try {
            time_t heard = std::time(nullptr);
            how = readChild(
                fd_,
                [&](const char *data, size_t size) {
                    heard = std::time(nullptr);
                    stream.append(data, qsizetype(size));
                    ended = filler.take(stream);
                    return !ended;
                },
                [&] { return std::time(nullptr) - heard > QuietSeconds; });
        } catch (...) {
            end();
            throw;
        }
        // The table named must be there: the file changed since its definitions were read. Nothing
        // follows the end of an answer.
        if (!ended || how != ChildRead::Stopped || !stream.isEmpty() || (!only.isEmpty() && filler.tables != QStringList{only})) {
            end();
            damaged(shown_);
        }
        return filler.tables;
    }

private:
    void start()
    {
        // The library the reader links is looked for here, so its absence is named as before.
        jetLoadReader();
        const QString reader = helperPath(QString::fromLatin1(ReaderProgram));
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            damaged(shown_);
        const pid_t pid = startReader(QFile::encodeName(reader), {local_.toLocal8Bit()}, fds[1]);
        const int error = errno;
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            if (error == ENOENT || error == EACCES || error == ENOEXEC || error == ENOTDIR)
                daoRaise(daoCorrupt, QStringLiteral("以前のデータベース エンジンのファイルを読むプログラム %1 がないか、起動できません。ファイルは変更していません。")
                                         .arg(reader));
            daoRaise(7, QStringLiteral("メモリが不足しています。"));
        }
        pid_ = pid;
        fd_ = fds[0];
    }

    // Killed, not asked: a reader that failed may be lost in the file, and an idle one holds nothing.
    void end()
    {
        if (pid_ < 0)
            return;
        ::close(fd_);
        endChild(pid_, true);
        pid_ = -1;
        fd_ = -1;
    }

    const QString shown_;
    const QString local_;
    pid_t pid_ = -1;
    int fd_ = -1;
};

} // namespace

EarlierFormat earlierEngineFormat(const QByteArray &head)
{
    static const char magic[4] = {0x00, 0x01, 0x00, 0x00};
    if (head.size() < 0x15 || std::memcmp(head.constData(), magic, 4) != 0)
        return EarlierFormat::None;
    const QByteArray kind = head.mid(4, 15);
    if (kind == "Standard Jet DB")
        return head[0x14] == 0 ? EarlierFormat::Jet3 : EarlierFormat::Later;
    return kind == "Standard ACE DB" ? EarlierFormat::Later : EarlierFormat::None;
}

bool isEarlierEngineDatabase(const QString &location)
{
    if (serverLocation(location))
        return false;
    QFile file;
    return openForReading(file, localPath(location)) && earlierEngineFormat(file.read(32)) != EarlierFormat::None;
}

std::shared_ptr<Connection> jetOpen(const QString &name, const QString &local)
{
    // One reader for the file's definitions and then its tables' rows, ended with the database.
    const auto reader = std::make_shared<Reader>(name, local);
    return privateDatabase(
        name, [reader](Connection &c) { return reader->read(c, QString()); },
        [reader](Connection &c, const QString &table) { reader->read(c, table); });
}

} // namespace platform
