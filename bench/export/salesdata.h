#pragma once

// A large auction database for the export benchmarks, made by the sqlite3
// shell from a script of recursive inserts (so the benchmark process itself
// stays small), and the sqlite3 shell run of a statement as the yardstick.

#include "db/schema.h"
#include "db/sql.h"
#include "db/tsql_sqlite.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTextStream>
#include <cstdio>
#include <stdexcept>

namespace gongsa::bench {

// `sales` sales spread over `days` days from 2005-01-01, five lots per entry,
// with the master rows they join (some auctioneers and brokers missing).
inline void makeSalesDatabase(const QString &file, int sales, int days)
{
    createAuctionDatabase(file);
    // Whole entries (five lots) per day.
    const int perDay = ((sales + days - 1) / days + 4) / 5 * 5;
    const QString script = QStringLiteral(R"SQL(
PRAGMA journal_mode=OFF;
PRAGMA synchronous=OFF;
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @SALES@ - 1)
INSERT INTO TB027_VJ (INNUM, INSEQ, AUNUM, SALEGB, SBCNT, SCOST, COST, SCCOST, BIDMAN, AUDTIME, ORGNUM)
SELECT substr('ABCDEFGH', (i / 5) % 8 + 1, 1) || printf('%08d', i / 5), i % 5 + 1, (i * 7) % 9 + 1,
       CASE WHEN i % 11 = 0 THEN '2' ELSE '1' END,
       (i * 7) % 200 + 1, ((i * 13) % 5000 + 1) * 10, ((i * 7) % 200 + 1) * ((i * 13) % 5000 + 1) * 10,
       ((i * 7) % 200 + 1) * ((i * 13) % 5000 + 1) * 10 * 4 / 100,
       'BD' || (i % 120),
       date('2005-01-01', '+' || (i / @PERDAY@) || ' days') || ' ' || printf('%02d:%02d:%02d', 5 + i % 12, i % 60, (i * 7) % 60),
       'O' || i
FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @SALES@ - 1)
INSERT INTO TB019 (INNUM, INSEQ, ITEM, KG, HOME)
SELECT substr('ABCDEFGH', (i / 5) % 8 + 1, 1) || printf('%08d', i / 5), i % 5 + 1, 'IT' || (i % 200),
       ((i % 50) + 1) * 0.5, 'H' || (i % 30)
FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 5 FROM n WHERE i < @SALES@ - 5)
INSERT INTO TB026 (AUDATE, INNUM, AUDEALER)
SELECT date('2005-01-01', '+' || (i / @PERDAY@) || ' days'), substr('ABCDEFGH', (i / 5) % 8 + 1, 1) || printf('%08d', i / 5),
       'U' || (i / 5 % 6)
FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 5 FROM n WHERE i < @SALES@ - 5)
INSERT INTO TB018 (INNUM, SHIPPER, INGB)
SELECT substr('ABCDEFGH', (i / 5) % 8 + 1, 1) || printf('%08d', i / 5), 'S' || (i / 5 % 500), '1' FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 29)
INSERT INTO TB005 (HOME, HOMENM, POST) SELECT 'H' || i, '산지' || i, printf('%03d-%03d', i * 7, i * 11) FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499)
INSERT INTO TB013 (SHIPPER, GSHIPPER, SHIPGB, YTGB) SELECT 'S' || i, 'G' || (i % 300), '' || (i % 4), '' || (i % 3) FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299)
INSERT INTO TB058 (GSHIPPER, SHIPPERNM, JUMIN, URL)
SELECT 'G' || i, '영농조합법인 푸른들판' || i, printf('%06d-%07d', i * 3, i * 17),
       CASE WHEN i % 4 = 0 THEN NULL ELSE printf('%06d-%06d', i, i * 5) END FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 109)
INSERT INTO TB011 (BROKER, BROKERNM, MNGCODE) SELECT 'BD' || i, '중매인' || i, printf('%02d-%03d', i % 90, i) FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199)
INSERT INTO TB004 (ITEM, ITEMNM, GONGCODE, NONGCODE, BUNIT)
SELECT 'IT' || i, CASE i % 3 WHEN 0 THEN '사과' WHEN 1 THEN '배추 10kg 상자' ELSE '감귤(노지)' END || i,
       printf('%07d', i * 31), CASE WHEN i % 10 = 0 THEN '' ELSE printf('%08d', i * 97) END, 'B' FROM n;
INSERT INTO TB017 (USERID, USERNM) VALUES ('U0', '김경매'), ('U1', '이경매사'), ('U2', ''), ('U3', '박 경매'), ('U4', '최경매사님');
COMMIT;
)SQL")
                               .replace(QStringLiteral("@SALES@"), QString::number(sales))
                               .replace(QStringLiteral("@PERDAY@"), QString::number(perDay));
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
    if (!p.waitForStarted())
        throw std::runtime_error("the sqlite3 shell does not start");
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        throw std::runtime_error("sqlite3: " + p.readAllStandardError().toStdString());
}

// The statement as SQLite runs it, the bound texts put back as literals.
inline QString shellStatement(const Sql &sql)
{
    const QString text = translateTsqlForSqlite(sql.text);
    QString out;
    int p = 0;
    for (const QChar c : text) {
        if (c == u'?')
            out += u'\'' + sql.params.at(p++).toString() + u'\'';
        else
            out += c;
    }
    return out;
}

// Seconds the sqlite3 shell takes to write the statement's rows into `outFile`.
inline double shellSeconds(const QString &db, const Sql &sql, const QString &outFile)
{
    QProcess p;
    p.setStandardOutputFile(outFile);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), db, shellStatement(sql)});
    p.waitForFinished(-1);
    const double s = t.nsecsElapsed() / 1e9;
    if (p.exitCode() != 0)
        throw std::runtime_error("sqlite3: " + p.readAllStandardError().toStdString());
    return s;
}

inline long peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace gongsa::bench
