#pragma once

#include "db/sql.h"
#include "export/exportside.h"

namespace gongsa::correction {

// The day query of a conversion run; the day is bound twice (once per part
// of the Union All).
Sql dayQuery(const QString &day);
// The range query of the search; both texts bound, twice each.
Sql rangeQuery(const QString &from, const QString &to);

// The correction line of the recordset's current row: 32 fields, 365 bytes
// with a two-character kind code when every value fits its field.
std::unique_ptr<LineBuilder> lineBuilder(const Recordset &rs, const AuctioneerTable &names);

} // namespace gongsa::correction
