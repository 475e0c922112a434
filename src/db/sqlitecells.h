#pragma once

// How a SQLite result cell becomes a Value, for both roads a row can take:
// through Qt's QSQLITE driver (a QVariant per cell) and straight from the
// statement (sqlitedirect.h). Both must give the same Value for the same cell.

#include "db/value.h"

#include <QString>
#include <QStringView>

namespace gongsa {

// What a result column gives back, from its declared type, in SQLite's own
// order of affinity rules; Storage keeps SQLite's storage class (expressions,
// columns without a declared type).
enum class ColumnKind : quint8 { Storage, Integer, Decimal, Double, Text, DateTime };

ColumnKind kindOfDeclaredType(const QString &declared);

// A cell SQLite keeps as an integer / a floating-point number, in a column of `kind`.
Value sqliteIntegerCell(qint64 v, ColumnKind kind);
Value sqliteRealCell(double v, ColumnKind kind);

// A date-time as the file keeps it ('YYYY-MM-DD[( |T)HH:MM[:SS[.fff...]]]'),
// read without trying every format; nullopt when it is not of that form.
// The Latin-1 overload reads UTF-8 bytes: any byte beyond ASCII fails the form.
std::optional<QDateTime> parseStoredDateTimeFast(QStringView text);
std::optional<QDateTime> parseStoredDateTimeFast(QLatin1StringView text);

// A text cell in a date-time column: the date-time it reads as, else the text.
Value sqliteDateTimeTextCell(const QString &text);

} // namespace gongsa
