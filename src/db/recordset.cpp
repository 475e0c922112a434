#include "db/recordset.h"
#include "base/error.h"

namespace gongsa {

namespace {
Error noCurrentRow()
{
    // ADO's own words on a Korean Windows (error 3021).
    return Error(QStringLiteral("BOF나 EOF 중 하나가 True이거나 현재 레코드가 삭제되었습니다. "
                                "요청한 작업에는 현재 레코드가 필요합니다."),
                 Error::Kind::NoCurrentRow);
}
} // namespace

RowArray::RowArray(std::shared_ptr<const RowStore> store, int firstRow)
    : m_store(std::move(store)), m_first(firstRow)
{
}

const Value &RowArray::at(int column, int row) const
{
    Q_ASSERT(m_store && column >= 0 && column < columnCount() && row >= 0 && row < rowCount());
    return m_store->cells[qsizetype(m_first + row) * m_store->names.size() + column];
}

const QStringList &RowArray::columnNames() const
{
    static const QStringList none;
    return m_store ? m_store->names : none;
}

Recordset::Recordset(std::shared_ptr<Connection> connection, std::shared_ptr<RowStore> rows)
    : m_connection(std::move(connection)), m_rows(std::move(rows))
{
    if (m_rows->rows > 0) {
        m_pos = 0;
        m_bof = m_eof = false;
    }
}

Recordset::Recordset(std::shared_ptr<Connection> connection) : m_connection(std::move(connection)) {}

void Recordset::requireOpen() const
{
    if (!m_rows)
        throw Error(QStringLiteral("개체가 닫혀 있으면 작업이 허용되지 않습니다."), Error::Kind::Closed);
}

void Recordset::requireCurrent() const
{
    requireOpen();
    if (m_bof || m_eof)
        throw noCurrentRow();
}

bool Recordset::bof() const
{
    requireOpen();
    return m_bof;
}

bool Recordset::eof() const
{
    requireOpen();
    return m_eof;
}

void Recordset::MoveFirst()
{
    requireOpen();
    if (m_rows->rows == 0)
        return;
    m_pos = 0;
    m_bof = m_eof = false;
}

void Recordset::MoveLast()
{
    requireOpen();
    if (m_rows->rows == 0)
        return;
    m_pos = m_rows->rows - 1;
    m_bof = m_eof = false;
}

void Recordset::MoveNext()
{
    requireOpen();
    if (m_eof)
        throw noCurrentRow();
    ++m_pos;
    m_bof = false;
    if (m_pos >= m_rows->rows) {
        m_pos = m_rows->rows;
        m_eof = true;
    }
}

int Recordset::RecordCount() const
{
    requireOpen();
    return m_rows->rows;
}

int Recordset::fieldCount() const
{
    requireOpen();
    return int(m_rows->names.size());
}

QString Recordset::fieldName(int index) const
{
    requireOpen();
    if (index < 0 || index >= m_rows->names.size())
        throw Error(QStringLiteral("요청한 이름이나 서수에 해당하는 항목이 컬렉션에 없습니다."),
                    Error::Kind::IndexOutOfRange);
    return m_rows->names.at(index);
}

int Recordset::fieldIndex(const QString &name) const
{
    requireOpen();
    for (int i = 0; i < m_rows->names.size(); ++i) {
        if (m_rows->names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const Value &Recordset::field(int index) const
{
    requireCurrent();
    if (index < 0 || index >= m_rows->names.size())
        throw Error(QStringLiteral("요청한 이름이나 서수에 해당하는 항목이 컬렉션에 없습니다."),
                    Error::Kind::IndexOutOfRange);
    return m_rows->cells[qsizetype(m_pos) * m_rows->names.size() + index];
}

const Value &Recordset::field(const QString &name) const
{
    requireCurrent();
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("요청한 이름이나 서수에 해당하는 항목이 컬렉션에 없습니다: %1").arg(name),
                    Error::Kind::IndexOutOfRange);
    return field(i);
}

RowArray Recordset::GetRows()
{
    requireCurrent();
    RowArray a(m_rows, m_pos);
    m_pos = m_rows->rows;
    m_eof = true;
    return a;
}

} // namespace gongsa
