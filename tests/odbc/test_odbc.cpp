// The SQL Server road through ODBC, on a real stack: unixODBC with the SQLite
// ODBC driver as a data source, and the FreeTDS driver against local ports.
// unixODBC reads only the odbcinst.ini this test writes (ODBCSYSINI), with
// its trace switched on, so the attributes our code sets can be read back
// from what the driver manager really received.

#include "base/error.h"
#include "db/backend_odbc.h"
#include "db/mduconn.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QSqlField>
#include <QSqlRecord>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sqlext.h>
#include <thread>

using namespace gongsa;

namespace {

// Reads an ODBC connection string the way the ODBC grammar (and unixODBC)
// does: KEY=value or KEY={value} with "}}" standing for '}'. Independent of
// the code under test; a later equal key replaces the earlier value, as
// unixODBC and FreeTDS do, so an injected key would show.
QMap<QString, QString> parseConnectionString(const QString &s, bool *ok)
{
    QMap<QString, QString> out;
    *ok = true;
    qsizetype i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == u';' || s[i] == u' '))
            ++i;
        if (i >= s.size())
            break;
        const qsizetype eq = s.indexOf(u'=', i);
        if (eq < 0) {
            *ok = false;
            return out;
        }
        const QString key = s.mid(i, eq - i).toUpper();
        i = eq + 1;
        QString value;
        if (i < s.size() && s[i] == u'{') {
            ++i;
            bool closed = false;
            while (i < s.size()) {
                if (s[i] == u'}') {
                    if (i + 1 < s.size() && s[i + 1] == u'}') {
                        value += u'}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += s[i++];
            }
            if (!closed || (i < s.size() && s[i] != u';')) {
                *ok = false;
                return out;
            }
        } else {
            const qsizetype semi = s.indexOf(u';', i);
            value = s.mid(i, semi < 0 ? -1 : semi - i);
            i = semi < 0 ? s.size() : semi;
        }
        out.insert(key, value);
    }
    return out;
}

// A TCP port on 127.0.0.1 that nothing listens on: connecting is refused at once.
quint16 closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// A listener that plays the first steps of a SQL Server login: it answers
// the pre-login packet (no encryption) and reads the LOGIN7 packet, so the
// test sees exactly which user, password and database FreeTDS would send.
// Then it hangs up. One connection, every wait bounded.
class LoginCapture {
public:
    struct Login {
        bool received = false;
        QString user;
        QString password;
        QString database;
    };

    LoginCapture()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_fd, 1) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoginCapture()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    quint16 port() const { return m_port; }
    Login result()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_login;
    }

private:
    static bool readExactly(int fd, char *buf, size_t n)
    {
        size_t got = 0;
        while (got < n) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0)
                return false;
            const ssize_t r = ::recv(fd, buf + got, n - got, 0);
            if (r <= 0)
                return false;
            got += size_t(r);
        }
        return true;
    }
    // One TDS packet: returns its type, appends its payload; `last` tells the end of a message.
    static int readPacket(int fd, QByteArray &payload, bool &last)
    {
        char h[8];
        if (!readExactly(fd, h, 8))
            return -1;
        const int length = (quint8(h[2]) << 8) | quint8(h[3]);
        if (length < 8)
            return -1;
        QByteArray body(length - 8, Qt::Uninitialized);
        if (!readExactly(fd, body.data(), size_t(body.size())))
            return -1;
        payload += body;
        last = (quint8(h[1]) & 1) != 0;
        return quint8(h[0]);
    }
    static QString utf16At(const QByteArray &d, int fieldOffset, bool obfuscated)
    {
        const int ib = quint8(d[fieldOffset]) | (quint8(d[fieldOffset + 1]) << 8);
        const int cch = quint8(d[fieldOffset + 2]) | (quint8(d[fieldOffset + 3]) << 8);
        QByteArray raw = d.mid(ib, cch * 2);
        if (obfuscated) {
            // LOGIN7 passwords: each byte's nibbles swapped, then XOR 0xA5.
            for (char &c : raw) {
                const quint8 x = quint8(c) ^ 0xA5;
                c = char(quint8((x >> 4) | (x << 4)));
            }
        }
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
    }
    void serve()
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0)
            return;
        const int c = ::accept(m_fd, nullptr, nullptr);
        if (c < 0)
            return;
        QByteArray pre;
        bool last = false;
        if (readPacket(c, pre, last) == 0x12) {
            // VERSION and ENCRYPTION (2 = not supported), then the terminator.
            const unsigned char reply[] = {0x04, 0x01, 0x00, 26, 0x00, 0x00, 0x01, 0x00,
                                           0x00, 0x00, 11, 0x00, 6, 0x01, 0x00, 17, 0x00, 1, 0xFF,
                                           0x0F, 0x00, 0x07, 0xD0, 0x00, 0x00, 0x02};
            ::send(c, reply, sizeof reply, MSG_NOSIGNAL);
            QByteArray login;
            int type = 0;
            do {
                type = readPacket(c, login, last);
            } while (type == 0x10 && !last);
            if (type == 0x10 && login.size() >= 72) {
                m_login.user = utf16At(login, 40, false);
                m_login.password = utf16At(login, 44, true);
                m_login.database = utf16At(login, 68, false);
                m_login.received = true;
            }
        }
        ::close(c);
    }

    int m_fd = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    Login m_login;
};

} // namespace

class TestOdbc : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString tracePath;

    ConnectionSettings sqliteOdbc(const QString &password = QStringLiteral("pw;x={y}")) const
    {
        ConnectionSettings s;
        s.backend = BackendKind::Odbc;
        s.odbcDriver = QStringLiteral("SQLite3");
        s.server = QStringLiteral("local");
        // The SQLite ODBC driver knows no braces: it opens the file named
        // exactly as DATABASE's value stands, braces included.
        s.database = QStringLiteral("auction.db");
        s.login = QStringLiteral("tolvixo");
        s.password = [password] { return password; };
        s.odbcExtra = QStringLiteral("NoCreat=Yes;");
        return s;
    }

    ConnectionSettings freeTds(const QString &server, const QString &password) const
    {
        ConnectionSettings s;
        s.backend = BackendKind::Odbc;
        s.odbcDriver = QStringLiteral("FreeTDS");
        s.server = server;
        s.password = [password] { return password; };
        return s;
    }

    QString traceSince(qint64 offset) const
    {
        QFile f(tracePath);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        f.seek(offset);
        return QString::fromUtf8(f.readAll());
    }
    qint64 traceSize() const { return QFileInfo(tracePath).size(); }

    // One call the driver manager traced: its function, whether this is the
    // entry or the exit record, and the record's "Name = value" lines.
    struct TraceCall {
        QString function;
        bool entry = false;
        QString text;
        QString field(const QString &name) const
        {
            const QRegularExpression re(QStringLiteral("\\b") + QRegularExpression::escape(name) + QStringLiteral(" = (\\S+)"));
            return re.match(text).captured(1);
        }
    };
    static QList<TraceCall> traceCalls(const QString &trace)
    {
        QList<TraceCall> out;
        static const QRegularExpression head(QStringLiteral("^\\[ODBC\\]\\[\\d+\\]\\[[^\\]]*\\]\\[(\\w+)\\.c\\]"));
        for (const QString &b : trace.split(QStringLiteral("\n[ODBC]"))) {
            const QString block = b.startsWith(QStringLiteral("[ODBC]")) ? b : QStringLiteral("[ODBC]") + b;
            const QRegularExpressionMatch m = head.match(block);
            if (!m.hasMatch())
                continue;
            out.append({m.captured(1), block.contains(QStringLiteral("Entry:")), block});
        }
        return out;
    }
    // The latest SQLAllocHandle before `before` whose exit gave `handle`: its
    // index and the handle it was allocated from.
    static std::pair<qsizetype, QString> allocationOf(const QList<TraceCall> &calls, const QString &handle, qsizetype before)
    {
        for (qsizetype i = before - 1; i > 0; --i) {
            const TraceCall &c = calls[i];
            if (c.function == u"SQLAllocHandle" && !c.entry && c.field(QStringLiteral("Output Handle")) == handle) {
                for (qsizetype j = i - 1; j >= 0; --j) {
                    if (calls[j].function == u"SQLAllocHandle" && calls[j].entry)
                        return {j, calls[j].field(QStringLiteral("Input Handle"))};
                }
            }
        }
        return {-1, QString()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QByteArray(SQLITE_ODBC_LIB).size() > 0, "libsqlite3odbc.so not found: install the Debian package libsqliteodbc");
        QVERIFY2(QByteArray(FREETDS_ODBC_LIB).size() > 0, "libtdsodbc.so not found: install the Debian package tdsodbc");
        QVERIFY(dir.isValid());
        tracePath = dir.filePath(QStringLiteral("trace.log"));
        QFile ini(dir.filePath(QStringLiteral("odbcinst.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[ODBC]\nTrace=Yes\nTraceFile=" + tracePath.toUtf8() + "\n\n");
        ini.write("[SQLite3]\nDriver=" SQLITE_ODBC_LIB "\n\n");
        ini.write("[FreeTDS]\nDriver=" FREETDS_ODBC_LIB "\n\n");
        // FreeTDS under a name of the site's choosing.
        ini.write("[MSSQL]\nDriver=" FREETDS_ODBC_LIB "\n\n");
        ini.close();
        QFile empty(dir.filePath(QStringLiteral("odbc.ini")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // Before the first ODBC call: nothing may come from /etc or $HOME.
        qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));
        qputenv("ODBCINI", QFile::encodeName(empty.fileName()));
        qunsetenv("ODBCINSTINI");
        qunsetenv("TDSVER");
        qunsetenv("TDSDUMP");
        qputenv("FREETDSCONF", QFile::encodeName(dir.filePath(QStringLiteral("none.conf"))));
        QVERIFY(QDir::setCurrent(dir.path()));
        test::runScript(dir.filePath(QStringLiteral("{auction.db}")),
                        {QStringLiteral("create table goods (id integer primary key, name varchar(20), qty integer, "
                                        "weight real, price numeric(12,2), sold datetime, note text)"),
                         QStringLiteral("insert into goods values (1, '배추', 10, 2.5, 1234.5, '2024-01-02 03:04:05', '')"),
                         QStringLiteral("insert into goods values (2, '무', NULL, NULL, NULL, NULL, NULL)"),
                         QStringLiteral("create table notes (id integer, body varchar(80))")});
    }

    void init()
    {
        mduConn::resetForTesting();
        mduConn::configure(sqliteOdbc());
    }

    void cleanupTestCase() { mduConn::resetForTesting(); }

    void fetchesAllRowsWithKoreanText()
    {
        auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select id, name from goods order by id")), 1);
        QCOMPARE(rs->RecordCount(), 2);
        QCOMPARE(rs->field(QStringLiteral("NAME")).toText(), QStringLiteral("배추"));
        rs->MoveNext();
        QCOMPARE(rs->field(1).toText(), QStringLiteral("무"));
        rs->MoveNext();
        QVERIFY(rs->eof());
        QVERIFY(mduConn::SlotConn(1)->isOpen());
    }

    void boundValuesStayValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes") << QStringLiteral("O'Brien \"x\" 's");
        QTest::newRow("korean and quote") << QStringLiteral("김씨네 '청과' 상회");
        QTest::newRow("statement") << QStringLiteral("x'); drop table goods; --");
        QTest::newRow("placeholder") << QStringLiteral("? and ?");
    }
    void boundValuesStayValues()
    {
        QFETCH(QString, text);
        mduConn::ExecuteSql(Sql(QStringLiteral("delete from notes")));
        mduConn::ExecuteSql(Sql(QStringLiteral("insert into notes (id, body) values (?, ?)"), {7, text}));
        auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select id, body from notes where body = ?"), {text}), 1);
        QCOMPARE(rs->RecordCount(), 1);
        QCOMPARE(rs->field(QStringLiteral("body")).toText(), text);
        QCOMPARE(rs->field(QStringLiteral("id")).toInt(), qint64(7));
        auto goods = mduConn::OpenRecordset(Sql(QStringLiteral("select count(*) from goods")), 1);
        QCOMPARE(goods->field(0).toInt(), qint64(2));
    }

    void nullIsNotEmptyText()
    {
        auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select note from goods order by id")), 1);
        QVERIFY(rs->field(0).isText());
        QCOMPARE(rs->field(0).textValue(), QString());
        rs->MoveNext();
        QVERIFY(rs->field(0).isNull());
    }

    void valuesKeepTheirKind()
    {
        auto rs = mduConn::OpenRecordset(
            Sql(QStringLiteral("select id, qty, weight, price, sold, name from goods where id = ?"), {1}), 1);
        QCOMPARE(rs->field(QStringLiteral("qty")).kind(), Value::Kind::Integer);
        QCOMPARE(rs->field(QStringLiteral("qty")).intValue(), qint64(10));
        QCOMPARE(rs->field(QStringLiteral("weight")).kind(), Value::Kind::Double);
        QCOMPARE(rs->field(QStringLiteral("weight")).doubleValue(), 2.5);
        // SQLite stores numeric as a real and its ODBC driver reports SQL_DOUBLE.
        QCOMPARE(rs->field(QStringLiteral("price")).kind(), Value::Kind::Double);
        QCOMPARE(rs->field(QStringLiteral("price")).toText(), QStringLiteral("1234.5"));
        QCOMPARE(rs->field(QStringLiteral("sold")).kind(), Value::Kind::DateTime);
        QCOMPARE(rs->field(QStringLiteral("sold")).toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
        QCOMPARE(rs->field(QStringLiteral("name")).kind(), Value::Kind::Text);
    }

    // What SQL Server's driver reports: decimal and numeric as SQL_DECIMAL and
    // SQL_NUMERIC, money as SQL_DECIMAL(19,4); under Qt's high precision they
    // arrive as the driver's digits in text.
    void convertsByOdbcColumnType_data()
    {
        QTest::addColumn<int>("sqlType");
        QTest::addColumn<QVariant>("fetched");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const int dec = int(Value::Kind::Decimal);
        QTest::newRow("money") << int(SQL_DECIMAL) << QVariant(QStringLiteral("12345.6789")) << dec << QStringLiteral("12345.6789");
        QTest::newRow("money 0.1") << int(SQL_DECIMAL) << QVariant(QStringLiteral("0.1000")) << dec << QStringLiteral("0.1");
        QTest::newRow("numeric negative") << int(SQL_NUMERIC) << QVariant(QStringLiteral("-0.30")) << dec << QStringLiteral("-0.3");
        QTest::newRow("decimal 18 digits") << int(SQL_DECIMAL) << QVariant(QStringLiteral("1234567890123456.78")) << dec
                                           << QStringLiteral("1234567890123456.78");
        QTest::newRow("decimal too long") << int(SQL_DECIMAL) << QVariant(QStringLiteral("12345678901234567890123"))
                                          << int(Value::Kind::Double) << QStringLiteral("1.2345678901234568e+22");
        QTest::newRow("float") << int(SQL_FLOAT) << QVariant(QStringLiteral("0.1")) << int(Value::Kind::Double) << QStringLiteral("0.1");
        QTest::newRow("real") << int(SQL_REAL) << QVariant(QStringLiteral("2.5")) << int(Value::Kind::Double) << QStringLiteral("2.5");
        QTest::newRow("int") << int(SQL_INTEGER) << QVariant(42) << int(Value::Kind::Integer) << QStringLiteral("42");
        QTest::newRow("bigint") << int(SQL_BIGINT) << QVariant(qlonglong(9007199254740993LL)) << int(Value::Kind::Integer)
                                << QStringLiteral("9007199254740993");
        QTest::newRow("bit") << int(SQL_BIT) << QVariant(1) << int(Value::Kind::Integer) << QStringLiteral("1");
        QTest::newRow("datetime") << int(SQL_TYPE_TIMESTAMP) << QVariant(QDateTime(QDate(2010, 1, 21), QTime(10, 11, 12)))
                                  << int(Value::Kind::DateTime) << QStringLiteral("2010-01-21 10:11:12");
        QTest::newRow("nvarchar") << int(SQL_WVARCHAR) << QVariant(QStringLiteral("청과")) << int(Value::Kind::Text)
                                  << QStringLiteral("청과");
        QTest::newRow("varchar digits stay text") << int(SQL_VARCHAR) << QVariant(QStringLiteral("0012"))
                                                  << int(Value::Kind::Text) << QStringLiteral("0012");
        QTest::newRow("null decimal") << int(SQL_DECIMAL) << QVariant(QMetaType(QMetaType::QString)) << int(Value::Kind::Null)
                                      << QString();
    }
    void convertsByOdbcColumnType()
    {
        QFETCH(int, sqlType);
        QFETCH(QVariant, fetched);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QSqlField field(QStringLiteral("c"), fetched.metaType());
        field.setSqlType(sqlType);
        QSqlRecord record;
        record.append(field);
        const Value v = Backend::create(BackendKind::Odbc)->convert(fetched, record, 0);
        QCOMPARE(int(v.kind()), kind);
        QCOMPARE(v.toText(), text);
    }

    void decimalsSumWithoutDrift()
    {
        QSqlField field(QStringLiteral("amt"), QMetaType(QMetaType::Double));
        field.setSqlType(SQL_DECIMAL);
        QSqlRecord record;
        record.append(field);
        auto backend = Backend::create(BackendKind::Odbc);
        Currency sum;
        for (int i = 0; i < 1000; ++i)
            sum += Currency::fromDecimal(backend->convert(QVariant(QStringLiteral("0.1000")), record, 0).toDecimal());
        QCOMPARE(sum.raw(), qint64(100 * 10000));
    }

    void sqliteDriverReportsColumnTypes()
    {
        // The types the driver reports through Qt are what convert() keys on.
        mduConn::OpenRecordset(Sql(QStringLiteral("select 1")), 1);
        QSqlDatabase db = QSqlDatabase::database(mduConn::SlotConn(1)->connectionName());
        QSqlQuery q(db);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        QVERIFY(q.exec(QStringLiteral("select qty, weight, sold, name from goods")));
        const QSqlRecord r = q.record();
        QCOMPARE(r.field(0).typeID(), int(SQL_INTEGER));
        QCOMPARE(r.field(1).typeID(), int(SQL_DOUBLE));
        QCOMPARE(r.field(2).typeID(), int(SQL_TYPE_TIMESTAMP));
        QCOMPARE(r.field(3).typeID(), int(SQL_VARCHAR));
    }

    void timeoutsAndOdbc3ReachTheDriverManager_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::newRow("1000 s") << 1000;
        QTest::newRow("follows the setting") << 7;
    }
    void timeoutsAndOdbc3ReachTheDriverManager()
    {
        QFETCH(int, seconds);
        ConnectionSettings s = sqliteOdbc();
        s.timeoutSeconds = seconds;
        mduConn::configure(s);
        const qint64 before = traceSize();
        auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select id from goods where id = ?"), {1}), 1);
        QCOMPARE(rs->RecordCount(), 1);
        const QList<TraceCall> calls = traceCalls(traceSince(before));
        const QString hex = QStringLiteral("0x") + QString::number(seconds, 16);
        const auto dump = [&] {
            QStringList l;
            for (const TraceCall &c : calls)
                l << c.function + (c.entry ? QStringLiteral(" entry ") : QStringLiteral(" exit ")) + c.text.simplified();
            return l.join(u'\n');
        };

        // The statement that got the query time-out, then ran.
        qsizetype iStmtAttr = -1;
        QString stmt;
        for (qsizetype i = 0; i < calls.size(); ++i) {
            const TraceCall &c = calls[i];
            if (c.entry && c.function.startsWith(QStringLiteral("SQLSetStmtAttr"))
                && c.field(QStringLiteral("Attribute")) == u"SQL_ATTR_QUERY_TIMEOUT" && c.field(QStringLiteral("Value")) == hex) {
                iStmtAttr = i;
                stmt = c.field(QStringLiteral("Statement"));
            }
        }
        QVERIFY2(iStmtAttr >= 0, qPrintable(dump()));
        QVERIFY2(std::any_of(calls.begin() + iStmtAttr, calls.end(), [&](const TraceCall &c) {
                     return c.entry && c.function == u"SQLExecute" && c.field(QStringLiteral("Statement")) == stmt;
                 }),
                 qPrintable(dump()));

        // Its connection got the login time-out before it connected...
        const auto [iStmtAlloc, conn] = allocationOf(calls, stmt, iStmtAttr);
        QVERIFY2(iStmtAlloc >= 0, qPrintable(dump()));
        const auto [iConnAlloc, env] = allocationOf(calls, conn, iStmtAlloc);
        QVERIFY2(iConnAlloc >= 0, qPrintable(dump()));
        qsizetype iConnect = -1;
        for (qsizetype i = iConnAlloc; i < iStmtAlloc && iConnect < 0; ++i) {
            if (calls[i].entry && calls[i].function.startsWith(QStringLiteral("SQLDriverConnect"))
                && calls[i].field(QStringLiteral("Connection")) == conn)
                iConnect = i;
        }
        QVERIFY2(iConnect >= 0, qPrintable(dump()));
        QVERIFY2(std::any_of(calls.begin() + iConnAlloc, calls.begin() + iConnect, [&](const TraceCall &c) {
                     return c.entry && c.function.startsWith(QStringLiteral("SQLSetConnectAttr"))
                         && c.field(QStringLiteral("Connection")) == conn
                         && c.field(QStringLiteral("Attribute")) == u"SQL_ATTR_LOGIN_TIMEOUT" && c.field(QStringLiteral("Value")) == hex;
                 }),
                 qPrintable(dump()));
        // The environment's life starts after any earlier one at that address was freed.
        qsizetype iEnvStart = 0;
        for (qsizetype i = 0; i < iConnAlloc; ++i) {
            if (calls[i].entry && calls[i].function == u"SQLFreeHandle" && calls[i].field(QStringLiteral("Handle Type")) == u"1"
                && calls[i].field(QStringLiteral("Input Handle")) == env)
                iEnvStart = i;
        }
        // ...and its environment asked for ODBC 3 behaviour.
        QVERIFY2(std::any_of(calls.begin() + iEnvStart, calls.begin() + iConnAlloc, [&](const TraceCall &c) {
                     return c.entry && c.function == u"SQLSetEnvAttr" && c.field(QStringLiteral("Environment")) == env
                         && c.field(QStringLiteral("Attribute")) == u"SQL_ATTR_ODBC_VERSION"
                         && c.field(QStringLiteral("Value")) == u"0x3";
                 }),
                 qPrintable(dump()));
    }

    void statementErrorCarriesDriverText()
    {
        try {
            mduConn::OpenRecordset(Sql(QStringLiteral("select * from nosuch")), 1);
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.kind(), Error::Kind::Database);
            QVERIFY2(e.description().contains(QStringLiteral("no such table: nosuch")), qPrintable(e.description()));
        }
    }

    void openErrorCarriesDriverTextNotPassword()
    {
        // No ';' here: the SQLite driver would split the password there and miss NoCreat.
        ConnectionSettings s = sqliteOdbc(QStringLiteral("s3cr3t{pw"));
        s.database = QStringLiteral("missing.db");
        mduConn::configure(s);
        try {
            mduConn::OpenRecordset(Sql(QStringLiteral("select 1")), 1);
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.kind(), Error::Kind::Database);
            QVERIFY2(e.description().contains(QStringLiteral("SQLite")), qPrintable(e.description()));
            QVERIFY(!e.description().contains(QStringLiteral("s3cr3t")));
            QVERIFY(!e.description().contains(QStringLiteral("PWD"), Qt::CaseInsensitive));
        }
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("{missing.db}"))));
    }

    // The driver manager takes the last DRIVER it reads: a password that
    // smuggles one in would load FreeTDS instead of the SQLite driver.
    void passwordCannotSwitchTheDriver()
    {
        mduConn::configure(sqliteOdbc(QStringLiteral("x;DRIVER={FreeTDS};SERVER=127.0.0.1")));
        auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select count(*) from goods")), 1);
        QCOMPARE(rs->field(0).toInt(), qint64(2));

        // The same password pasted in unescaped does reach FreeTDS, so the
        // check above can fail.
        const QString name = QStringLiteral("unescaped");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
            db.setDatabaseName(QStringLiteral("DRIVER={SQLite3};DATABASE=auction.db;PWD=x;DRIVER={FreeTDS};SERVER=127.0.0.1,%1;")
                                   .arg(closedPort()));
            QVERIFY(!db.open());
            QVERIFY2(db.lastError().databaseText().contains(QStringLiteral("FreeTDS")), qPrintable(db.lastError().text()));
        }
        QSqlDatabase::removeDatabase(name);
    }

    void connectionString_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected"); // the string, or "error:<setting named>"

        const QString ss = QStringLiteral("SQL Server");
        QTest::newRow("plain") << ss << QStringLiteral("10.0.0.5") << QStringLiteral("tolvix") << QStringLiteral("tolvixo")
                               << QStringLiteral("abcde")
                               << QStringLiteral("DRIVER={SQL Server};SERVER={10.0.0.5};DATABASE={tolvix};UID={tolvixo};PWD={abcde};");
        QTest::newRow("semicolon equals brace") << ss << QStringLiteral("srv,1433") << QStringLiteral("tolvix")
                                                << QStringLiteral("tolvixo") << QStringLiteral("a;b=c{d")
                                                << QStringLiteral("DRIVER={SQL Server};SERVER={srv,1433};DATABASE={tolvix};UID={tolvixo};PWD={a;b=c{d};");
        QTest::newRow("adds no key") << ss << QStringLiteral("srv") << QStringLiteral("tolvix") << QStringLiteral("tolvixo")
                                     << QStringLiteral("x;DATABASE=other")
                                     << QStringLiteral("DRIVER={SQL Server};SERVER={srv};DATABASE={tolvix};UID={tolvixo};PWD={x;DATABASE=other};");
        QTest::newRow("closing brace doubled") << ss << QStringLiteral("srv") << QStringLiteral("tolvix")
                                               << QStringLiteral("tolvixo") << QStringLiteral("a}b")
                                               << QStringLiteral("DRIVER={SQL Server};SERVER={srv};DATABASE={tolvix};UID={tolvixo};PWD={a}}b};");
        QTest::newRow("brace then key") << ss << QStringLiteral("srv") << QStringLiteral("tolvix") << QStringLiteral("tolvixo")
                                        << QStringLiteral("x};DATABASE={other")
                                        << QStringLiteral("DRIVER={SQL Server};SERVER={srv};DATABASE={tolvix};UID={tolvixo};PWD={x}};DATABASE={other};");
        QTest::newRow("trailing brace") << ss << QStringLiteral("srv") << QStringLiteral("tolvix") << QStringLiteral("tolvixo")
                                        << QStringLiteral("ab}")
                                        << QStringLiteral("DRIVER={SQL Server};SERVER={srv};DATABASE={tolvix};UID={tolvixo};PWD={ab}}};");
        QTest::newRow("korean and blanks") << ss << QStringLiteral("srv") << QStringLiteral("경매") << QStringLiteral(" 사용자 ")
                                           << QStringLiteral(" 비밀 ")
                                           << QStringLiteral("DRIVER={SQL Server};SERVER={srv};DATABASE={경매};UID={ 사용자 };PWD={ 비밀 };");
        QTest::newRow("empty password") << ss << QStringLiteral("srv") << QStringLiteral("tolvix") << QStringLiteral("tolvixo")
                                        << QString()
                                        << QStringLiteral("DRIVER={SQL Server};SERVER={srv};DATABASE={tolvix};UID={tolvixo};PWD={};");
        QTest::newRow("freetds adds utf-8") << QStringLiteral("FreeTDS") << QStringLiteral("srv") << QStringLiteral("tolvix")
                                            << QStringLiteral("tolvixo") << QStringLiteral("a;b=c{d")
                                            << QStringLiteral("DRIVER={FreeTDS};SERVER={srv};DATABASE={tolvix};UID={tolvixo};PWD={a;b=c{d};ClientCharset={UTF-8};");
        QTest::newRow("freetds by library path") << QStringLiteral(FREETDS_ODBC_LIB) << QStringLiteral("srv")
                                                 << QStringLiteral("tolvix") << QStringLiteral("tolvixo") << QStringLiteral("p")
                                                 << QStringLiteral("DRIVER={" FREETDS_ODBC_LIB "};SERVER={srv};DATABASE={tolvix};UID={tolvixo};PWD={p};ClientCharset={UTF-8};");
        QTest::newRow("freetds registered as MSSQL") << QStringLiteral("MSSQL") << QStringLiteral("srv") << QStringLiteral("tolvix")
                                                     << QStringLiteral("tolvixo") << QStringLiteral("p")
                                                     << QStringLiteral("DRIVER={MSSQL};SERVER={srv};DATABASE={tolvix};UID={tolvixo};PWD={p};ClientCharset={UTF-8};");
        QTest::newRow("freetds refuses brace in password") << QStringLiteral("FreeTDS") << QStringLiteral("srv")
                                                           << QStringLiteral("tolvix") << QStringLiteral("tolvixo")
                                                           << QStringLiteral("Zq}7") << QStringLiteral("error:비밀번호");
        QTest::newRow("freetds refuses brace in login") << QStringLiteral("FreeTDS") << QStringLiteral("srv")
                                                        << QStringLiteral("tolvix") << QStringLiteral("to}v")
                                                        << QStringLiteral("p") << QStringLiteral("error:database/login");
        QTest::newRow("freetds refuses brace in name") << QStringLiteral("MSSQL") << QStringLiteral("srv")
                                                       << QStringLiteral("tol}vix") << QStringLiteral("tolvixo")
                                                       << QStringLiteral("p") << QStringLiteral("error:database/name");
        QTest::newRow(".dsn in password") << ss << QStringLiteral("srv") << QStringLiteral("tolvix") << QStringLiteral("tolvixo")
                                          << QStringLiteral("Zq.DSN7") << QStringLiteral("error:비밀번호");
        QTest::newRow(".dsn in server") << ss << QStringLiteral("db.dsn.example") << QStringLiteral("tolvix")
                                        << QStringLiteral("tolvixo") << QStringLiteral("p") << QStringLiteral("error:database/server");
    }
    void connectionString()
    {
        QFETCH(QString, driver);
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        ConnectionSettings s;
        s.backend = BackendKind::Odbc;
        s.odbcDriver = driver;
        s.server = server;
        s.database = database;
        s.login = login;
        if (expected.startsWith(QStringLiteral("error:"))) {
            try {
                odbcConnectionString(s, password);
                QFAIL("accepted");
            } catch (const Error &e) {
                QCOMPARE(e.kind(), Error::Kind::Settings);
                QVERIFY2(e.description().contains(expected.mid(6)), qPrintable(e.description()));
                QVERIFY2(!e.description().contains(password), qPrintable(e.description()));
            }
            return;
        }
        const QString c = odbcConnectionString(s, password);
        QCOMPARE(c, expected);
        // Read back by the ODBC grammar: the same five values and no other key.
        bool ok = false;
        const QMap<QString, QString> pairs = parseConnectionString(c, &ok);
        QVERIFY(ok);
        QCOMPARE(pairs.value(QStringLiteral("DRIVER")), driver);
        QCOMPARE(pairs.value(QStringLiteral("SERVER")), server);
        QCOMPARE(pairs.value(QStringLiteral("DATABASE")), database);
        QCOMPARE(pairs.value(QStringLiteral("UID")), login);
        QCOMPARE(pairs.value(QStringLiteral("PWD")), password);
        QStringList keys = pairs.keys();
        keys.removeAll(QStringLiteral("CLIENTCHARSET"));
        QCOMPARE(keys.size(), 5);
    }

    void freeTdsBraceRefusedBeforeAnyNetwork()
    {
        mduConn::configure(freeTds(QStringLiteral("127.0.0.1,%1").arg(closedPort()), QStringLiteral("Zq}7")));
        try {
            mduConn::OpenRecordset(Sql(QStringLiteral("select 1")), 1);
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.kind(), Error::Kind::Settings);
            QVERIFY(e.description().contains(QStringLiteral("FreeTDS")));
            QVERIFY(!e.description().contains(QStringLiteral("Zq}7")));
        }
    }

    void freeTdsUnreachableServer()
    {
        const quint16 port = closedPort();
        QVERIFY(port != 0);
        const QString password = QStringLiteral("geheim;pw=1");
        mduConn::configure(freeTds(QStringLiteral("127.0.0.1,%1").arg(port), password));
        try {
            mduConn::OpenRecordset(Sql(QStringLiteral("select 1")), 1);
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.kind(), Error::Kind::Database);
            QVERIFY2(e.description().contains(QStringLiteral("[FreeTDS]")), qPrintable(e.description()));
            QVERIFY2(e.description().contains(QStringLiteral("Unable to connect")), qPrintable(e.description()));
            QVERIFY(!e.description().contains(QStringLiteral("geheim")));
            QVERIFY(!e.description().contains(QStringLiteral("PWD"), Qt::CaseInsensitive));
        }
        // The failed connection stays in the slot, unopened.
        QVERIFY(mduConn::SlotConn(1));
        QVERIFY(!mduConn::SlotConn(1)->isOpen());
    }

    // FreeTDS receives exactly the configured login, password and database,
    // whatever characters they hold: nothing is cut off and no key is added.
    void freeTdsSendsTheValuesAsConfigured_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QStringLiteral("tolvix") << QStringLiteral("tolvixo") << QStringLiteral("abcde");
        QTest::newRow("adds no key") << QStringLiteral("tolvix") << QStringLiteral("tolvixo") << QStringLiteral("x;DATABASE=other");
        QTest::newRow("separators") << QStringLiteral("tol;vix") << QStringLiteral("us=er") << QStringLiteral("{a;b=c;");
        QTest::newRow("korean") << QStringLiteral("경매") << QStringLiteral("사용자") << QStringLiteral("비밀;번호");
    }
    void freeTdsSendsTheValuesAsConfigured()
    {
        QFETCH(QString, database);
        QFETCH(QString, login);
        QFETCH(QString, password);
        LoginCapture server;
        QVERIFY(server.port() != 0);
        ConnectionSettings s = freeTds(QStringLiteral("127.0.0.1,%1").arg(server.port()), password);
        s.database = database;
        s.login = login;
        mduConn::configure(s);
        try {
            mduConn::OpenRecordset(Sql(QStringLiteral("select 1")), 1);
            QFAIL("the capture never completes a login");
        } catch (const Error &e) {
            QCOMPARE(e.kind(), Error::Kind::Database);
            QVERIFY(!e.description().contains(password));
        }
        const LoginCapture::Login got = server.result();
        QVERIFY(got.received);
        QCOMPARE(got.user, login);
        QCOMPARE(got.password, password);
        QCOMPARE(got.database, database);
    }

    void scrubsPasswordFromText()
    {
        QCOMPARE(scrubSecret(QStringLiteral("login failed for pw a}b and PWD={a}}b}"), QStringLiteral("a}b")),
                 QStringLiteral("login failed for pw **** and PWD={****}"));
        QCOMPARE(scrubSecret(QStringLiteral("no secret"), QString()), QStringLiteral("no secret"));
    }
};

QTEST_GUILESS_MAIN(TestOdbc)
#include "test_odbc.moc"
