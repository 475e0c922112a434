#pragma once

#include "base/decimal.h"
#include "db/recordset.h"
#include "db/sql.h"
#include "export/fields.h"

#include <QString>
#include <memory>

namespace gongsa {

class Settings;

// Builds one file line (in CP949, without CR LF) from the current row of a
// day's recordset. Made once per day: the columns are looked up by name then.
class LineBuilder {
public:
    virtual ~LineBuilder() = default;
    // Appends the line to `bytes`; throws naming the column a value fails in.
    virtual void appendLine(const Recordset &rs, QByteArray &bytes) const = 0;
};

// The two totals of a search, as the labels show them.
struct ExportTotals {
    double weight = 0;
    Currency amount;

    QString weightText() const;   // "###,###,###,##0.0"
    QString amountText() const;   // "###,###,###,##0"
    static QString zeroWeightText();
    static QString zeroAmountText();
};

// What makes the settlement and the correction export differ; the day loop,
// the search and the windows are written once against this.
struct ExportSide {
    // The range query of the search, the two date texts as the boxes hold them.
    Sql (*rangeQuery)(const QString &from, const QString &to);
    // The day query of a conversion run, the day as "YYYY-MM-DD".
    Sql (*dayQuery)(const QString &day);
    // The folder the day files go into (never created by a run).
    QString (*folder)(const Settings &settings);
    // File name: prefix + YYYYMMDD + ".txt".
    QString filePrefix;
    std::unique_ptr<LineBuilder> (*lineBuilder)(const Recordset &rs, const AuctioneerTable &names);
    // Totals: weight = weightA x weightB (double); amount = amountA
    // (x amountB when given) as currency. A row with a null among a sum's
    // factors adds nothing to that sum.
    const char *weightA;
    const char *weightB;
    const char *amountA;
    const char *amountB; // nullptr: the amount column alone
};

const ExportSide &settlementSide();
const ExportSide &correctionSide();

inline const QString kNotFoundMessage = QStringLiteral("찾는 정보가 존재하지 않습니다!!");

// The search's query (slot 1): the range query for the two date texts as the
// boxes hold them. The caller keeps the recordset; both flags set means none found.
std::shared_ptr<Recordset> openRangeSearch(const ExportSide &side, const QString &from, const QString &to);

// Get_Total: walks the whole recordset from its first row.
ExportTotals computeTotals(const ExportSide &side, Recordset &rs);

} // namespace gongsa
