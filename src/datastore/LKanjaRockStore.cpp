#include "datastore/LKanjaRockStore.h"

#include "platform/db/dao.h"
#include "platform/db/server_hold.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"

#include <QCryptographicHash>
#include <QUrl>

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace soltena {

using platform::RecordLock;

namespace {

int rank(RecordLock kind) { return static_cast<int>(kind); }

// ---- The lock file ----

class FileStore final : public KanjaRockStore {
public:
    explicit FileStore(QString stored) : stored_(std::move(stored)) {}

    bool open(KanjaRockOpen how) override
    {
        if (file_.isOpen())
            return true;
        if (how == KanjaRockOpen::Existing && platform::fileKind(stored_) == platform::FileKind::Absent)
            return false;
        file_.open(stored_, KanjaRockRecordLength);
        return true;
    }
    void close() override
    {
        file_.close();
        marked_ = 0;
    }
    bool isOpen() const override { return file_.isOpen(); }

    KanjaRockRecord get(int n) override { return KanjaRockRecord_Parse(file_.get(n)); }
    void put(int n, const KanjaRockRecord &record) override { write(n, KanjaRockRecord_Bytes(record)); }
    void putReset(int n) override { write(n, QByteArray(KanjaRockRecordLength - 2, '\0') + "\r\n"); }

    void lock(RecordLock kind) override { file_.lock(kind); }
    void unlock(bool) override { file_.unlock(); }
    RecordLock held() const override { return file_.held(); }

    bool mark(int n) override
    {
        if (marked_ != 0 && marked_ != n)
            unmark();
        if (!file_.holdMark(n))
            return false;
        marked_ = n;
        return true;
    }
    void unmark() override
    {
        file_.dropMark(marked_);
        marked_ = 0;
    }
    bool marked(int n) override { return file_.markHeldElsewhere(n); }

private:
    // A file shorter than the record number first gets the records it lacks in their blank
    // forms, so it stays 72-byte lines of text.
    void write(int n, const QByteArray &bytes)
    {
        for (int k = file_.recordCount() + 1; k < n; ++k)
            file_.put(k, KanjaRockRecord_Bytes(k == KanjaRockHeaderNo ? KanjaRockRecord_HeaderForm({})
                                                                       : KanjaRockRecord_FreeSlot()));
        file_.put(n, bytes);
    }

    QString stored_;
    platform::RecordFile file_;
    int marked_ = 0;
};

// ---- The table on the server ----

const QString Table = QStringLiteral("tblKanjaRock");
const QString RecordNoColumn = QStringLiteral("RecordNo");

// The record's fields as columns (the line end is not stored).
QStringList fieldColumns()
{
    QStringList names;
    for (const KanjaRockField &f : KanjaRockLayout)
        if (f.member != &KanjaRockRecord::CrLf)
            names << QString::fromLatin1(f.name);
    return names;
}

platform::TableDef tableDefinition()
{
    platform::TableDef def{Table, {{RecordNoColumn, platform::FieldType::Integer, 0, false}}, QStringLiteral("KanjaRock_PKey"),
                           {RecordNoColumn}, {}};
    for (const KanjaRockField &f : KanjaRockLayout)
        if (f.member != &KanjaRockRecord::CrLf)
            def.fields.push_back({QString::fromLatin1(f.name), platform::FieldType::Text, f.width, true});
    return def;
}

// The values stored for a record: each field as the file would hold it, without its padding.
QVariantList columnValues(const KanjaRockRecord &record)
{
    KanjaRockRecord r = record;
    // The server keeps no character of code 0 in a text.
    for (const KanjaRockField &f : KanjaRockLayout)
        (r.*f.member).replace(QChar(0), u' ');
    const KanjaRockRecord held = KanjaRockRecord_Parse(KanjaRockRecord_Bytes(r));
    QVariantList values;
    for (const KanjaRockField &f : KanjaRockLayout)
        if (f.member != &KanjaRockRecord::CrLf) {
            QString text = held.*f.member;
            while (text.endsWith(u' '))
                text.chop(1);
            values << text;
        }
    return values;
}

int serverNumber(platform::Database &db, const QString &sql, const QVariantList &params)
{
    platform::Recordset rs = db.OpenRecordset(sql, params);
    return rs.Eof() ? 0 : platform::daoInteger(rs.Fields(QStringLiteral("r")));
}

// The key of the server's advisory locks of `what` for the system's schema the session works in,
// so that the marks of two schemas of one database never meet.
qint32 schemaKey(platform::Database &db, const char *what)
{
    platform::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT current_schema() AS s"));
    const QByteArray digest = QCryptographicHash::hash(
        QStringLiteral("soltena.%1.%2").arg(QLatin1String(what), platform::daoText(rs.Fields(QStringLiteral("s")))).toUtf8(),
        QCryptographicHash::Sha1);
    quint32 key = 0;
    for (int i = 0; i < 4; ++i)
        key = (key << 8) | quint8(digest[i]);
    return static_cast<qint32>(key);
}

// The server drops a session's marks when it finds the session gone: a workstation that went down
// is found out within a minute, not after the system's hours of silence.
void keepAliveShort(platform::Database &db)
{
    for (const char *setting : {"tcp_keepalives_idle = 30", "tcp_keepalives_interval = 10", "tcp_keepalives_count = 3"})
        db.Execute(QStringLiteral("SET ") + QLatin1String(setting));
}

// Whether this session still holds advisory lock (key, n): a link the database layer made again lost it.
bool holdsAdvisory(platform::Database &db, qint32 key, int n)
{
    return serverNumber(db,
                        QStringLiteral("SELECT count(*) AS r FROM pg_locks WHERE locktype = 'advisory' AND granted "
                                       "AND pid = pg_backend_pid() AND classid = ?::bigint::oid AND objid = ?::bigint::oid "
                                       "AND objsubid = 2"),
                        {qlonglong(quint32(key)), n}) > 0;
}

// The programs' holds on servers while they live, by location. A task keeps the running mark of
// its slot on its program's hold link: the keeper that takes the hold again after a server restart
// takes the mark again with it, whatever the program's own thread is doing, so the task's claims
// stay its own meanwhile (on the link of the lock records the mark would wait for the task's next
// step, which a box holds back).
class ProgramHolds {
public:
    static void add(const QString &location, const std::shared_ptr<platform::ServerHold> &hold)
    {
        std::lock_guard<std::mutex> guard(mutex());
        auto &all = holds();
        std::erase_if(all, [&](const Entry &e) { return e.second.expired() || e.first == location; });
        all.emplace_back(location, hold);
    }
    // The hold of a program of this process on the location; none where no program holds it.
    static std::shared_ptr<platform::ServerHold> of(const QString &location)
    {
        std::lock_guard<std::mutex> guard(mutex());
        for (const Entry &e : holds())
            if (e.first == location)
                return e.second.lock();
        return nullptr;
    }

private:
    using Entry = std::pair<QString, std::weak_ptr<platform::ServerHold>>;
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<Entry> &holds()
    {
        static std::vector<Entry> all;
        return all;
    }
};

void endSession(platform::Workspace &workspace, platform::Database &db)
{
    db.Close();
    workspace.Close();
    db = {};
    workspace = {};
}

class ServerStore final : public KanjaRockStore {
public:
    explicit ServerStore(QString location) : location_(std::move(location)) {}
    ~ServerStore() override { close(); }

    bool open(KanjaRockOpen how) override
    {
        if (!db_.isNull())
            return true;
        // A connection of its own, kept for the task's whole run: the running mark lives with it,
        // and the database's own connection is closed and opened again after saves.
        workspace_ = platform::DBEngine::CreateWorkspace(QStringLiteral("LKanjaRock"));
        try {
            db_ = workspace_.OpenDatabase(location_);
        } catch (const platform::PlatformError &e) {
            workspace_ = {};
            if (e.number() == platform::daoFileNotFound)
                return false; // the system's schema is made by the set-up
            throw;
        }
        try {
            if (!hasTable()) {
                if (how == KanjaRockOpen::Existing) {
                    close();
                    return false;
                }
                createTable();
            }
            key_ = schemaKey(db_, "LKanjaRock");
        } catch (...) {
            close();
            throw;
        }
        return true;
    }

    void close() override
    {
        if (db_.isNull())
            return;
        if (onHold_)
            unmark();
        // Ending the session drops the running mark and undoes a hold left open.
        endSession(workspace_, db_);
        held_ = RecordLock::None;
        marked_ = 0;
        cache_.clear();
    }
    bool isOpen() const override { return !db_.isNull(); }

    KanjaRockRecord get(int n) override
    {
        if (!cache_.isEmpty())
            return cache_.value(n, blank());
        platform::Recordset rs = db_.OpenRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(platform::daoQuoted(Table), RecordNoColumn), {n});
        return rs.Eof() ? blank() : fromRow(rs);
    }

    void put(int n, const KanjaRockRecord &record) override
    {
        const QVariantList values = columnValues(record);
        if (db_.Update(Table, fieldColumns(), values, RecordNoColumn + QStringLiteral(" = ?"), {n}) == 0)
            db_.Insert(Table, QStringList{RecordNoColumn} + fieldColumns(), QVariantList{n} + values);
        if (!cache_.isEmpty())
            cache_.insert(n, KanjaRockRecord_Parse(KanjaRockRecord_Bytes(record)));
    }
    void putReset(int n) override { put(n, blank()); }

    void lock(RecordLock kind) override
    {
        if (kind == RecordLock::None) {
            unlock(true);
            return;
        }
        // A read of one record is whole on the server as it stands: the shared hold asks nothing of it.
        if (rank(kind) <= rank(held_) || kind == RecordLock::Shared) {
            held_ = std::max(held_, kind, [](RecordLock a, RecordLock b) { return rank(a) < rank(b); });
            return;
        }
        workspace_.BeginTrans();
        try {
            // Every task changes the records only while it holds the header row: the claims of
            // tasks on all workstations take their turns as they do under the file's record lock.
            if (!lockHeader()) {
                addMissingRows();
                lockHeader();
            }
            platform::Recordset rs =
                db_.OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(platform::daoQuoted(Table), RecordNoColumn));
            for (; !rs.Eof(); rs.MoveNext())
                cache_.insert(platform::daoInteger(rs.Fields(RecordNoColumn)), fromRow(rs));
            cache_.insert(0, blank()); // the cache is in use even for an empty table
        } catch (...) {
            cache_.clear();
            rollback();
            throw;
        }
        held_ = RecordLock::Exclusive;
    }

    void unlock(bool keep) override
    {
        const bool transaction = held_ == RecordLock::Exclusive;
        held_ = RecordLock::None;
        cache_.clear();
        if (!transaction)
            return;
        if (!keep) {
            rollback();
            return;
        }
        workspace_.CommitTrans();
    }
    RecordLock held() const override { return held_; }

    bool mark(int n) override
    {
        if (marked_ == n && holdsOwn(n))
            return true;
        if (marked_ != 0)
            unmark();
        if (!takeMark(n))
            return false;
        marked_ = n;
        return true;
    }
    void unmark() override
    {
        if (marked_ == 0)
            return;
        const int n = marked_;
        marked_ = 0;
        if (onHold_) {
            onHold_ = false;
            if (const std::shared_ptr<platform::ServerHold> hold = markHold_.lock())
                hold->letGo(key_, n);
            markHold_.reset();
            return;
        }
        try {
            number(QStringLiteral("SELECT CASE WHEN pg_advisory_unlock(?, ?) THEN 1 ELSE 0 END AS r"), {key_, n});
        } catch (const platform::PlatformError &) {
            // A link that went took the mark with it.
        }
    }
    bool marked(int n) override
    {
        if (marked_ == n && holdsOwn(n))
            return false;
        // Looked at from the lock records' session, which never holds a mark of this task's when
        // the program's hold keeps it: one that another session took is found taken.
        if (!tryMark(n))
            return true;
        number(QStringLiteral("SELECT CASE WHEN pg_advisory_unlock(?, ?) THEN 1 ELSE 0 END AS r"), {key_, n});
        return false;
    }

private:
    static KanjaRockRecord blank() { return KanjaRockRecord_Parse({}); }

    static KanjaRockRecord fromRow(const platform::Recordset &rs)
    {
        KanjaRockRecord r;
        for (const KanjaRockField &f : KanjaRockLayout)
            if (f.member != &KanjaRockRecord::CrLf) {
                const QVariant v = rs.Fields(QString::fromLatin1(f.name));
                r.*f.member = v.isValid() ? v.toString() : QString();
            }
        r.CrLf = QStringLiteral("\r\n");
        return KanjaRockRecord_Parse(KanjaRockRecord_Bytes(r));
    }

    bool hasTable()
    {
        for (const QString &name : db_.TableNames())
            if (name.compare(Table, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    void createTable()
    {
        try {
            workspace_.BeginTrans();
            db_.AppendTableDef(tableDefinition());
            addMissingRows();
            workspace_.CommitTrans();
        } catch (const platform::PlatformError &) {
            rollback();
            if (!hasTable()) // else another workstation made it at the same moment
                throw;
        }
    }

    void addMissingRows()
    {
        QStringList blanks;
        for (int i = 0; i < fieldColumns().size(); ++i)
            blanks << QStringLiteral("''");
        db_.Execute(QStringLiteral("INSERT INTO %1 (%2, %3) SELECT n, %4 FROM generate_series(1, %5) AS n "
                                   "ON CONFLICT DO NOTHING")
                        .arg(platform::daoQuoted(Table), RecordNoColumn, fieldColumns().join(u", "), blanks.join(u", "))
                        .arg(KanjaRockSlotLast));
    }

    bool lockHeader()
    {
        platform::Recordset rs = db_.OpenRecordset(
            QStringLiteral("SELECT %2 FROM %1 WHERE %2 = ? FOR UPDATE").arg(platform::daoQuoted(Table), RecordNoColumn),
            {KanjaRockHeaderNo});
        return !rs.Eof();
    }

    void rollback()
    {
        try {
            workspace_.Rollback();
        } catch (const platform::PlatformError &) {
            // No transaction is left open either way.
        }
    }

    int number(const QString &sql, const QVariantList &params) { return serverNumber(db_, sql, params); }

    bool tryMark(int n)
    {
        keepAliveShort(db_);
        return number(QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock(?, ?) THEN 1 ELSE 0 END AS r"), {key_, n}) == 1;
    }

    // Takes the task's mark of slot n: on its program's hold where the program holds one on this
    // location, else on the lock records' session.
    bool takeMark(int n)
    {
        const std::shared_ptr<platform::ServerHold> hold = ProgramHolds::of(location_);
        if (!hold)
            return tryMark(n);
        if (!hold->holdAlso(key_, n))
            return false;
        markHold_ = hold;
        onHold_ = true;
        return true;
    }

    // A mark on the program's hold counts as held while its link is away and the keeper has not
    // taken it again yet; not once another session took it meanwhile, nor once the hold is gone.
    bool holdsOwn(int n)
    {
        if (!onHold_)
            return holdsAdvisory(db_, key_, n);
        const std::shared_ptr<platform::ServerHold> hold = markHold_.lock();
        return hold && hold->holdsAlso(key_, n);
    }

    QString location_;
    platform::Workspace workspace_;
    platform::Database db_;
    RecordLock held_ = RecordLock::None;
    int marked_ = 0;
    bool onHold_ = false;                            // the mark is kept on the program's hold
    std::weak_ptr<platform::ServerHold> markHold_;   // that hold, which the program may give up first
    qint32 key_ = 0;
    QHash<int, KanjaRockRecord> cache_; // the records while the exclusive hold lasts
};

// ---- Running marks ----

constexpr int RunningTextLength = 63;
constexpr int RunningRecordLength = RunningTextLength + 3; // blank-padded text, CR LF
// More programs than this never run on one database (50 tasks and their management programs):
// the record of who runs is read no further, whatever size the file has been given.
constexpr int RunningRecordsMax = 256;

} // namespace

QString HoldReason(int e)
{
    switch (e) {
    case ENOENT:
    case ENOTDIR: return QStringLiteral("フォルダが存在しません。");
    case EACCES:
    case EPERM: return QStringLiteral("アクセスが拒否されました。");
    case ENOLCK:
    case EINVAL:
    case EBADF:
    case EOPNOTSUPP: return QStringLiteral("このファイルシステムでは排他をかけられません。");
    case EAGAIN: return QStringLiteral("他のプログラムが排他を保持しています。");
    case EROFS: return QStringLiteral("読み取り専用のファイルシステムです。");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("ディスクの空き領域が不足しています。");
    case EIO: return QStringLiteral("入出力エラーが発生しました（ディスクまたはネットワークの障害）。");
    case ESTALE:
    case ENODEV:
    case ENXIO: return QStringLiteral("ネットワーク上のフォルダとの接続が失われました。");
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ECONNREFUSED:
    case ECONNRESET: return QStringLiteral("ネットワーク上のフォルダが応答しません。");
    case ELOOP: return QStringLiteral("シンボリックリンクが多すぎるか、循環しています。");
    case ENAMETOOLONG: return QStringLiteral("パス名が長すぎます。");
    case EMFILE:
    case ENFILE: return QStringLiteral("開いているファイルが多すぎます。");
    case ENOMEM: return QStringLiteral("メモリが不足しています。");
    case EINTR: return QStringLiteral("処理が割り込まれました。");
    default: return QStringLiteral("予期しないエラーが発生しました（システムのエラー番号 %1）。").arg(e);
    }
}

namespace {

QString holdReason(int e) { return HoldReason(e); }

// The byte of the record of who runs that carries the hold's record lock, past every record's mark.
constexpr int HoldMarkNo = RunningRecordsMax + 1;

// The hold on the file engine, on what identifies the database, not on the name it was reached by:
// its path with every symbolic link resolved, and no second name (a hard link) allowed. It is two
// locks of one strength, each taken at once or not at all:
// - a lock on the database's folder (flock, of the open folder, dropped by the kernel with the
//   process). The folder is what no person and no management run replaces under a running program:
//   the database, its copies and any file beside it may be moved, removed, emptied or grown, and
//   the lock stays with the programs that hold it. A network client keeps it on its own machine;
// - a record lock (fcntl, of the open file) on a byte of the record of who runs (the database's
//   name with ".running" added), opened for writing: the lock NFS version 4 and SMB 3 clients pass
//   to the server, so that programs of other machines that share the folder see it.
// Who holds it is recorded in that file, one record a program, each under a mark the kernel
// drops with its process as well.
class FileRunningMarks final : public RunningMarks {
public:
    FileRunningMarks(const QString &database)
        : given_(database), database_(platform::resolvedPath(database)), folder_(platform::folderOf(database_)),
          stored_(database_ + QStringLiteral(".running"))
    {
    }
    ~FileRunningMarks() override { drop(); }

    bool hold(const RunningProgram &self, HoldStrength strength) override
    {
        if (!strength_ || *strength_ != strength) {
            try {
                if (!lockBoth(strength))
                    return false;
            } catch (...) {
                if (!strength_)
                    drop(); // nothing is held: nothing of it is kept either
                throw;
            }
            strength_ = strength;
        }
        record(self);
        return true;
    }

    void drop() override
    {
        if (made_ && (noDatabase_ || noneThere()))
            forget();
        names_.close(); // its marks and the hold's record lock go with it
        own_ = 0;
        named_.clear();
        made_ = false;
        noDatabase_ = false;
        if (folderFd_ >= 0)
            ::close(folderFd_);
        folderFd_ = -1;
        strength_.reset();
    }

    void databaseFound(bool isDatabase) override { noDatabase_ = !isDatabase; }

    // None is awaited: the kernel's locks are never lost to a restart and taken again.
    std::vector<RunningProgram> held(std::vector<RunningProgram> * = nullptr) override
    {
        const bool opened = !names_.isOpen();
        if (opened) {
            if (platform::fileKind(stored_) == platform::FileKind::Absent)
                return {}; // nobody has recorded a run
            openNames();
        }
        std::vector<RunningProgram> found;
        try {
            names_.lock(RecordLock::Shared);
            const int last = std::min(names_.recordCount(), RunningRecordsMax);
            for (int n = 1; n <= last; ++n)
                if (n == own_ || names_.markHeldElsewhere(n))
                    found.push_back(RunningProgram::parse(QString::fromLatin1(names_.get(n)).trimmed()));
        } catch (...) {
            names_.unlock();
            if (opened)
                names_.close();
            throw;
        }
        names_.unlock();
        if (opened)
            names_.close();
        return found;
    }

private:
    platform::PlatformError holdError(int e, const QString &what) const
    {
        return platform::PlatformError::onFile(e == EACCES || e == EPERM ? platform::errPermissionDenied
                                                                          : platform::errPathFileAccess,
                                               what, holdReason(e));
    }

    // A second name of the database file (a hard link, in this folder or another) would let a
    // program that reached it by that name hold another folder and another record: refused, for
    // the program and the management run alike.
    void refuseSecondNames() const
    {
        struct stat st {};
        if (::stat(QFile::encodeName(database_).constData(), &st) != 0) {
            if (errno == ENOENT)
                return; // made later, under this one name
            throw holdError(errno, database_);
        }
        if (S_ISREG(st.st_mode) && st.st_nlink > 1)
            throw platform::PlatformError::onFile(
                platform::errPathFileAccess, database_,
                QStringLiteral("データベースファイルに別の名前（ハードリンク）があります。別の名前を削除して下さい。"));
    }

    int openFolder() const
    {
        int fd;
        do {
            fd = ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            throw holdError(errno, folder_);
        return fd;
    }

    // Both locks in `strength`, or (false) this program keeps what it held before. The record lock
    // changes strength in one step; the folder's lock may not (see lockFolder).
    bool lockBoth(HoldStrength strength)
    {
        // The name is judged before anything is written beside where it leads: a regular file, or
        // nothing where a set-up will make one. A link that leads nowhere (fileKind refuses it,
        // naming the link), a folder or a FIFO is no database, and no record is made at its target.
        if (platform::fileKind(given_) == platform::FileKind::Other)
            throw platform::notRegularFile(platform::localPath(given_));
        refuseSecondNames();
        if (folderFd_ < 0)
            folderFd_ = openFolder();
        if (!names_.isOpen())
            openNames();
        const auto kind = [](HoldStrength s) { return s == HoldStrength::Exclusive ? RecordLock::Exclusive : RecordLock::Shared; };
        bool taken = false;
        try {
            taken = names_.holdMark(HoldMarkNo, kind(strength));
            // A program that gave up a record it made for a file that is no database removed it
            // (see forget): a lock on what is no longer the record excludes nobody, so it is taken
            // on the record under the name.
            while (taken && !strength_ && !names_.isNamed(stored_)) {
                names_.close();
                openNames();
                taken = names_.holdMark(HoldMarkNo, kind(strength));
            }
        } catch (const platform::PlatformError &) {
            const int e = errno; // as the refused lock left it
            throw holdError(e != 0 ? e : EIO, stored_);
        }
        if (!taken)
            return false;
        if (lockFolder(strength))
            return true;
        if (strength_)
            names_.holdMark(HoldMarkNo, kind(*strength_)); // back to what was held: a weaker lock is never refused
        else
            names_.dropMark(HoldMarkNo);
        return false;
    }

    // Takes the folder's lock in `strength` at once or not at all (false). A refused change of
    // strength leaves the kernel holding nothing for this program: the strength it held is taken
    // again, and where even that is refused the program holds nothing and must not run on.
    bool lockFolder(HoldStrength strength)
    {
        const auto take = [this](HoldStrength s) {
            int r;
            do {
                r = ::flock(folderFd_, (s == HoldStrength::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
            } while (r != 0 && errno == EINTR);
            return r == 0 ? 0 : errno;
        };
        const int e = take(strength);
        if (e == 0)
            return true;
        if (e != EWOULDBLOCK)
            throw holdError(e, folder_);
        if (strength_) {
            const int again = take(*strength_);
            if (again != 0) {
                strength_.reset();
                throw holdError(again == EWOULDBLOCK ? EAGAIN : again, folder_);
            }
        }
        return false;
    }

    // Opens the record of who holds the hold; an error names the file.
    void openNames()
    {
        struct stat st {};
        if (::lstat(QFile::encodeName(stored_).constData(), &st) != 0) {
            if (errno != ENOENT)
                throw holdError(errno, stored_); // the kernel's reason, not the one of an error number
        } else if (S_ISLNK(st.st_mode)) {
            throw platform::PlatformError::onFile(platform::errPathFileAccess, stored_,
                                                  QStringLiteral("シンボリックリンクです。ファイルではありません。"));
        } else if (!S_ISREG(st.st_mode)) {
            throw platform::PlatformError::onFile(platform::errPathFileAccess, stored_,
                                                  QStringLiteral("ファイルではありません（フォルダ、名前付きパイプなど）。"));
        }
        try {
            names_.open(stored_, RunningRecordLength);
            made_ = names_.made();
        } catch (const platform::PlatformError &e) {
            if (!e.file().isEmpty())
                throw;
            const auto *refused = dynamic_cast<const platform::RecordFileError *>(&e);
            throw platform::PlatformError::onFile(e.number(), stored_,
                                                  refused                                      ? holdReason(refused->systemError())
                                                  : e.number() == platform::errPermissionDenied ? holdReason(EACCES)
                                                                                               : platform::errorDescription(e.number()));
        }
    }

    // Writes this program's record of who it is under a mark of its own.
    void record(const RunningProgram &self)
    {
        if (own_ != 0 && named_ == self.text())
            return;
        if (!names_.isOpen())
            openNames();
        names_.lock(RecordLock::Exclusive);
        try {
            for (int n = 1; own_ == 0; ++n) {
                if (n > RunningRecordsMax)
                    throw platform::PlatformError::onFile(platform::errPathFileAccess, stored_);
                if (names_.holdMark(n))
                    own_ = n;
            }
            names_.put(own_, self.text().toLatin1().leftJustified(RunningRecordLength - 2, ' ') + "\r\n");
            named_ = self.text();
        } catch (...) {
            names_.unlock();
            throw;
        }
        names_.unlock();
    }

    // No database is there (none was made while the hold lasted): the record was made for nothing.
    bool noneThere() const noexcept
    {
        try {
            return platform::fileKind(database_) == platform::FileKind::Absent;
        } catch (const platform::PlatformError &) {
            return false;
        }
    }

    // The record this program made for a file the engine refused as no database, or for a
    // database that is not there, is removed as the hold goes: nothing of the program stays beside
    // what is not the database the name should name.
    // Only while this program alone holds it (the hold's lock exclusive) and it holds no record but
    // this program's own: another program's record is never removed, and one that opened the file
    // meanwhile finds it gone as it takes its lock, and makes it anew (see lockBoth).
    void forget() noexcept
    {
        try {
            if (!names_.isOpen() || !names_.holdMark(HoldMarkNo, RecordLock::Exclusive))
                return;
            const int records = names_.recordCount();
            if (records > 1 || (records == 1 && own_ != 1) || !names_.isNamed(stored_))
                return;
            ::unlink(QFile::encodeName(stored_).constData());
        } catch (const platform::PlatformError &) {
        }
    }

    QString given_; // the name as the parameter file gives it
    QString database_;
    QString folder_;
    QString stored_;
    bool made_ = false;       // this program made the record of who runs
    bool noDatabase_ = false; // the open of the database refused it
    int folderFd_ = -1;
    std::optional<HoldStrength> strength_;
    platform::RecordFile names_;
    int own_ = 0;
    QString named_;
};

class ServerRunningMarks final : public RunningMarks {
public:
    explicit ServerRunningMarks(QString location) : location_(std::move(location)) {}

    bool hold(const RunningProgram &self, HoldStrength strength) override
    {
        const bool exclusive = strength == HoldStrength::Exclusive;
        if (!hold_) {
            // Every program takes the one lock on a link of its own, which is made again and the
            // lock taken again by itself after the server restarts: the server lists each session
            // that holds it, by the name it carries.
            try {
                hold_ = platform::ServerHold::take(location_, key(), MarkNo, exclusive, self.text());
                if (hold_)
                    ProgramHolds::add(location_, hold_);
            } catch (const platform::PlatformError &e) {
                if (e.number() == platform::daoFileNotFound)
                    return true; // no system's schema: nobody can work on it yet
                throw;
            }
            named_ = self.text();
            return hold_ != nullptr;
        }
        // The link went and another holds the lock now in a way that excludes this program.
        if (hold_->lost())
            throw platform::PlatformError(platform::daoLocked, QStringLiteral("データベース %1 を他のプログラムが使用しています。")
                                                                  .arg(platform::databaseShownName(location_)));
        if (!hold_->change(exclusive))
            return false;
        if (named_ != self.text())
            hold_->rename(self.text());
        named_ = self.text();
        return true;
    }

    void takeOver() override
    {
        if (hold_)
            hold_->takeOver();
    }

    void drop() override
    {
        hold_.reset();
        named_.clear();
    }

    bool lost(QString *by) const override
    {
        if (!hold_ || !hold_->lost())
            return false;
        if (by)
            *by = hold_->lostTo().name;
        return true;
    }

    std::vector<RunningProgram> held(std::vector<RunningProgram> *awaited = nullptr) override
    {
        std::vector<QString> waited;
        std::vector<RunningProgram> found;
        for (const platform::ServerSession &session : platform::serverSessions(location_, key(), MarkNo, awaited ? &waited : nullptr))
            found.push_back(RunningProgram::of(session));
        for (const QString &name : waited)
            awaited->push_back(RunningProgram::parse(name));
        return found;
    }

private:
    static constexpr int MarkNo = 1;

    qint32 key() const { return platform::serverLockKey(location_, QStringLiteral("soltena.running.")); }

    QString location_;
    std::shared_ptr<platform::ServerHold> hold_; // the only owner: the lock records keep marks on it while it lives
    QString named_;
};

} // namespace

QString RunningProgram::text() const
{
    const QString head = QStringLiteral("%1|%2|%3|%4|").arg(program, taskSeq).arg(pid).arg(
        started.toString(QStringLiteral("yyyyMMddHHmmss")));
    return (head + QString::fromLatin1(QUrl::toPercentEncoding(computer))).left(RunningTextLength);
}

RunningProgram RunningProgram::parse(const QString &text)
{
    const QStringList f = text.split(u'|');
    RunningProgram p;
    p.program = f.value(0);
    p.taskSeq = f.value(1);
    p.pid = f.value(2).toLongLong();
    p.started = QDateTime::fromString(f.value(3), QStringLiteral("yyyyMMddHHmmss"));
    p.computer = QUrl::fromPercentEncoding(f.value(4).toLatin1());
    return p;
}

RunningProgram RunningProgram::of(const platform::ServerSession &session)
{
    RunningProgram p = parse(session.name);
    if (p.program.isEmpty() || !p.started.isValid()) {
        p = {};
        // Nothing known of it (a take-over no session is left of): named as no program.
        if (session.name.isEmpty() && session.role.isEmpty() && session.client.isEmpty())
            return p;
        // No program of the system's marks it: a session of the server's own tools (psql, a
        // backup), named by what the server tells of it. Another login's address and start are not
        // told to the system's login: its login is.
        const QString name = session.name.isEmpty() ? QStringLiteral("なし") : session.name;
        const QString role = session.role.isEmpty() ? QStringLiteral("不明") : session.role;
        if (session.hidden) {
            p.program = QStringLiteral("サーバーのツールのセッション（アプリケーション名 %1、ユーザー %2。"
                                       "接続元と接続時刻は、このログインには示されません）")
                            .arg(name, role);
        } else {
            p.program = QStringLiteral("サーバーのツールのセッション（アプリケーション名 %1、ユーザー %2、接続元 %3）")
                            .arg(name, role, session.client.isEmpty() ? QStringLiteral("サーバーのコンピュータ") : session.client);
            p.started = session.since;
        }
    }
    p.exclusive = session.exclusive;
    p.waiting = session.waiting;
    return p;
}

bool RunningProgram::sameRun(const RunningProgram &other) const
{
    // Compared as the marks keep them (whole seconds, a long computer name cut).
    const RunningProgram a = parse(text()), b = parse(other.text());
    return a.program == b.program && a.computer == b.computer && a.pid == b.pid && a.started == b.started;
}

QString RunningMarks_Place(const QString &database)
{
    if (platform::isServerDatabase(database))
        return database.trimmed();
    return platform::resolvedPath(database);
}

std::unique_ptr<RunningMarks> RunningMarks_For(const QString &database)
{
    if (platform::isServerDatabase(database))
        return std::make_unique<ServerRunningMarks>(database.trimmed());
    return std::make_unique<FileRunningMarks>(database);
}

std::unique_ptr<KanjaRockStore> KanjaRockStore_For(const QString &database, const QString &lockFile)
{
    if (platform::isServerDatabase(database))
        return std::make_unique<ServerStore>(database.trimmed());
    return std::make_unique<FileStore>(lockFile);
}

KanjaRockHold::KanjaRockHold(KanjaRockStore &store, RecordLock kind) : store_(store), previous_(store.held())
{
    if (rank(kind) > rank(previous_))
        store_.lock(kind);
}

KanjaRockHold::~KanjaRockHold()
{
    if (ended_ || store_.held() == previous_ || !store_.isOpen())
        return;
    try {
        store_.unlock(false);
        if (previous_ != RecordLock::None)
            store_.lock(previous_);
    } catch (const platform::PlatformError &) {
        store_.unlock(false);
    }
}

void KanjaRockHold::end()
{
    ended_ = true;
    if (store_.held() == previous_ || !store_.isOpen())
        return;
    store_.unlock(true);
    if (previous_ != RecordLock::None)
        store_.lock(previous_);
}

} // namespace soltena
