#include "db/schema.h"
#include "base/error.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace gongsa {

QStringList auctionSchemaStatements()
{
    return {
        // ---- Real-time queue and numbering ----------------------------------
        // One row per sale the auction system wants reported; h_tran '1'
        // pending, '2' sent.
        QStringLiteral("CREATE TABLE s_real_home (\n"
                       "  h_date      varchar(8),\n"   // YYYYMMDD
                       "  h_no        varchar(10),\n"
                       "  h_seq       smallint,\n"
                       "  h_seq2      smallint,\n"
                       "  h_datetime  datetime,\n"
                       "  h_tran      char(1) DEFAULT '1'\n"
                       ")"),
        QStringLiteral("CREATE INDEX s_real_home_pending ON s_real_home (h_tran, h_date, h_no, h_seq, h_seq2)"),
        // Exactly these two columns in this order: the insert names none.
        QStringLiteral("CREATE TABLE real_seq (\n"
                       "  r_date  varchar(8),\n"
                       "  r_seq   int\n"
                       ")"),
        QStringLiteral("CREATE INDEX real_seq_date ON real_seq (r_date, r_seq)"),

        // ---- Sale detail and its masters -----------------------------------
        QStringLiteral("CREATE TABLE Detltrns (\n"
                       "  de_date       varchar(8),\n"
                       "  de_no         varchar(10),\n"
                       "  de_seq        smallint,\n"
                       "  de_seq2       smallint,\n"
                       "  de_s_kind     varchar(2),\n"
                       "  de_gods_code  varchar(10),\n"
                       "  de_weight     decimal(9,2),\n"
                       "  de_unit       varchar(4),\n"
                       "  de_packing    varchar(4),\n"
                       "  de_high       varchar(4),\n"
                       "  de_quality    varchar(4),\n"
                       "  de_loca       varchar(10),\n"
                       "  de_quantity   int,\n"
                       "  de_price1     decimal(12,0),\n"
                       "  de_amer_code  varchar(10),\n"
                       "  de_asso_code  varchar(10),\n"
                       "  de_ton        decimal(9,2),\n"
                       "  de_amt1       decimal(14,0),\n"
                       "  de_farm_code  varchar(10),\n"
                       "  de_farm_name  varchar(40),\n"
                       "  de_chul_gbn   varchar(2)\n"
                       ")"),
        QStringLiteral("CREATE INDEX Detltrns_key ON Detltrns (de_date, de_no, de_seq, de_seq2)"),
        // Shippers, by shipping type (as_kind = de_chul_gbn) and code.
        QStringLiteral("CREATE TABLE assomast (\n"
                       "  as_kind   varchar(2),\n"
                       "  as_code   varchar(10),\n"
                       "  as_name   varchar(40),\n"
                       "  as_tel    varchar(20),\n"
                       "  as_post   varchar(6),\n"
                       "  as_addr1  varchar(80)\n"
                       ")"),
        QStringLiteral("CREATE INDEX assomast_key ON assomast (as_kind, as_code)"),
        // Farms of a shipper; ft_sanji is the place-of-origin code (s_place.p_code).
        QStringLiteral("CREATE TABLE farmmast (\n"
                       "  ft_kind       varchar(2),\n"
                       "  ft_asso_code  varchar(10),\n"
                       "  ft_farm_code  varchar(10),\n"
                       "  ft_farm_name  varchar(40),\n"
                       "  ft_sanji      varchar(10)\n"
                       ")"),
        QStringLiteral("CREATE INDEX farmmast_key ON farmmast (ft_kind, ft_asso_code, ft_farm_code)"),
        // Buyers.
        QStringLiteral("CREATE TABLE amermast (\n"
                       "  am_code   varchar(10),\n"
                       "  am_name   varchar(40),\n"
                       "  am_pr_no  varchar(10)\n"
                       ")"),
        QStringLiteral("CREATE INDEX amermast_key ON amermast (am_code)"),
        // Goods; the category of goods 'XYZnn' is the row 'XYZ00'.
        QStringLiteral("CREATE TABLE godsmast (\n"
                       "  gm_code     varchar(10),\n"
                       "  gm_name     varchar(40),\n"
                       "  gm_ky_code  varchar(10)\n"
                       ")"),
        QStringLiteral("CREATE INDEX godsmast_key ON godsmast (gm_code)"),
        // Places of origin.
        QStringLiteral("CREATE TABLE s_place (\n"
                       "  p_code  varchar(10),\n"
                       "  p_post  varchar(6),\n"
                       "  p_name  varchar(60)\n"
                       ")"),
        QStringLiteral("CREATE INDEX s_place_key ON s_place (p_code)"),

        // ---- Sales (settlement) --------------------------------------------
        // One row per entry number and auction day; AUDATE is 'YYYY-MM-DD' text.
        QStringLiteral("CREATE TABLE TB026 (\n"
                       "  AUDATE    varchar(10),\n"
                       "  INNUM     varchar(12),\n"
                       "  AUDEALER  varchar(10)\n"
                       ")"),
        QStringLiteral("CREATE INDEX TB026_date ON TB026 (AUDATE, INNUM)"),
        // The sales of an entry: one row per lot (INSEQ) and auction number (AUNUM).
        // ORGNUM compares as SQL Server does with its padding rule: '  ' equals ''.
        QStringLiteral("CREATE TABLE TB027_VJ (\n"
                       "  INNUM    varchar(12),\n"
                       "  INSEQ    int,\n"
                       "  AUNUM    int,\n"
                       "  SALEGB   varchar(2),\n"
                       "  SBCNT    int,\n"
                       "  SCOST    decimal(12,0),\n"
                       "  COST     decimal(14,0),\n"
                       "  SCCOST   decimal(12,0),\n"
                       "  BIDMAN   varchar(10),\n"
                       "  AUDTIME  datetime,\n"
                       "  ORGNUM   varchar(12) COLLATE RTRIM\n"
                       ")"),
        QStringLiteral("CREATE INDEX TB027_VJ_key ON TB027_VJ (INNUM, INSEQ, AUNUM)"),
        // The lots of an entry.
        QStringLiteral("CREATE TABLE TB019 (\n"
                       "  INNUM  varchar(12),\n"
                       "  INSEQ  int,\n"
                       "  ITEM   varchar(10),\n"
                       "  KG     decimal(9,2),\n"
                       "  HOME   varchar(10)\n"
                       ")"),
        QStringLiteral("CREATE INDEX TB019_key ON TB019 (INNUM, INSEQ)"),
        // Entries: shipper and entry kind (INGB '2' with INNUM 'A...' are split lots).
        QStringLiteral("CREATE TABLE TB018 (\n"
                       "  INNUM    varchar(12),\n"
                       "  SHIPPER  varchar(10),\n"
                       "  INGB     varchar(2)\n"
                       ")"),
        QStringLiteral("CREATE INDEX TB018_key ON TB018 (INNUM)"),
        // Places of origin with their postal code.
        QStringLiteral("CREATE TABLE TB005 (\n"
                       "  HOME    varchar(10),\n"
                       "  HOMENM  varchar(40),\n"
                       "  POST    varchar(6)\n"
                       ")"),
        // Shippers and their group shipper.
        QStringLiteral("CREATE TABLE TB013 (\n"
                       "  SHIPPER   varchar(10),\n"
                       "  GSHIPPER  varchar(10),\n"
                       "  SHIPGB    varchar(1),\n"
                       "  YTGB      varchar(2)\n"
                       ")"),
        QStringLiteral("CREATE TABLE TB058 (\n"
                       "  GSHIPPER   varchar(10),\n"
                       "  SHIPPERNM  varchar(40),\n"
                       "  JUMIN      varchar(14),\n"
                       "  URL        varchar(100)\n"
                       ")"),
        // Brokers (buyers) with the corporation's management code.
        QStringLiteral("CREATE TABLE TB011 (\n"
                       "  BROKER    varchar(10),\n"
                       "  BROKERNM  varchar(40),\n"
                       "  MNGCODE   varchar(10)\n"
                       ")"),
        // Items with the corporation's and the ministry's codes.
        QStringLiteral("CREATE TABLE TB004 (\n"
                       "  ITEM      varchar(10),\n"
                       "  ITEMNM    varchar(40),\n"
                       "  GONGCODE  varchar(10),\n"
                       "  NONGCODE  varchar(10),\n"
                       "  BUNIT     varchar(4)\n"
                       ")"),
        // Users of the auction system; auctioneers among them.
        QStringLiteral("CREATE TABLE TB017 (\n"
                       "  USERID  varchar(10),\n"
                       "  USERNM  varchar(20)\n"
                       ")"),
        QStringLiteral("CREATE TABLE TB003 (\n"
                       "  UNIT    varchar(4),\n"
                       "  UNITNM  varchar(20)\n"
                       ")"),

        // ---- Corrections ----------------------------------------------------
        // The correction log: GB '1' buyer changed, '2' unit price changed,
        // '03' sale cancelled. BEFORESID points at the log row before it in TB021.
        QStringLiteral("CREATE TABLE TB021_V2 (\n"
                       "  SID          int,\n"
                       "  DTIME        datetime,\n"
                       "  INNUM        varchar(12),\n"
                       "  INSEQ        int,\n"
                       "  AUNUM        int,\n"
                       "  GB           varchar(2),\n"
                       "  BEFOREVALUE  varchar(20),\n"
                       "  AFTERVALUE   varchar(20),\n"
                       "  AMEMO        varchar(100),\n"
                       "  AMCODE       varchar(10),\n"
                       "  BEFORESID    int,\n"
                       "  USERID       varchar(10),\n"
                       "  BIDMAN       varchar(10)\n"
                       ")"),
        QStringLiteral("CREATE INDEX TB021_V2_time ON TB021_V2 (DTIME)"),
        // Every state of a sale as logged: the corrections and the rows before them.
        QStringLiteral("CREATE TABLE TB021 (\n"
                       "  SID     int,\n"
                       "  DTIME   datetime,\n"
                       "  SBCNT   int,\n"
                       "  BIDMAN  varchar(10)\n"
                       ")"),
        QStringLiteral("CREATE INDEX TB021_sid ON TB021 (SID)"),
    };
}

void createAuctionDatabase(const QString &file)
{
    const QFileInfo fi(file);
    if (fi.exists())
        throw Error(QStringLiteral("파일이 이미 있습니다: %1").arg(file), Error::Kind::File);
    if (!QDir().mkpath(fi.absolutePath()))
        throw Error(QStringLiteral("폴더를 만들 수 없습니다: %1").arg(fi.absolutePath()), Error::Kind::File);

    static QAtomicInteger<quint64> counter;
    const QString name = QStringLiteral("gongsa-schema-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(fi.absoluteFilePath());
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // A new file is ours to set up: write-ahead logging lets the
            // auction system fill the queue while we read it, and lets a
            // commit go without waiting for the disk (see the SQLite
            // backend). The mode stays with the file; like every SQLite
            // file it belongs on a local disk (WAL needs shared memory
            // beside it, which a network folder does not give).
            q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            q.finish();
            db.transaction();
            for (const QString &s : auctionSchemaStatements()) {
                if (!q.exec(s)) {
                    failure = q.lastError().databaseText() + QStringLiteral(": ") + s;
                    break;
                }
            }
            q.finish();
            if (failure.isEmpty() && !db.commit())
                failure = db.lastError().text();
            if (!failure.isEmpty())
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty()) {
        QFile::remove(fi.absoluteFilePath());
        throw Error(failure, Error::Kind::Database);
    }
}

} // namespace gongsa
