#include "db/connection.h"
#include "db/sqlitecells.h"
#include "db/sqlitedirect.h"
#include "db/tsql_sqlite.h"
#include "base/error.h"
#include "platform/fileidentity.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <thread>
#include <unordered_map>
#include <vector>

namespace gongsa {

namespace {

// ---- Idle handles ----------------------------------------------------------
//
// Every query and statement gets a Connection of its own, and opening a
// SQLite file costs more than most of our queries: SQLite reads and parses
// the whole schema again on each new handle. So, as an OLE DB provider pools
// its sessions, a closed Connection's handle waits here for the next
// Connection on the same file with the same settings. A handle comes back
// only in the state a new one has: no transaction, no statement running, no
// temporary object, no setting changed by a statement; anything that may have
// left more behind is closed instead (see SqliteBackend::release). What it
// keeps is its own work: statements prepared on it, reset (HandleMemory).
//
// Qt's rule is that a connection is used only by the thread that opened it,
// so each thread keeps its own handles.

// What a handle keeps between Connections: the statements prepared on it and
// the result-column kinds learnt for them, per statement text, all valid
// while the file's schema version is the one they were prepared under. It
// goes with the handle (which keeps one file open), so a file replaced under
// the same name can never answer from it. A kept statement is reset after
// every use (all rows read, or finished), so it holds no lock, no snapshot and
// no transaction: the handle is as idle as a new one, only without the cost
// of parsing the statement again, which for the sale detail with its four
// joins is most of the query.
struct HandleMemory {
    static constexpr int kStatements = 64;
    struct Statement {
        QSqlQuery query;
        bool prepared = false;
        std::vector<ColumnKind> kinds;
        bool kindsKnown = false;
    };
    qint64 schemaVersion = -1;
    QSqlQuery versionQuery; // PRAGMA schema_version
    bool versionPrepared = false;
    std::unordered_map<QString, Statement> statements;

    // Finalises every kept statement; needed before the handle closes.
    void forget()
    {
        statements.clear();
        versionQuery = QSqlQuery();
        versionPrepared = false;
        schemaVersion = -1;
    }
};

void closeHandle(const QString &name, HandleMemory *memory) noexcept
{
    if (memory)
        memory->forget();
    Backend::closeAndRemove(name);
}

// Set when this thread's pool is gone (at thread end, while objects that
// still hold connections are being destroyed).
thread_local bool t_poolGone = false;

class HandlePool {
public:
    static constexpr int kIdlePerFile = 4;
    static constexpr int kIdleTotal = 16;

    HandlePool() = default;
    HandlePool(const HandlePool &) = delete;
    HandlePool &operator=(const HandlePool &) = delete;
    ~HandlePool()
    {
        t_poolGone = true;
        for (Idle &h : m_idle)
            closeHandle(h.name, h.memory.get());
    }

    // An idle handle opened with `key` on the file `identity` names now.
    // Handles on a file since deleted or replaced are closed on the way.
    struct Taken {
        QString name;
        std::shared_ptr<HandleMemory> memory;
    };
    std::optional<Taken> take(const QString &key, const FileIdentity &identity)
    {
        std::optional<Taken> found;
        for (size_t i = m_idle.size(); i-- > 0;) { // the most recently used first
            Idle &h = m_idle[i];
            if (h.key != key)
                continue;
            if (h.identity != identity) {
                closeHandle(h.name, h.memory.get()); // the file is not the one it has open
                m_idle.erase(m_idle.begin() + qsizetype(i));
            } else if (!found) {
                found = Taken{h.name, std::move(h.memory)};
                m_idle.erase(m_idle.begin() + qsizetype(i));
            }
        }
        return found;
    }

    void put(const QString &key, const FileIdentity &identity, const QString &name, std::shared_ptr<HandleMemory> memory)
    {
        Q_ASSERT(std::none_of(m_idle.begin(), m_idle.end(), [&](const Idle &h) { return h.name == name; }));
        m_idle.push_back({key, identity, name, std::move(memory)});
        const auto sameKey = [&](const Idle &h) { return h.key == key; };
        if (std::count_if(m_idle.begin(), m_idle.end(), sameKey) > kIdlePerFile)
            drop(std::find_if(m_idle.begin(), m_idle.end(), sameKey));
        if (m_idle.size() > size_t(kIdleTotal))
            drop(m_idle.begin());
    }

private:
    struct Idle {
        QString key;
        FileIdentity identity;
        QString name;
        std::shared_ptr<HandleMemory> memory;
    };
    void drop(std::vector<Idle>::iterator it)
    {
        closeHandle(it->name, it->memory.get());
        m_idle.erase(it);
    }

    std::vector<Idle> m_idle; // the most recently returned last
};

// This thread's pool; nullptr once the thread is ending.
HandlePool *threadPool()
{
    if (t_poolGone)
        return nullptr;
    thread_local HandlePool pool;
    return &pool;
}

// Whether a statement can leave nothing behind on its handle once it has
// finished: queries and plain changes of rows. Anything else (BEGIN, PRAGMA,
// ATTACH, CREATE TEMP ..., typed in the query console) may, so its handle is
// not used again.
bool leavesHandleAsItWas(const QString &sql)
{
    const QStringView s(sql);
    qsizetype i = 0;
    const qsizetype n = s.size();
    for (;;) {
        while (i < n && (s[i].isSpace() || s[i] == u'('))
            ++i;
        if (i + 1 < n && s[i] == u'-' && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
        } else if (i + 1 < n && s[i] == u'/' && s[i + 1] == u'*') {
            const qsizetype end = s.indexOf(u"*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && s[j].isLetter())
        ++j;
    const QStringView word = s.mid(i, j - i);
    for (const char16_t *plain : {u"select", u"insert", u"update", u"delete", u"with"}) {
        if (word.compare(QStringView(plain), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

class SqliteBackend final : public Backend {
public:
    void open(QSqlDatabase &db, const ConnectionSettings &s) override
    {
        // Only `demo init` creates a database; a missing file is an error.
        const QFileInfo fi(s.sqliteFile);
        if (s.sqliteFile.isEmpty() || !fi.exists() || !fi.isFile())
            throw missingFile(s.sqliteFile);
        db.setDatabaseName(fi.absoluteFilePath());
        // The auction system writes the queue meanwhile: wait for its lock as
        // long as a statement may take.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qint64(s.timeoutSeconds) * 1000));
        if (!db.open())
            throw Error(db.lastError().databaseText().isEmpty() ? db.lastError().text() : db.lastError().databaseText(),
                        Error::Kind::Database);
        m_connection = db.connectionName();
        useJournalAsFound(db);
    }

    QString acquire(const ConnectionSettings &s) override
    {
        // Checked on every Connection, pooled or not: a file that has gone
        // is an error naming it, never served by a handle that still has it open.
        const QFileInfo fi(s.sqliteFile);
        if (s.sqliteFile.isEmpty() || !fi.exists() || !fi.isFile())
            throw missingFile(s.sqliteFile);
        m_file = fi.absoluteFilePath();
        m_key = m_file + u'|' + QString::number(s.timeoutSeconds);
        m_thread = std::this_thread::get_id();
        const std::optional<FileIdentity> before = fileIdentity(m_file);
        if (before) {
            if (HandlePool *pool = threadPool()) {
                if (std::optional<HandlePool::Taken> idle = pool->take(m_key, *before)) {
                    m_connection = idle->name;
                    m_memory = std::move(idle->memory);
                    m_identity = *before;
                    m_reusable = true;
                    return m_connection;
                }
            }
        }
        const QString name = Backend::acquire(s);
        // Pooled only when it is certain which file the handle has open: the
        // same one the name gave before and after opening.
        const std::optional<FileIdentity> after = fileIdentity(m_file);
        m_reusable = before && after && *before == *after;
        m_identity = before.value_or(FileIdentity());
        m_memory = std::make_shared<HandleMemory>();
        return name;
    }

    void release(const QString &name, bool clean) noexcept override
    {
        if (clean && m_reusable && !m_changedHandle && m_thread == std::this_thread::get_id()) {
            if (HandlePool *pool = threadPool()) {
                pool->put(m_key, m_identity, name, std::move(m_memory));
                return;
            }
        }
        closeHandle(name, m_memory.get());
        m_memory.reset();
    }

    QString translate(const QString &tsql) override
    {
        const QString sqlite = translateTsqlForSqlite(tsql);
        m_statement = nullptr;
        if (!leavesHandleAsItWas(sqlite)) {
            m_changedHandle = true;
            if (m_memory)
                m_memory->forget(); // nothing kept counts on this handle any more
        }
        if (m_memory && !m_changedHandle && schemaUnchanged()) {
            if (m_memory->statements.size() >= HandleMemory::kStatements)
                m_memory->statements.clear(); // the system runs a few dozen texts; only typed SQL gets this far
            m_statement = &m_memory->statements[sqlite];
        }
        learnColumnKinds(sqlite);
        return sqlite;
    }

    QSqlQuery &prepare(const QSqlDatabase &db, const QString &text, QSqlQuery &fresh, bool *ok) override
    {
        if (!m_statement)
            return Backend::prepare(db, text, fresh, ok);
        QSqlQuery &kept = m_statement->query;
        if (m_statement->prepared) {
            *ok = true;
            return kept;
        }
        Backend::prepare(db, text, kept, ok);
        m_statement->prepared = *ok;
        return kept;
    }

    QString driverName() const override { return QStringLiteral("QSQLITE"); }

    Value convert(const QVariant &v, const QSqlRecord &record, int column) override
    {
        Q_UNUSED(record);
        if (!v.isValid() || v.isNull())
            return Value();
        const ColumnKind kind = column < int(m_kinds.size()) ? m_kinds[size_t(column)] : ColumnKind::Storage;
        switch (v.metaType().id()) {
        case QMetaType::LongLong:
            return sqliteIntegerCell(v.toLongLong(), kind);
        case QMetaType::Double:
            return sqliteRealCell(v.toDouble(), kind);
        case QMetaType::QString:
            if (kind == ColumnKind::DateTime)
                return sqliteDateTimeTextCell(v.toString());
            break;
        default:
            break;
        }
        return Value::fromVariant(v);
    }

    void fetch(QSqlQuery &q, RowStore &store, TextPool &pool) override
    {
        const bool direct = sqlitedirect::usable(QSqlDatabase::database(m_connection, false));
        if (!direct)
            return Backend::fetch(q, store, pool);
        // The first row Qt has read already (running the statement reads it):
        // take it from Qt, then the statement stands on it for the rest.
        if (!q.next()) {
            if (q.lastError().isValid())
                throw Error(errorText(q.lastError()), Error::Kind::Database);
            return;
        }
        appendRow(q, q.record(), store, pool);
        sqlitedirect::fetchRest(q, m_kinds, store, pool);
    }

private:
    static Error missingFile(const QString &file)
    {
        return Error(QStringLiteral("데이터베이스 파일이 없습니다: %1").arg(file), Error::Kind::Database);
    }

    // The journal mode belongs to the file and to the auction system that
    // keeps it, so it is used as found and never switched from here: WAL
    // needs shared memory beside the file (it does not work on a network
    // folder) and changes what every other program on the file sees. A file
    // already in WAL (as `demo init` creates it) commits without waiting for
    // the disk (synchronous=NORMAL): a power cut can lose only the last
    // commits, never consistency, and the real-time road survives that: a
    // lost claim or mark is a sale still pending, sent again under the same
    // number in the same order, so its file is rewritten with the same
    // content. A rollback-journal file keeps SQLite's full synchronisation,
    // which that journal needs to be safe.
    static void useJournalAsFound(QSqlDatabase &db)
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next()
            && q.value(0).toString().compare(u"wal", Qt::CaseInsensitive) == 0) {
            q.finish();
            q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        }
    }

    // Whether the file's schema is the one the handle's kept statements were
    // prepared under; if not, they are let go, to be prepared afresh.
    bool schemaUnchanged()
    {
        HandleMemory &m = *m_memory;
        if (!m.versionPrepared) {
            m.versionQuery = QSqlQuery(QSqlDatabase::database(m_connection, false));
            m.versionQuery.setForwardOnly(true);
            m.versionPrepared = m.versionQuery.prepare(QStringLiteral("PRAGMA schema_version"));
            if (!m.versionPrepared) {
                m.forget();
                return false;
            }
        }
        qint64 version = -1;
        if (m.versionQuery.exec() && m.versionQuery.next())
            version = m.versionQuery.value(0).toLongLong();
        m.versionQuery.finish();
        if (version < 0) {
            m.forget();
            return false;
        }
        if (version != m.schemaVersion) {
            m.statements.clear();
            m.schemaVersion = version;
        }
        return true;
    }

    // Qt reports only a coarse type per column, so the declared types come from
    // SQLite itself: a temporary view of the query describes its columns
    // (aliases and subqueries included) without running it. Done before the
    // statement is prepared, so the view does not make SQLite prepare it twice.
    // A kept statement keeps what was found for it.
    void learnColumnKinds(const QString &sqlite)
    {
        m_kinds.clear();
        if (m_statement && m_statement->kindsKnown) {
            m_kinds = m_statement->kinds;
            return;
        }
        const std::optional<QString> probe = sqliteQueryWithoutParameters(sqlite);
        if (!probe) {
            if (m_statement)
                m_statement->kindsKnown = true; // not a query: nothing to learn
            return;
        }
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        // A view in temp is made from the schema this handle has in memory,
        // which SQLite brings up to date only when a statement reads the
        // file: on a reused handle another program may have changed it since.
        q.exec(QStringLiteral("SELECT 1 FROM main.sqlite_master LIMIT 1"));
        if (!q.exec(QStringLiteral("CREATE TEMP VIEW gongsa_result_columns AS ") + *probe))
            return; // the query itself will report what is wrong
        bool described = false;
        if (q.exec(QStringLiteral("PRAGMA temp.table_info(gongsa_result_columns)"))) {
            while (q.next())
                m_kinds.push_back(kindOfDeclaredType(q.value(2).toString()));
            described = !q.lastError().isValid();
        }
        q.finish();
        if (!q.exec(QStringLiteral("DROP VIEW temp.gongsa_result_columns"))) {
            m_changedHandle = true; // the view stays behind on this handle
            m_memory->forget();
            m_statement = nullptr;
        }
        if (described && m_statement) {
            m_statement->kinds = m_kinds;
            m_statement->kindsKnown = true;
        }
    }

    QString m_connection;
    QString m_file; // absolute
    QString m_key;  // file and settings a pooled handle must match
    FileIdentity m_identity;
    std::thread::id m_thread;
    std::shared_ptr<HandleMemory> m_memory; // goes with the handle
    HandleMemory::Statement *m_statement = nullptr; // kept for the statement translated last
    bool m_reusable = false;      // opened on a known file, by this backend
    bool m_changedHandle = false; // a statement may have left something on the handle
    std::vector<ColumnKind> m_kinds; // of the statement prepared last
};

} // namespace

std::unique_ptr<Backend> makeSqliteBackend()
{
    return std::make_unique<SqliteBackend>();
}

} // namespace gongsa
