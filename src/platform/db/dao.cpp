// The database object model of dao.h, the same over every engine: the engine with its
// workspaces, databases and their transactions (nesting as savepoints), recordsets over an
// engine's cursor, inserts and updates that fit texts to their fields' widths, and the values and
// statement pieces the table routines build with. Which engine serves a database is chosen here by
// its location; the engines themselves (dao_sqlite.cpp for a file, dao_server.cpp for a server)
// stand apart behind dao_engine.h, so nothing here knows an engine's own API.
#include "platform/db/dao.h"
#include "platform/db/dao_engine.h"

#include "platform/files/codepage.h"
#include "platform/files/paths.h"
#include "platform/files/shown_name.h"
#include "platform/system/runtime.h"

#include <QFileInfo>
#include <QHash>

#include <array>
#include <set>

namespace platform {

void daoRaise(int number, const QString &description) { throw PlatformError(number, description); }
void daoRaiseInvalidObject() { daoRaise(daoObjectInvalid, QStringLiteral("オブジェクトが無効か、設定されていません。")); }
void daoRaiseItemNotFound() { daoRaise(daoItemNotFound, QStringLiteral("コレクションにアイテムが見つかりません。")); }
void daoRaiseNoTransaction()
{
    daoRaise(daoNoTransaction, QStringLiteral("トランザクションを開始しないで、コミットまたはロールバックしようとしました。"));
}

namespace {

constexpr const char *dateFormat = "yyyy-MM-dd HH:mm:ss";

[[noreturn]] void raise(int number, const QString &description = {}) { daoRaise(number, description); }

[[noreturn]] void invalidObject() { daoRaiseInvalidObject(); }
[[noreturn]] void noCurrentRecord() { raise(daoNoCurrentRecord, QStringLiteral("カレント レコードがありません。")); }
[[noreturn]] void itemNotFound() { daoRaiseItemNotFound(); }
[[noreturn]] void noTransaction() { daoRaiseNoTransaction(); }

} // namespace

// ---- Connections of either engine: transactions and the recordsets on them ----

// The index of each column name as given and in capitals: the last column of a name wins, and a
// name as given wins over another column's name in capitals.
std::shared_ptr<const ColumnIndex> columnIndex(const std::vector<QString> &names,
                                                       const std::vector<QString> &upperNames)
{
    auto index = std::make_shared<ColumnIndex>();
    for (int i = 0; i < int(upperNames.size()); ++i)
        (*index)[upperNames[size_t(i)]] = i;
    for (int i = 0; i < int(names.size()); ++i)
        (*index)[names[size_t(i)]] = i;
    return index;
}

struct RecordsetState {
    std::shared_ptr<Connection> conn;
    std::unique_ptr<Cursor> cursor;
    // Column names as the statement gives them and in capitals, by index, and the index of each
    // name (a row of the label tables is read field by field by name: scans of dozens of names).
    std::vector<QString> names, upperNames;
    std::shared_ptr<const ColumnIndex> columns;
    // The last column of that name, or failing that of that name in capitals; -1 for none.
    int column(const QString &name) const
    {
        if (const auto at = columns->find(name); at != columns->end())
            return at->second;
        const auto upper = columns->find(name.toUpper());
        return upper != columns->end() ? upper->second : -1;
    }
    std::vector<QVariant> current;
    std::vector<QVariant> next;
    bool eof = true;
    bool hasNext = false;
    long reached = 0;
    bool atFirst = false; // on the first row, as read when the statement ran

    ~RecordsetState() { release(); }
    void release()
    {
        if (cursor)
            cursor->release();
        cursor.reset();
        if (conn)
            conn->unregisterRecordset(this);
    }
    Connection &live() const
    {
        if (!conn || !conn->isOpen() || !cursor)
            invalidObject();
        return *conn;
    }
    void step(std::vector<QVariant> &row, bool &got)
    {
        try {
            got = cursor->fetch(row);
        } catch (const PlatformError &e) {
            conn->noteFailure(e);
            throw;
        }
    }
    void start();
};

void Connection::releaseRecordsets()
{
    for (RecordsetState *rs : std::set<RecordsetState *>(recordsets_)) {
        if (rs->cursor)
            rs->cursor->release();
        rs->cursor.reset();
    }
    recordsets_.clear();
}

void Connection::statementAllowed() const
{
    if (transactionDepth == 0)
        return;
    if (undone_)
        throw *undone_;
    if (transactionLost())
        raise(daoNoTransaction, QStringLiteral("トランザクションは既に取り消されています。"));
}

void Connection::noteFailure(const PlatformError &e)
{
    if (transactionDepth > 0 && !undone_ && transactionLost())
        undone_ = e;
}

void Connection::begin()
{
    // A level inside a transaction the engine already ended would begin a transaction of its own,
    // whose work would then be kept apart from the rest.
    statementAllowed();
    if (transactionDepth == 0)
        undone_.reset(); // left by a close inside a transaction
    try {
        control(transactionDepth == 0 ? beginStatement() : QStringLiteral("SAVEPOINT level%1").arg(transactionDepth));
    } catch (const PlatformError &e) {
        noteFailure(e);
        throw;
    }
    ++transactionDepth;
}

void Connection::commit()
{
    if (transactionDepth == 0)
        noTransaction();
    // The engine rolled the work back already: nothing of it can be kept. The transaction stays
    // open until the caller rolls it back, so its levels end in their order.
    statementAllowed();
    // A failed COMMIT (locked) leaves the transaction open, so it can be tried again.
    try {
        control(transactionDepth == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE level%1").arg(transactionDepth - 1));
    } catch (const PlatformError &e) {
        noteFailure(e);
        throw;
    }
    --transactionDepth;
}

void Connection::rollback()
{
    if (transactionDepth == 0)
        noTransaction();
    // The level ends whatever the statements answer, so the depth never outlives the transaction.
    const int level = transactionDepth--;
    if (transactionDepth == 0)
        undone_.reset();
    // The engine rolled everything back by itself: this level has nothing left to undo.
    if (transactionLost())
        return;
    if (level == 1) {
        control(QStringLiteral("ROLLBACK"));
    } else {
        control(QStringLiteral("ROLLBACK TO level%1").arg(level - 1));
        control(QStringLiteral("RELEASE level%1").arg(level - 1));
    }
}

// ---- Recordset ----

void RecordsetState::start()
{
    cursor->restart();
    bool got = false;
    hasNext = false;
    step(current, got);
    eof = !got;
    atFirst = got;
    if (got) {
        reached = std::max(reached, 1L);
        step(next, hasNext);
    }
}

bool Recordset::Eof() const
{
    if (!state_)
        invalidObject();
    state_->live();
    return state_->eof;
}

long Recordset::RecordCount() const
{
    if (!state_)
        invalidObject();
    state_->live();
    return state_->reached;
}

void Recordset::MoveFirst()
{
    if (!state_)
        invalidObject();
    state_->live();
    if (state_->eof && state_->reached == 0)
        noCurrentRecord();
    // Already there: reading the rows again could find others than those counted (another program
    // may have changed them since), and a list walk counts before it moves to the first row.
    if (state_->atFirst)
        return;
    state_->start();
}

void Recordset::MoveNext()
{
    if (!state_)
        invalidObject();
    RecordsetState &s = *state_;
    s.live();
    if (s.eof)
        noCurrentRecord();
    s.atFirst = false;
    if (!s.hasNext) {
        s.eof = true;
        return;
    }
    std::swap(s.current, s.next);
    ++s.reached;
    s.step(s.next, s.hasNext);
}

QVariant Recordset::Fields(const QString &name) const
{
    if (!state_)
        invalidObject();
    const RecordsetState &s = *state_;
    s.live();
    const int i = s.column(name);
    if (i < 0)
        itemNotFound();
    if (s.eof)
        noCurrentRecord();
    return s.current[size_t(i)];
}

void Recordset::Close()
{
    if (state_)
        state_->release();
}

// ---- Database ----

namespace {

Connection &liveConnection(const std::shared_ptr<Connection> &conn)
{
    if (!conn || !conn->isOpen())
        invalidObject();
    return *conn;
}

// Runs one statement on the database's connection: none runs in a transaction the engine ended by
// itself, and a failure that ends the transaction is noted.
template <class F>
auto onStatement(const std::shared_ptr<Connection> &conn, F &&work)
{
    Connection &c = liveConnection(conn);
    c.statementAllowed();
    try {
        return work(c);
    } catch (const PlatformError &e) {
        c.noteFailure(e);
        throw;
    }
}

} // namespace

const FieldDef *TableDef::field(const QString &fieldName) const
{
    for (const FieldDef &f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QStringList TableDef::fieldNames() const
{
    QStringList names;
    for (const FieldDef &f : fields)
        names << f.name;
    return names;
}

QString daoZeroLengthCheck(const QString &field) { return QStringLiteral("CHECK (%1 <> '')").arg(daoQuoted(field)); }

QString daoIndexName(const QString &table, const QString &index) { return table + u'_' + index; }

QString Database::Name() const { return liveConnection(conn_).name(); }
QStringList Database::TableNames() const
{
    return onStatement(conn_, [](Connection &c) { return c.tableNames(); });
}
TableDef Database::TableDefinition(const QString &name) const
{
    return onStatement(conn_, [&](Connection &c) { return c.tableDefinition(name); });
}
void Database::AppendTableDef(const TableDef &def)
{
    if (def.name.isEmpty() || def.fields.empty())
        raise(daoInvalidArgument, QStringLiteral("テーブルには名前と 1 つ以上のフィールドが必要です。"));
    onStatement(conn_, [&](Connection &c) {
        c.insertTexts.erase(def.name); // the widths of a table of that name before
        c.appendTableDef(def);
    });
}
void Database::DeleteTableDef(const QString &name)
{
    onStatement(conn_, [&](Connection &c) {
        c.insertTexts.erase(name);
        c.deleteTableDef(name);
    });
}
void Database::HoldName(const QString &name)
{
    onStatement(conn_, [&](Connection &c) { c.holdName(name); });
}

Recordset Database::OpenRecordset(const QString &sql, const QVariantList &params, int /*type*/)
{
    const std::shared_ptr<Connection> &conn = conn_;
    Connection &c = liveConnection(conn);
    auto state = std::make_shared<RecordsetState>();
    state->cursor = onStatement(conn, [&](Connection &live) { return live.query(sql, params); });
    state->conn = conn;
    c.registerRecordset(state.get());
    state->names = state->cursor->names;
    state->upperNames = state->cursor->upperNames;
    if (state->upperNames.size() != state->names.size()) {
        state->upperNames.clear();
        for (const QString &column : state->names)
            state->upperNames.push_back(column.toUpper());
    }
    state->columns = state->cursor->columns ? state->cursor->columns : columnIndex(state->names, state->upperNames);
    state->start();
    Recordset rs;
    rs.state_ = std::move(state);
    return rs;
}

long long Database::Execute(const QString &sql, const QVariantList &params, int /*options*/)
{
    return onStatement(conn_, [&](Connection &c) { return c.execute(sql, params); });
}

namespace {

// A text cut to the CP932 width its field is declared with (none for a width of 0).
QString fittedText(const QString &text, int width) { return width > 0 ? cp932Left(text, width) : text; }

// Texts cut to the CP932 width their fields are declared with.
std::vector<int> textWidths(Connection &c, const QString &table, const QStringList &columns)
{
    std::vector<int> widths;
    for (const QString &column : columns)
        widths.push_back(c.textWidth(table, column));
    return widths;
}

QVariantList fittedValues(const std::vector<int> &widths, const QVariantList &values)
{
    // The list is copied only when a text is longer than its field, which hardly ever happens.
    QVariantList fitted = values;
    for (int i = 0; i < int(widths.size()) && i < values.size(); ++i) {
        if (widths[size_t(i)] <= 0 || values[i].typeId() != QMetaType::QString)
            continue;
        const QString &text = *static_cast<const QString *>(values[i].constData());
        const QString cut = fittedText(text, widths[size_t(i)]);
        if (cut.size() != text.size())
            fitted[i] = cut;
    }
    return fitted;
}

QString quotedList(const QStringList &names, const QString &suffix = {})
{
    QStringList q;
    for (const QString &n : names)
        q << daoQuoted(n) + suffix;
    return q.join(u", ");
}

} // namespace

long long Database::Insert(const QString &table, const QStringList &columns, const QVariantList &values)
{
    return onStatement(conn_, [&](Connection &c) {
        // A row of dozens of columns: quoting their names again for every row costs more than storing it.
        Connection::InsertText &text = c.insertTexts[table];
        if (text.sql.isEmpty() || text.columns != columns) {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            text = {columns,
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(daoQuoted(table), quotedList(columns), marks.join(u", ")),
                    textWidths(c, table, columns)};
        }
        return c.insert(table, text, fittedValues(text.widths, values));
    });
}

bool Database::BeginBulk()
{
    return onStatement(conn_, [](Connection &c) { return c.beginBulk(); });
}

bool Database::EndBulk()
{
    return onStatement(conn_, [](Connection &c) { return c.endBulk(); });
}

long long Database::Update(const QString &table, const QStringList &columns, const QVariantList &values,
                           const QString &where, const QVariantList &whereParams)
{
    return onStatement(conn_, [&](Connection &c) {
        return c.execute(
            QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(daoQuoted(table), quotedList(columns, QStringLiteral(" = ?")), where),
            fittedValues(textWidths(c, table, columns), values) + whereParams);
    });
}

void Database::Close()
{
    if (conn_)
        conn_->close();
}

// ---- Workspaces and the engine ----

struct WorkspaceState {
    QString name;
    std::vector<std::weak_ptr<Connection>> databases;

    std::vector<std::shared_ptr<Connection>> open()
    {
        std::vector<std::shared_ptr<Connection>> live;
        std::vector<std::weak_ptr<Connection>> kept;
        for (const auto &w : databases) {
            if (auto c = w.lock(); c && c->isOpen()) {
                live.push_back(c);
                kept.push_back(w);
            }
        }
        databases = std::move(kept);
        return live;
    }
};

namespace {

struct Engine {
    std::vector<Workspace> workspaces;
    int busyTimeout = 5000;
};

Engine &engine()
{
    static Engine e;
    return e;
}

} // namespace

QString Workspace::Name() const { return state_ ? state_->name : QString(); }

Database Workspace::OpenDatabase(const QString &path)
{
    if (!state_)
        invalidObject();
    Database db;
    db.conn_ = serverLocation(path) ? serverOpen(path, engine().busyTimeout) : fileOpen(path);
    state_->databases.push_back(db.conn_);
    return db;
}

Database Workspace::CreateDatabase(const QString &path)
{
    if (!state_)
        invalidObject();
    Database db;
    db.conn_ = serverLocation(path) ? serverCreate(path, engine().busyTimeout) : fileCreate(path);
    state_->databases.push_back(db.conn_);
    return db;
}

void Workspace::BeginTrans()
{
    if (!state_)
        invalidObject();
    std::vector<std::shared_ptr<Connection>> begun;
    try {
        for (const auto &c : state_->open()) {
            c->begin();
            begun.push_back(c);
        }
    } catch (...) {
        for (const auto &c : begun)
            c->rollback();
        throw;
    }
}

void Workspace::CommitTrans() { endTransaction(true); }

int Workspace::TransactionLevel() const
{
    if (!state_)
        invalidObject();
    int level = 0;
    for (const auto &c : state_->open())
        level = std::max(level, c->transactionDepth);
    return level;
}
void Workspace::Rollback() { endTransaction(false); }

void Workspace::endTransaction(bool commit)
{
    if (!state_)
        invalidObject();
    bool any = false;
    for (const auto &c : state_->open()) {
        if (c->transactionDepth > 0) {
            commit ? c->commit() : c->rollback();
            any = true;
        }
    }
    if (!any)
        noTransaction();
}

void Workspace::Close()
{
    if (!state_)
        return;
    for (const auto &c : state_->open())
        c->close();
    state_->databases.clear();
}

Workspace DBEngine::Workspaces(int index)
{
    Engine &e = engine();
    if (e.workspaces.empty()) {
        Workspace ws;
        ws.state_ = std::make_shared<WorkspaceState>();
        ws.state_->name = QStringLiteral("#Default Workspace#");
        e.workspaces.push_back(ws);
    }
    if (index < 0 || index >= static_cast<int>(e.workspaces.size()))
        itemNotFound();
    return e.workspaces[index];
}

Workspace DBEngine::Workspaces(const QString &name)
{
    Workspaces(0);
    for (const Workspace &ws : engine().workspaces)
        if (ws.Name().compare(name, Qt::CaseInsensitive) == 0)
            return ws;
    itemNotFound();
}

int DBEngine::WorkspaceCount()
{
    Workspaces(0);
    return static_cast<int>(engine().workspaces.size());
}

Workspace DBEngine::CreateWorkspace(const QString &name)
{
    Workspace ws;
    ws.state_ = std::make_shared<WorkspaceState>();
    ws.state_->name = name;
    return ws;
}

void DBEngine::AppendWorkspace(const Workspace &workspace)
{
    Workspaces(0);
    for (const Workspace &ws : engine().workspaces)
        if (ws.Name().compare(workspace.Name(), Qt::CaseInsensitive) == 0)
            raise(daoInvalidArgument, QStringLiteral("オブジェクト '%1' は既に存在します。").arg(workspace.Name()));
    engine().workspaces.push_back(workspace);
}

void DBEngine::setBusyTimeout(int milliseconds)
{
    engine().busyTimeout = milliseconds;
    for (const Workspace &ws : engine().workspaces)
        for (const auto &c : ws.state_->open())
            c->setBusyTimeout(milliseconds);
}
int DBEngine::busyTimeout() { return engine().busyTimeout; }

void DBEngine::reset()
{
    for (Workspace &ws : engine().workspaces)
        ws.Close();
    engine() = Engine{};
}

// ---- Values and statement pieces ----

QString daoDateText(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    const QTime t = value.time();
    return daoDateText(value.date(), t.hour(), t.minute(), t.second());
}

QString daoDateText(const QDate &day, int hour, int minute, int second)
{
    // Written digit by digit: the library's formatter takes many times longer, and every stamp of
    // every row of a version-up passes here.
    if (!day.isValid())
        return {};
    if (day.year() < 1 || day.year() > 9999)
        return QDateTime(day, QTime(hour, minute, second)).toString(QLatin1String(dateFormat));
    char16_t text[19];
    const auto put = [&text](int at, int number, int digits) {
        for (int i = digits - 1; i >= 0; --i, number /= 10)
            text[at + i] = char16_t(u'0' + number % 10);
    };
    put(0, day.year(), 4);
    text[4] = u'-';
    put(5, day.month(), 2);
    text[7] = u'-';
    put(8, day.day(), 2);
    text[10] = u' ';
    put(11, hour, 2);
    text[13] = u':';
    put(14, minute, 2);
    text[16] = u':';
    put(17, second, 2);
    return QString(reinterpret_cast<const QChar *>(text), 19);
}

QString daoDayStart(const QDate &day) { return day.isValid() ? daoDateText(QDateTime(day, QTime(0, 0))) : QString(); }

QDateTime daoDateValue(const QString &text)
{
    const QString t = text.trimmed();
    // The stored form, read by position: rows are read by the thousand.
    if (t.size() == 19 && t[4] == u'-' && t[7] == u'-' && t[10] == u' ' && t[13] == u':' && t[16] == u':') {
        auto number = [&t](int from, int length) {
            int v = 0;
            for (int i = from; i < from + length; ++i) {
                if (!t[i].isDigit())
                    return -1;
                v = v * 10 + t[i].digitValue();
            }
            return v;
        };
        // Placing a local time has the C library look at the time-zone file again; rows read
        // together mostly carry the same few times (a run stores its rows in the same seconds),
        // so the last few texts are remembered with their values.
        struct Known {
            QString text;
            QDateTime value;
        };
        thread_local std::array<Known, 4> known;
        thread_local size_t nextKnown = 0;
        for (const Known &k : known)
            if (k.text == t)
                return k.value;
        const QDate day(number(0, 4), number(5, 2), number(8, 2));
        const QTime time(number(11, 2), number(14, 2), number(17, 2));
        if (day.isValid() && time.isValid()) {
            const QDateTime value(day, time);
            known[nextKnown] = {t, value};
            nextKnown = (nextKnown + 1) % known.size();
            return value;
        }
    }
    static const char *forms[] = {"yyyy-MM-dd", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd"};
    for (const char *form : forms) {
        QDateTime d = QDateTime::fromString(t, QLatin1String(form));
        if (d.isValid())
            return d;
    }
    return {};
}

QString daoQuoted(const QString &name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

namespace {
bool isLatinLetter(QChar ch)
{
    const char16_t c = ch.toUpper().unicode();
    return (c >= u'A' && c <= u'Z') || (c >= u'Ａ' && c <= u'Ｚ');
}
} // namespace

DaoCondition daoPrefix(const QString &column, const QString &text, bool latinAnyCase)
{
    return daoPrefixOf(daoQuoted(column), text, latinAnyCase);
}

DaoCondition daoPrefixOf(const QString &expression, const QString &text, bool latinAnyCase)
{
    if (text.isEmpty())
        return {expression + QStringLiteral(" IS NOT NULL"), {}};
    QString pattern;
    pattern.reserve(text.size() + 4);
    for (QChar ch : text) {
        if (ch == u'*' || ch == u'?' || ch == u'[')
            pattern += u'[' + QString(ch) + u']';
        else if (latinAnyCase && isLatinLetter(ch))
            pattern += u'[' + QString(ch.toUpper()) + QString(ch.toLower()) + u']';
        else
            pattern += ch;
    }
    return {expression + QStringLiteral(" GLOB ?"), {pattern + u'*'}};
}

QVariant daoAsStored(const FieldDef &field, const QVariant &value)
{
    if (!value.isValid())
        return value;
    switch (field.type) {
    case FieldType::Text:
        return value.typeId() == QMetaType::QString ? QVariant(fittedText(value.toString(), field.size)) : value;
    case FieldType::Date:
        return value.typeId() == QMetaType::QDateTime ? QVariant(daoDateValue(daoDateText(value.toDateTime()))) : value;
    default:
        return value;
    }
}

QString daoText(const QVariant &value)
{
    // A text column may hold Null (the schema allows it; a hand edit of the database makes one):
    // it is a text with nothing in it, not a row that cannot be read.
    if (!value.isValid())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return daoDateText(value.toDateTime());
    return value.toString();
}

int16_t daoInteger(const QVariant &value)
{
    if (!value.isValid())
        raise(errInvalidUseOfNull);
    // Most stored numbers are read as int: taken as held, without a conversion.
    if (value.typeId() == QMetaType::Int)
        return CInt(double(*static_cast<const int *>(value.constData())));
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        raise(errTypeMismatch);
    return CInt(v);
}

QDateTime daoDate(const QVariant &value)
{
    if (!value.isValid())
        raise(errInvalidUseOfNull);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const QDateTime d = daoDateValue(value.toString());
    if (!d.isValid())
        raise(errTypeMismatch);
    return d;
}

} // namespace platform

namespace platform {

// ---- Whole databases ----

DatabaseForm databaseForm(const QString &location) { return serverForm(location); }

QString unreadableLocationText()
{
    return QStringLiteral("データベースの場所を読み取れません。サーバーへの接続としてもファイル名としても正しくありません。");
}

bool databasePasswordWritten(const QString &location) { return serverLocation(location) && serverPasswordWritten(location); }

QString passwordRefusedText()
{
    return QStringLiteral("接続先にパスワードを書くことはできません。パスワードはパスワードファイル（~/.pgpass）などに置いてください。");
}

bool isServerDatabase(const QString &location) { return serverLocation(location); }

QString databaseShownName(const QString &location)
{
    // A file as this system names it: the stored Windows form means nothing on the clerk's desktop.
    return serverLocation(location) ? knownAs(serverShownName(location)) : shownFileName(location);
}

QString databaseBeside(const QString &location, const QString &suffix)
{
    return serverLocation(location) ? serverBeside(location, suffix) : location + suffix;
}

bool databaseExists(const QString &location)
{
    // A file counts as a directory look-up with plain attributes finds it: hidden files do not.
    if (serverLocation(location))
        return serverExists(location);
    // A folder or FIFO of the name is neither the database nor its absence.
    const FileKind kind = fileKind(location);
    if (kind == FileKind::Other)
        throw notRegularFile(localPath(location));
    return kind == FileKind::Regular && !QFileInfo(localPath(location)).isHidden();
}

void moveDatabaseAside(const QString &location, const QString &to)
{
    serverLocation(location) ? serverMoveAside(location, to) : renameFile(location, to);
}

void copyDatabase(const QString &from, const QString &to)
{
    if (!serverLocation(from)) {
        if (fileKind(to) != FileKind::Absent)
            throw PlatformError(errFileExists);
        copyFile(from, to, PatientFileMode);
        return;
    }
    serverCopy(from, to);
}

void replaceDatabase(const QString &from, const QString &to)
{
    serverLocation(from) ? serverReplace(from, to) : replaceFile(from, to);
}

void removeDatabase(const QString &location)
{
    serverLocation(location) ? serverRemove(location) : deleteFile(location);
}

} // namespace platform
