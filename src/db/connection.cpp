#include "db/connection.h"
#include "base/error.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace gongsa {

namespace {
QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("gongsa-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

QString Backend::errorText(const QSqlError &e)
{
    // The driver's own words; Qt's wrapper text only when the driver said nothing.
    QString d = e.databaseText().trimmed();
    const QString driver = e.driverText().trimmed();
    if (d.isEmpty())
        d = driver;
    if (d.isEmpty())
        d = QStringLiteral("알 수 없는 데이터베이스 오류");
    return d;
}

void Backend::fetch(QSqlQuery &q, RowStore &store, TextPool &pool)
{
    const QSqlRecord rec = q.record();
    while (q.next())
        appendRow(q, rec, store, pool);
    if (q.lastError().isValid())
        throw Error(Backend::errorText(q.lastError()), Error::Kind::Database);
}

void Backend::appendRow(const QSqlQuery &q, const QSqlRecord &record, RowStore &store, TextPool &pool)
{
    const int n = int(store.names.size());
    for (int i = 0; i < n; ++i) {
        Value v = convert(q.value(i), record, i);
        if (v.isText())
            v = pool.text(v.textValue());
        store.cells.append(std::move(v));
    }
    ++store.rows;
}

Value Backend::convert(const QVariant &v, const QSqlRecord &record, int column)
{
    (void)record;
    (void)column;
    return Value::fromVariant(v);
}

QString Backend::acquire(const ConnectionSettings &settings)
{
    const QString name = nextConnectionName();
    try {
        QSqlDatabase db = QSqlDatabase::addDatabase(driverName(), name);
        if (!db.isValid())
            throw Error(QStringLiteral("데이터베이스 드라이버 %1 을(를) 불러올 수 없습니다.").arg(driverName()),
                        Error::Kind::Database);
        open(db, settings);
    } catch (...) {
        closeAndRemove(name);
        throw;
    }
    return name;
}

QSqlQuery &Backend::prepare(const QSqlDatabase &db, const QString &text, QSqlQuery &fresh, bool *ok)
{
    fresh = QSqlQuery(db);
    fresh.setForwardOnly(true);
    fresh.setNumericalPrecisionPolicy(QSql::HighPrecision);
    *ok = fresh.prepare(text);
    return fresh;
}

void Backend::release(const QString &name, bool clean) noexcept
{
    (void)clean;
    closeAndRemove(name);
}

void Backend::closeAndRemove(const QString &name) noexcept
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid() && db.isOpen())
            db.close();
    }
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
}

Connection::Connection(ConnectionSettings settings)
    : m_settings(std::move(settings)), m_backend(Backend::create(m_settings.backend))
{
}

Connection::~Connection()
{
    if (m_open)
        m_backend->release(m_name, m_clean);
}

void Connection::open()
{
    m_name = m_backend->acquire(m_settings);
    m_open = true;
}

void Connection::close()
{
    if (!m_open)
        throw Error(QStringLiteral("개체가 닫혀 있으면 작업이 허용되지 않습니다."), Error::Kind::Closed);
    m_open = false;
    m_backend->release(m_name, m_clean);
    m_name.clear();
}

bool Connection::isOpen() const
{
    return m_open;
}

QSqlQuery &Connection::run(const Sql &sql, QSqlQuery &local)
{
    if (!m_open)
        throw Error(QStringLiteral("개체가 닫혀 있으면 작업이 허용되지 않습니다."), Error::Kind::Closed);
    const QString text = m_backend->translate(sql.text);
    bool prepared = false;
    QSqlQuery &q = m_backend->prepare(QSqlDatabase::database(m_name, false), text, local, &prepared);
    if (!prepared) {
        m_clean = false;
        throw Error(Backend::errorText(q.lastError()), Error::Kind::Database);
    }
    m_backend->prepared(q, m_settings);
    for (int i = 0; i < sql.params.size(); ++i)
        q.bindValue(i, sql.params.at(i));
    if (!q.exec()) {
        m_clean = false;
        throw Error(Backend::errorText(q.lastError()), Error::Kind::Database);
    }
    return q;
}

std::shared_ptr<Recordset> Connection::query(const Sql &sql)
{
    QSqlQuery local;
    QSqlQuery &q = run(sql, local);
    if (!q.isSelect()) {
        q.finish();
        return std::make_shared<Recordset>(shared_from_this());
    }
    auto store = std::make_shared<RowStore>();
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    for (int i = 0; i < n; ++i)
        store->names << rec.fieldName(i);
    TextPool pool;
    try {
        m_backend->fetch(q, *store, pool);
    } catch (...) {
        m_clean = false; // stopped half-way: the statement may still hold the file
        q.finish();
        throw;
    }
    q.finish(); // a statement the backend keeps holds nothing between uses
    return std::make_shared<Recordset>(shared_from_this(), std::move(store));
}

void Connection::execute(const Sql &sql)
{
    QSqlQuery local;
    run(sql, local).finish();
}

} // namespace gongsa
