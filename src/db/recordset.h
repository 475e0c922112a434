#pragma once

#include "db/value.h"

#include <QStringList>
#include <QVector>
#include <memory>

namespace gongsa {

class Connection;

// The rows a query returned, stored row after row. Shared between a
// recordset and the arrays handed out from it, never copied.
struct RowStore {
    QStringList names;
    QVector<Value> cells; // row-major: cells[row * names.size() + column]
    int rows = 0;
};

// Two-dimensional array of rows, first index the column, second the row, as a
// recordset hands over all its remaining rows.
class RowArray {
public:
    RowArray() = default;
    RowArray(std::shared_ptr<const RowStore> store, int firstRow);
    int columnCount() const { return m_store ? int(m_store->names.size()) : 0; }
    int rowCount() const { return m_store ? m_store->rows - m_first : 0; }
    const Value &at(int column, int row) const;
    const QStringList &columnNames() const;

private:
    std::shared_ptr<const RowStore> m_store;
    int m_first = 0;
};

// A client-side recordset: every row is fetched when it opens. It keeps the
// connection it came from open for as long as it lives, as an ADO recordset
// on a client-side cursor does.
class Recordset {
public:
    // An open recordset over the fetched rows.
    Recordset(std::shared_ptr<Connection> connection, std::shared_ptr<RowStore> rows);
    // The closed recordset of a statement that returned no row set.
    explicit Recordset(std::shared_ptr<Connection> connection);

    bool isOpen() const { return bool(m_rows); }
    // Begin-of-file and end-of-file flags. Both true on an empty result.
    bool bof() const;
    bool eof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    int RecordCount() const;
    int AbsolutePosition() const { return m_pos; } // 0-based; -1 before the first row

    int fieldCount() const;
    QString fieldName(int index) const;
    // Case-insensitive; the first of two equal names wins; -1 when absent.
    int fieldIndex(const QString &name) const;

    // The current row's field. Throws at BOF/EOF, on a closed recordset, and
    // for an unknown name or position.
    const Value &field(const QString &name) const;
    const Value &field(int index) const;

    // All remaining rows as one array; the recordset is then at EOF. Throws
    // when there is no current row (at EOF already) or the recordset is closed.
    RowArray GetRows();

    const std::shared_ptr<Connection> &connection() const { return m_connection; }

private:
    void requireOpen() const;
    void requireCurrent() const;

    std::shared_ptr<Connection> m_connection;
    std::shared_ptr<RowStore> m_rows;
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
};

} // namespace gongsa
