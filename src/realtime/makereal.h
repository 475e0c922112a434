#pragma once

#include "base/settings.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace gongsa {

class Recordset;

// The real-time record builder: one queued sale becomes one file
// "00917" + YYMMDD + number + ".txt" in the folder "in" of the receiving share,
// holding one CP949 line of 31 fields, each followed by ";", then the bytes
// 0D 0D 0A.
//
// The file is written under a temporary name beside its final one that a
// collector skips (".0091710012100007.txt.tmp") and renamed over the final
// name only once it is complete, so the corporation never sees an empty or
// half-written file.
class RealtimeRecord {
public:
    explicit RealtimeRecord(const Settings &settings);
    ~RealtimeRecord();

    struct Result {
        bool written = false; // false: the sale needs no record (no detail row, amount or price 0)
        qint32 number = 0;    // the sequence number claimed when written
        QString filePath;     // the file written
    };

    // Builds and writes the record of one sale. Returns normally when the file
    // is written and when the sale needs none; throws Error on any failure,
    // leaving no temporary file behind. Before the number is claimed a failure
    // claims nothing; after the claim the number stays used and no file is
    // written.
    Result Make_Real(const QString &h_date, const QString &h_no, qint16 h_seq, qint16 h_seq2,
                     const QDateTime &h_datetime);

    // Statements (queries and the insert) the last call ran.
    int statementsLastCall() const { return m_statements; }

    // "0091710012100007.txt" for 20100121 and 7. h_date must be eight digits.
    static QString fileNameFor(const QString &h_date, qint32 number);
    // Name pattern of the temporary files a crash may leave on the share.
    static QString tempFileGlob();
    // h_date is exactly eight ASCII digits.
    static bool isCompactDate(const QString &h_date);

private:
    std::shared_ptr<Recordset> openRecordset(const QString &text, const QVariantList &params);
    void execute(const QString &text, const QVariantList &params);

    Settings m_settings;
    // Kept between calls, as the job window keeps its recordsets.
    QString m_strSQL;
    std::shared_ptr<Recordset> m_rsDetail;
    std::shared_ptr<Recordset> m_rsLookup;
    int m_statements = 0;
};

} // namespace gongsa
