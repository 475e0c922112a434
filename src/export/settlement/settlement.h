#pragma once

#include "db/sql.h"
#include "export/exportside.h"

namespace gongsa::settlement {

// The day query of a conversion run (25 columns); the day is bound.
Sql dayQuery(const QString &day);
// The range query of the search (the day query's first 24 columns); both
// texts are bound as the date boxes hold them.
Sql rangeQuery(const QString &from, const QString &to);

// The settlement line of the recordset's current row: 39 fields, 327 bytes
// when every value fits its field.
std::unique_ptr<LineBuilder> lineBuilder(const Recordset &rs, const AuctioneerTable &names);

} // namespace gongsa::settlement
