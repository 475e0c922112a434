#pragma once

#include <QString>
#include <QStringList>

namespace gongsa {

// The auction database as this system needs it, in SQLite: the real-time
// queue and numbering, the sale detail and master tables, and the sales and
// correction tables of the exports. The declared types decide how SQLite
// compares and how our layer hands the values back:
//   smallint / int        INTEGER affinity: h_seq = '1' matches 1, as SQL Server converts
//   varchar(n) / char(n)  text, compared as text
//   decimal(p,s)          exact decimals (amounts, weights, prices)
//   datetime              'YYYY-MM-DD HH:MM:SS[.mmm]' text, read back as date-times
// No table has a unique key: the auction system owns the data, and a test may
// well need two farm rows that match one sale.
QStringList auctionSchemaStatements();

// Creates `file` as a new SQLite database holding the schema above.
// Throws Error(File) when the file exists already, Error(Database) when
// SQLite refuses; a half-made file is removed again.
void createAuctionDatabase(const QString &file);

} // namespace gongsa
