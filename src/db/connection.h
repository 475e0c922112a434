#pragma once

#include "db/recordset.h"
#include "db/sql.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <memory>

class QSqlError;
class QSqlRecord;

namespace gongsa {

enum class BackendKind { Sqlite, Odbc };

// Everything a new connection needs. The password is asked for only when a
// connection opens, and is never kept in the settings text.
struct ConnectionSettings {
    BackendKind backend = BackendKind::Sqlite;
    QString sqliteFile;           // absolute path
    QString odbcDriver;           // "FreeTDS", "SQL Server", "SQLite3", ...
    QString server;
    QString database = QStringLiteral("tolvix");
    QString login = QStringLiteral("tolvixo");
    std::function<QString()> password; // may throw Error(Settings)
    int timeoutSeconds = 1000;    // login and command time-out
    // Tests only: extra "KEY=value;" pairs appended to an ODBC connection string
    // (for the SQLite ODBC driver, which takes Database= instead of DATABASE=).
    QString odbcExtra;
};

// What differs between the embedded SQLite file and SQL Server through ODBC.
class Backend {
public:
    virtual ~Backend() = default;
    // Configure (driver, name, options) and open `db`; throw Error(Database) with the driver's text.
    virtual void open(QSqlDatabase &db, const ConnectionSettings &settings) = 0;
    // An open connection for `settings`: the name Qt knows it by. By default a
    // new one, opened by open(); a backend may instead hand out an idle one it
    // kept from an earlier Connection (as an OLE DB provider pools sessions).
    // Throws Error(Database); after a failure nothing stays registered.
    virtual QString acquire(const ConnectionSettings &settings);
    // Takes back what acquire() gave. `clean`: every statement run on it
    // completed without an error. By default the connection is closed and
    // forgotten. Never throws.
    virtual void release(const QString &name, bool clean) noexcept;
    // Closes the Qt connection `name` and removes it. Never throws.
    static void closeAndRemove(const QString &name) noexcept;
    // The statement text the driver runs, from the system's T-SQL.
    virtual QString translate(const QString &tsql) = 0;
    // A query object for `text` on `db`, prepared; *ok false when the driver
    // refuses it (the error is in the query). By default `fresh`, made anew; a
    // backend may instead hand out one it keeps, prepared before on the same
    // connection and reset since, valid until the next statement.
    virtual QSqlQuery &prepare(const QSqlDatabase &db, const QString &text, QSqlQuery &fresh, bool *ok);
    // Called after prepare, before exec (statement time-out).
    virtual void prepared(QSqlQuery &query, const ConnectionSettings &settings) { (void)query; (void)settings; }
    // One fetched field into a Value.
    virtual Value convert(const QVariant &v, const QSqlRecord &record, int column);
    // Every row of the executed query `q` into `store` (its names set), equal
    // texts shared through `pool`. By default through Qt, a field at a time
    // with convert(). Throws Error(Database) with the driver's text.
    virtual void fetch(QSqlQuery &q, RowStore &store, TextPool &pool);
    // The driver's description of an error.
    static QString errorText(const QSqlError &e);
    // Qt SQL driver name.
    virtual QString driverName() const = 0;

    static std::unique_ptr<Backend> create(BackendKind kind);

protected:
    // The row `q` stands on, through convert(), appended to `store`.
    void appendRow(const QSqlQuery &q, const QSqlRecord &record, RowStore &store, TextPool &pool);
};

// One database connection. Created unopened; a recordset opened on it holds a
// reference, so it stays open until the last holder lets go. Every Connection
// is a connection of its own: what stands behind it is never shared with
// another live Connection, even where the backend keeps idle ones for reuse.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    explicit Connection(ConnectionSettings settings);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void open();    // throws Error(Database)
    void close();   // throws when not open
    bool isOpen() const;

    // A query: all rows fetched at once. A statement that returns no row set
    // gives a closed recordset.
    std::shared_ptr<Recordset> query(const Sql &sql);
    // A statement; any rows it returns are discarded.
    void execute(const Sql &sql);

    const ConnectionSettings &settings() const { return m_settings; }
    QString connectionName() const { return m_name; }

private:
    // Runs the statement; the query it ran is `local` or one the backend keeps.
    QSqlQuery &run(const Sql &sql, QSqlQuery &local);

    ConnectionSettings m_settings;
    std::unique_ptr<Backend> m_backend;
    QString m_name; // while open
    bool m_open = false;
    bool m_clean = true; // no statement on it has failed
};

} // namespace gongsa
