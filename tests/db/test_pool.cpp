#include "base/error.h"
#include "db/connection.h"
#include "journalmodes.h"
#include "testdb.h"

#include <QSet>
#include <cstdio>
#include <QtTest>
#include <thread>

using namespace gongsa;

// The SQLite backend keeps the handles of closed connections for the next
// Connection on the same file. Every Connection must still behave as a new
// connection of its own: these tests look behind it at the Qt connection it
// runs on (its name) and at the file.
class TestPool : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString file;
    int fileNo = 0;

    std::shared_ptr<Connection> opened(const ConnectionSettings &s)
    {
        auto c = std::make_shared<Connection>(s);
        c->open();
        return c;
    }
    std::shared_ptr<Connection> opened() { return opened(test::sqliteSettings(file)); }

    static qint64 count(Connection &c, const QString &sql)
    {
        return c.query(Sql(sql))->field(0).toInt();
    }

    // The name of the handle a closed connection left behind for reuse.
    QString idleHandle()
    {
        auto c = opened();
        count(*c, QStringLiteral("select count(*) from t"));
        const QString name = c->connectionName();
        c->close();
        return name;
    }

private Q_SLOTS:
    void init()
    {
        // A new file name for every test: handles a test left idle stay out of the next one.
        file = dir.filePath(QStringLiteral("p%1.sqlite").arg(++fileNo));
        test::runScript(file, {QStringLiteral("create table t (id integer, name varchar(20))"),
                               QStringLiteral("insert into t values (1, 'a')")});
    }

    void closedHandleIsReused()
    {
        const QString name = idleHandle();
        auto next = opened();
        QCOMPARE(next->connectionName(), name);
        QCOMPARE(count(*next, QStringLiteral("select count(*) from t")), 1);
        // Destroying an open connection gives its handle back as well.
        next.reset();
        QCOMPARE(opened()->connectionName(), name);
    }

    void liveConnectionsNeverShareAHandle()
    {
        const QString name = idleHandle();
        auto a = opened();
        auto b = opened();
        QCOMPARE(a->connectionName(), name);
        QVERIFY(b->connectionName() != a->connectionName());
        // Both back, both handed out again: still one each.
        const QSet<QString> first{a->connectionName(), b->connectionName()};
        a.reset();
        b.reset();
        auto c = opened();
        auto d = opened();
        QVERIFY(c->connectionName() != d->connectionName());
        QCOMPARE((QSet<QString>{c->connectionName(), d->connectionName()}), first);
        // A connection a recordset keeps alive keeps its handle too.
        auto rs = c->query(Sql(QStringLiteral("select name from t")));
        c.reset();
        auto e = opened();
        QVERIFY(e->connectionName() != rs->connection()->connectionName());
        QVERIFY(e->connectionName() != d->connectionName());
        QCOMPARE(rs->field(0).toText(), QStringLiteral("a"));
    }

    void seesWhatOthersCommitted()
    {
        const QString name = idleHandle();
        test::runScript(file, {QStringLiteral("insert into t values (2, 'b')")});
        auto c = opened();
        QCOMPARE(c->connectionName(), name);
        QCOMPARE(count(*c, QStringLiteral("select count(*) from t")), 2);
    }

    void replacedFileIsNotServedByAnOldHandle()
    {
        const QString name = idleHandle();
        QVERIFY(QFile::remove(file));
        test::runScript(file, {QStringLiteral("create table t (id integer, name varchar(20))")});
        auto c = opened();
        QVERIFY(c->connectionName() != name);
        QCOMPARE(count(*c, QStringLiteral("select count(*) from t")), 0);
        QVERIFY(!QSqlDatabase::contains(name)); // the stale handle is closed, not kept
    }

    void renamedOverFileIsNotServedByAnOldHandle()
    {
        const QString name = idleHandle();
        const QString other = file + QStringLiteral(".other");
        test::runScript(other, {QStringLiteral("create table t (id integer, name varchar(20))"),
                                QStringLiteral("insert into t values (7, 'x'), (8, 'y'), (9, 'z')")});
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()) == 0);
        auto c = opened();
        QVERIFY(c->connectionName() != name);
        QCOMPARE(count(*c, QStringLiteral("select count(*) from t")), 3);
    }

    void missingFileIsStillAnErrorNamingIt()
    {
        idleHandle();
        QVERIFY(QFile::remove(file));
        try {
            opened();
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.kind(), Error::Kind::Database);
            QVERIFY2(e.description().contains(file), qPrintable(e.description()));
        }
        QVERIFY(!QFile::exists(file));
    }

    void whatRetiresAHandle_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("reused");
        QTest::newRow("query") << "select * from t" << true;
        QTest::newRow("insert") << "insert into t values (5, 'e')" << true;
        QTest::newRow("update after a comment") << "/* x */ -- y\n update t set name = 'c' where id = 1" << true;
        QTest::newRow("with") << "with x as (select 1 n) select n from x" << true;
        QTest::newRow("failing query") << "select * from nosuchtable" << false;
        QTest::newRow("begin") << "begin" << false;
        QTest::newRow("temporary table") << "create temp table scratch (x)" << false;
        QTest::newRow("pragma") << "pragma case_sensitive_like = 1" << false;
        QTest::newRow("attach") << "attach ':memory:' as other" << false;
    }

    void whatRetiresAHandle()
    {
        QFETCH(QString, statement);
        QFETCH(bool, reused);
        const QString name = idleHandle();
        auto c = opened();
        QCOMPARE(c->connectionName(), name);
        try {
            c->execute(Sql(statement));
        } catch (const Error &) {
        }
        c->close();
        QCOMPARE(QSqlDatabase::contains(name), reused);
        auto next = opened();
        QCOMPARE(next->connectionName() == name, reused);
        // Whatever the statement left, the next connection starts from nothing.
        QCOMPARE(count(*next, QStringLiteral("select count(*) from temp.sqlite_master")), 0);
        QCOMPARE(count(*next, QStringLiteral("select count(*) from pragma_database_list")), 2); // main and temp
    }

    void anOpenTransactionDiesWithItsConnection()
    {
        auto c = opened();
        c->execute(Sql(QStringLiteral("begin immediate")));
        c->execute(Sql(QStringLiteral("insert into t values (3, 'c')")));
        c.reset();
        // Nothing committed, and no lock left: another connection writes at once.
        ConnectionSettings noWait = test::sqliteSettings(file);
        noWait.timeoutSeconds = 0;
        auto other = opened(noWait);
        other->execute(Sql(QStringLiteral("insert into t values (4, 'd')")));
        QCOMPARE(count(*other, QStringLiteral("select count(*) from t where id = 3")), 0);
    }

    void declaredTypesFollowASchemaChange()
    {
        // A reused handle has learnt the statement's column kinds; another
        // program then redefines the table under the same statement text.
        test::runScript(file, {QStringLiteral("create table k (v decimal(9,2), w varchar(5))"),
                               QStringLiteral("insert into k values (0.5, '7')")});
        const Sql sql(QStringLiteral("select v, w from k"));
        QString name;
        for (int i = 0; i < 2; ++i) {
            auto c = opened();
            name = c->connectionName();
            auto rs = c->query(sql);
            QCOMPARE(rs->field(0).kind(), Value::Kind::Decimal);
            QCOMPARE(rs->field(1).kind(), Value::Kind::Text);
        }
        test::runScript(file, {QStringLiteral("drop table k"), QStringLiteral("create table k (v real, w int)"),
                               QStringLiteral("insert into k values (0.5, 7)")});
        auto c = opened();
        QCOMPARE(c->connectionName(), name);
        auto rs = c->query(sql);
        QCOMPARE(rs->field(0).kind(), Value::Kind::Double);
        QCOMPARE(rs->field(1).kind(), Value::Kind::Integer);
        // And a statement prepared before a column was added sees it afterwards.
        const Sql all(QStringLiteral("select * from k"));
        QCOMPARE(c->query(all)->fieldCount(), 2);
        rs.reset();
        c.reset();
        test::runScript(file, {QStringLiteral("alter table k add column x decimal(5,1)"),
                               QStringLiteral("update k set x = 1.5")});
        c = opened();
        QCOMPARE(c->connectionName(), name);
        rs = c->query(all);
        QCOMPARE(rs->fieldCount(), 3);
        QCOMPARE(rs->field(QStringLiteral("x")).kind(), Value::Kind::Decimal);
        QCOMPARE(rs->field(QStringLiteral("x")).toText(), QStringLiteral("1.5"));
    }

    void journalIsUsedAsFound_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<int>("synchronous");
        QTest::newRow("rollback journal: full") << "delete" << 2;
        QTest::newRow("write-ahead log: normal") << "wal" << 1;
    }

    void journalIsUsedAsFound()
    {
        QFETCH(QString, journal);
        QFETCH(int, synchronous);
        test::runScript(file, {QStringLiteral("PRAGMA journal_mode=") + journal});
        auto c = opened();
        c->execute(Sql(QStringLiteral("insert into t values (2, 'b')")));
        QCOMPARE(count(*c, QStringLiteral("pragma synchronous")), synchronous);
        QCOMPARE(c->query(Sql(QStringLiteral("pragma journal_mode")))->field(0).toText(), journal);
        c.reset();
        // The file keeps the mode it had.
        auto next = opened();
        QCOMPARE(next->query(Sql(QStringLiteral("pragma journal_mode")))->field(0).toText(), journal);
    }

    void aHandleHoldsNothingBetweenStatements_data() { test::addJournalModes(); }

    void aHandleHoldsNothingBetweenStatements()
    {
        QFETCH(QString, journal);
        test::runScript(file, {QStringLiteral("PRAGMA journal_mode=") + journal,
                               QStringLiteral("insert into t select id + 1, name from t"),
                               QStringLiteral("insert into t select id + 2, name from t")});
        const Sql sql(QStringLiteral("select id, name from t order by id"));
        idleHandle();
        // The same statement on reused handles, one kept open by its recordset.
        auto first = opened();
        QCOMPARE(first->query(sql)->RecordCount(), 4);
        first.reset();
        auto c = opened();
        auto rs = c->query(sql);
        QCOMPARE(rs->RecordCount(), 4);
        // No lock and no snapshot left: another program gets the file to
        // itself at once, and in WAL can fold the whole log back into the file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY2(q.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(q.lastError().text()));
            QVERIFY(q.exec(QStringLiteral("insert into t values (9, 'z')")));
            QVERIFY(q.exec(QStringLiteral("COMMIT")));
            if (journal == QLatin1String("wal")) {
                QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next());
                QCOMPARE(q.value(0).toInt(), 0); // not blocked by a reader
                QCOMPARE(QFileInfo(file + QStringLiteral("-wal")).size(), 0);
            }
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QCOMPARE(c->query(sql)->RecordCount(), 5);
    }

    void otherSettingsGetTheirOwnHandles()
    {
        const QString name = idleHandle();
        ConnectionSettings noWait = test::sqliteSettings(file);
        noWait.timeoutSeconds = 0;
        auto c = opened(noWait);
        QVERIFY(c->connectionName() != name);
    }

    void idleHandlesAreBounded()
    {
        std::vector<std::shared_ptr<Connection>> live;
        for (int i = 0; i < 6; ++i)
            live.push_back(opened());
        QStringList names;
        for (auto &c : live)
            names << c->connectionName();
        live.clear();
        int kept = 0;
        for (const QString &n : names)
            kept += QSqlDatabase::contains(n) ? 1 : 0;
        QCOMPARE(kept, 4);
        for (int i = 0; i < 6; ++i)
            live.push_back(opened());
        int reused = 0;
        for (auto &c : live)
            reused += names.contains(c->connectionName()) ? 1 : 0;
        QCOMPARE(reused, 4);
    }

    void eachThreadHasItsOwnHandles()
    {
        const QString mine = idleHandle();
        QString theirs;
        bool theirsOpenAtEnd = true;
        qint64 rows = -1;
        std::thread t([&] {
            {
                auto c = opened();
                rows = count(*c, QStringLiteral("select count(*) from t"));
                theirs = c->connectionName();
            }
            auto again = opened(); // that thread's own idle handle
            theirsOpenAtEnd = again->connectionName() == theirs;
        });
        t.join();
        QCOMPARE(rows, 1);
        QVERIFY(theirs != mine);
        QVERIFY(theirsOpenAtEnd);
        QVERIFY(!QSqlDatabase::contains(theirs)); // closed when its thread ended
        QCOMPARE(opened()->connectionName(), mine);
    }
};

QTEST_GUILESS_MAIN(TestPool)
#include "test_pool.moc"
