#pragma once

// Reading a query's rows straight from the SQLite statement that Qt's QSQLITE
// driver prepared and ran, instead of through the driver's per-cell QVariants
// (which costs more than SQLite's own work on a large result). Only possible
// where this program and the driver use one and the same SQLite library: on
// Debian the driver links the system libsqlite3, which we link too; Qt's
// Windows driver carries its own copy, so there this road does not exist and
// every row goes through Qt. Either road gives the same Values (sqlitecells.h).

#include "db/recordset.h"
#include "db/sqlitecells.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <vector>

namespace gongsa::sqlitedirect {

// Whether the rows of statements on `db` (an open QSQLITE connection) can be
// read directly: built with it, not switched off, and the driver's SQLite
// being the one this program calls (asked once per process).
bool usable(const QSqlDatabase &db);

// Reads the remaining rows of `query`, which has just delivered a row through
// Qt (so its statement stands on that row), appending them to `store`. The
// statement is left at its end or reset after an error. Throws
// Error(Database) with SQLite's message, as the driver reports it.
void fetchRest(QSqlQuery &query, const std::vector<ColumnKind> &kinds, RowStore &store, TextPool &pool);

// Tests put both roads side by side; false sends every row through Qt.
void setEnabled(bool enabled);

} // namespace gongsa::sqlitedirect
