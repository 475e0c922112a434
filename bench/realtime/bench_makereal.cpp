// Make_Real on the embedded database: 100,000 detail rows with a realistic
// master set, the share on local disk. Prints the median time per record
// (its statements, the file's flush to disk and rename included; the
// polling cycle's fixed pauses are not part of it) and the statements per
// record. Target: under 2 ms per record.
//
//   bench_makereal [records=2000] [folder] [share folder]
//
// The folder (default: the system's temporary folder) holds the database and,
// unless a share folder is named, the share; naming one apart (a memory file
// system for either) shows what the disk costs each side.

#include "base/error.h"
#include "db/mduconn.h"
#include "db/schema.h"
#include "platform/atomicfile.h"
#include "realtime/makereal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace gongsa;

namespace {

constexpr int kDetailRows = 100000;
constexpr int kShippers = 2000;
constexpr int kFarmsPerShipper = 10;
constexpr int kBuyers = 800;
constexpr int kCategories = 60;
constexpr int kGoodsPerCategory = 50;
constexpr int kPlaces = 250;
constexpr int kSalesPerDay = 5000; // 20 days of sales

QString kind(int shipper) { return QString::number(1 + shipper % 7); }
QString shipperCode(int i) { return QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0')); }
QString farmCode(int i) { return QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0')); }
QString placeCode(int i) { return QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')); }
QString goodsCode(int category, int item)
{
    return QStringLiteral("%1%2").arg(100 + category).arg(item + 1, 2, 10, QLatin1Char('0'));
}
QString saleDate(int sale) { return QDate(2010, 1, 1).addDays(sale / kSalesPerDay).toString(QStringLiteral("yyyyMMdd")); }
QString saleNo(int sale) { return QStringLiteral("%1").arg((sale % kSalesPerDay) / 4 + 1, 4, 10, QLatin1Char('0')); }
int saleSeq(int sale) { return sale % 4 + 1; }

void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw Error(q.lastError().text());
}

void fill(const QString &file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-fill"));
    db.setDatabaseName(file);
    if (!db.open())
        throw Error(db.lastError().text());
    {
        auto *rng = QRandomGenerator::global();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO assomast VALUES (?, ?, ?, ?, ?, ?)"));
        for (int s = 0; s < kShippers; ++s) {
            q.addBindValue(kind(s));
            q.addBindValue(shipperCode(s));
            q.addBindValue(s % 97 == 0 ? QStringLiteral("  ") : QStringLiteral("경남%1영농조합법인").arg(s));
            q.addBindValue(QStringLiteral("055-123-4567"));
            q.addBindValue(QStringLiteral("612020"));
            q.addBindValue(QStringLiteral("경상남도 어딘가 %1번지").arg(s));
            exec(q);
        }
        q.prepare(QStringLiteral("INSERT INTO farmmast VALUES (?, ?, ?, ?, ?)"));
        for (int s = 0; s < kShippers; ++s) {
            for (int f = 0; f < kFarmsPerShipper; ++f) {
                q.addBindValue(kind(s));
                q.addBindValue(shipperCode(s));
                q.addBindValue(farmCode(f));
                q.addBindValue(QStringLiteral("농장%1").arg(f));
                q.addBindValue(placeCode(int(rng->bounded(kPlaces + 20)))); // some places unknown
                exec(q);
            }
        }
        q.prepare(QStringLiteral("INSERT INTO amermast VALUES (?, ?, ?)"));
        for (int b = 0; b < kBuyers; ++b) {
            q.addBindValue(QStringLiteral("A%1").arg(b, 4, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("중도매인%1").arg(b));
            q.addBindValue(QStringLiteral("%1").arg(90000 + b));
            exec(q);
        }
        q.prepare(QStringLiteral("INSERT INTO godsmast VALUES (?, ?, ?)"));
        for (int c = 0; c < kCategories; ++c) {
            q.addBindValue(QString(QStringLiteral("%1").arg(100 + c) + QStringLiteral("00")));
            q.addBindValue(QStringLiteral("품목군%1").arg(c));
            q.addBindValue(QVariant());
            exec(q);
            for (int i = 0; i < kGoodsPerCategory; ++i) {
                q.addBindValue(goodsCode(c, i));
                q.addBindValue(QStringLiteral("농산물 품목 %1-%2").arg(c).arg(i));
                q.addBindValue(QStringLiteral("%1").arg(100000 + c * 100 + i));
                exec(q);
            }
        }
        q.prepare(QStringLiteral("INSERT INTO s_place VALUES (?, ?, ?)"));
        for (int p = 0; p < kPlaces; ++p) {
            q.addBindValue(placeCode(p));
            q.addBindValue(QStringLiteral("%1").arg(600000 + p));
            q.addBindValue(QStringLiteral("산지 %1").arg(p));
            exec(q);
        }
        q.prepare(QStringLiteral("INSERT INTO Detltrns (de_date, de_no, de_seq, de_seq2, de_s_kind, de_gods_code, de_weight, "
                                 "de_unit, de_packing, de_high, de_quality, de_loca, de_quantity, de_price1, de_amer_code, "
                                 "de_asso_code, de_ton, de_amt1, de_farm_code, de_farm_name, de_chul_gbn) "
                                 "VALUES (?, ?, ?, 1, '1', ?, ?, 'kg', 'BX', '', '특', 'L1', ?, ?, ?, ?, 0, ?, ?, ?, ?)"));
        for (int s = 0; s < kDetailRows; ++s) {
            const int shipper = int(rng->bounded(kShippers));
            const int qty = 1 + int(rng->bounded(200));
            const int price = 1000 * (1 + int(rng->bounded(60)));
            q.addBindValue(saleDate(s));
            q.addBindValue(saleNo(s));
            q.addBindValue(saleSeq(s));
            q.addBindValue(goodsCode(int(rng->bounded(kCategories)), int(rng->bounded(kGoodsPerCategory))));
            q.addBindValue(double(int(rng->bounded(20000))) / 100.0);
            q.addBindValue(qty);
            q.addBindValue(price);
            q.addBindValue(QStringLiteral("A%1").arg(int(rng->bounded(kBuyers)), 4, 10, QLatin1Char('0')));
            q.addBindValue(shipperCode(shipper));
            q.addBindValue(qint64(qty) * price);
            q.addBindValue(farmCode(int(rng->bounded(kFarmsPerShipper))));
            q.addBindValue(QStringLiteral("농장%1").arg(shipper));
            q.addBindValue(kind(shipper));
            exec(q);
        }
        if (!db.commit())
            throw Error(db.lastError().text());
    }
    db.close();
}

// The detail statement as the record builder runs it.
QString detailQuery()
{
    return QStringLiteral("select de_s_kind,de_gods_code,de_weight,de_unit,de_packing,de_high,de_quality,de_loca,de_quantity,de_price1, "
                          "         de_amer_code , de_asso_code, de_ton, de_amt1, de_farm_code, de_farm_name, "
                          "         as_name, as_tel, as_post, as_kind, as_tel, isnull(as_addr1,'') as_addr, "
                          "         am_pr_no, e.gm_ky_code, e.gm_name sGName, de_chul_gbn, ft_sanji "
                          "from    (select * From Detltrns "
                          "         where de_date = ? and de_no = ? and de_seq = ? and de_seq2 = ?) a "
                          "left outer join assomast b on as_kind = de_chul_gbn and as_code = de_asso_code "
                          "left outer join farmmast c on ft_kind = de_chul_gbn and ft_asso_code = de_asso_code and ft_farm_code = de_farm_code "
                          "left outer join amermast d on am_code = de_amer_code "
                          "left outer join godsmast e on e.gm_code = de_gods_code ");
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename Fn>
double medianOf(int n, Fn fn)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        fn(i);
        v.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return medianOf(std::move(v));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    QTemporaryDir tmp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/bench-XXXXXX") : QString());
    tmp.setAutoRemove(qEnvironmentVariableIsEmpty("BENCH_KEEP"));
    try {
        const QString dbFile = tmp.filePath(QStringLiteral("auction.sqlite"));
        const QString ini = tmp.filePath(QStringLiteral("gongsa.ini"));
        createAuctionDatabase(dbFile);
        fill(dbFile);
        QTemporaryDir shareTmp(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench-share-XXXXXX")
                                        : tmp.filePath(QStringLiteral("share-XXXXXX")));
        const QString share = shareTmp.path();
        QDir().mkpath(share + QStringLiteral("/in"));
        {
            QFile f(ini);
            f.open(QIODevice::WriteOnly);
            f.write("[database]\nbackend=sqlite\nfile=auction.sqlite\n[realtime]\nshare=" + share.toUtf8() + "\n");
        }
        const Settings settings = Settings::load(ini);
        mduConn::configure(settings.connectionSettings());

        RealtimeRecord rec(settings);
        std::vector<double> ms;
        ms.reserve(size_t(records));
        long statements = 0;
        int written = 0;
        auto *rng = QRandomGenerator::global();
        for (int i = 0; i < records; ++i) {
            const int sale = int(rng->bounded(kDetailRows));
            const QDateTime stamp(QDate::fromString(saleDate(sale), QStringLiteral("yyyyMMdd")), QTime(9, 30, 0));
            QElapsedTimer t;
            t.start();
            const auto r = rec.Make_Real(saleDate(sale), saleNo(sale), qint16(saleSeq(sale)), 1, stamp);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            statements += rec.statementsLastCall();
            written += r.written ? 1 : 0;
        }
        const double median = medianOf(ms);
        std::sort(ms.begin(), ms.end());
        std::printf("Make_Real on SQLite: %d detail rows, %d records (%d files written), database in %s, share in %s\n",
                    kDetailRows, records, written, qPrintable(tmp.path()), qPrintable(share));
        std::printf("median per record: %.3f ms   p90: %.3f ms   max: %.3f ms\n", median, ms[ms.size() * 9 / 10], ms.back());
        std::printf("statements per record: %.2f (numbering 1-2, detail 1, lookups 2, claim 1)\n",
                    double(statements) / records);

        // Where the time goes: the parts of one record measured on their own.
        const int n = 200;
        const QString in = settings.realtimeInFolder();
        std::printf("parts (median of %d each):\n", n);
        std::printf("  new connection, opened and closed      %.3f ms\n", medianOf(n, [](int) {
                        mduConn::OpenConnection(0);
                        mduConn::CloseConnection(0);
                    }));
        std::printf("  one lookup query on a new SQLite handle %.3f ms\n", medianOf(n, [&settings](int i) {
                        // Settings of its own each time: no idle handle matches.
                        ConnectionSettings s = settings.connectionSettings();
                        s.timeoutSeconds = 100000 + i;
                        auto c = std::make_shared<Connection>(s);
                        c->open();
                        c->query(Sql(QStringLiteral("select * from s_place where p_code = ? "), {QStringLiteral("P0001")}));
                    }));
        std::printf("  one lookup query (s_place)             %.3f ms\n", medianOf(n, [](int) {
                        mduConn::OpenRecordset(Sql(QStringLiteral("select * from s_place where p_code = ? "), {QStringLiteral("P0001")}), 1);
                    }));
        std::printf("  the detail query with its joins        %.3f ms\n", medianOf(n, [](int i) {
                        mduConn::OpenRecordset(Sql(detailQuery(), {saleDate(i * 7), saleNo(i * 7), saleSeq(i * 7), 1}), 1);
                    }));
        std::printf("  the claim insert (a commit)            %.3f ms\n", medianOf(n, [](int i) {
                        mduConn::ExecuteSql(Sql(QStringLiteral("Insert into real_seq values ( ?,? )"), {QStringLiteral("20991231"), i + 1}));
                    }));
        std::printf("  the file: temporary, flush, rename     %.3f ms\n", medianOf(n, [&in](int i) {
                        AtomicFile f(QDir(in).filePath(QStringLiteral("bench%1.txt").arg(i)));
                        f.open();
                        f.write(QByteArray(220, 'x'));
                        f.commit();
                    }));
        std::printf("target: median under 2 ms per record: %s\n", median < 2.0 ? "met" : "NOT MET");
        mduConn::resetForTesting();
        return median < 2.0 ? 0 : 1;
    } catch (const Error &e) {
        std::fprintf(stderr, "bench_makereal: %s\n", e.what());
        return 2;
    }
}
