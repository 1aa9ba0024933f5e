// The rows of a database being built (Database::BeginBulk), sent in bulk: by COPY, a megabyte at a
// time, each sent while the next is made, and before any other statement; with them the
// savepoints and releases of transaction levels that wait to go to the server with the next
// statement.
#include "platform/db/dao_server_engine.h"

#include <algorithm>
#include <future>

namespace platform::serverdb {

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

} // namespace platform::serverdb
