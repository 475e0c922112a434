#include "db/demo.h"
#include "base/clock.h"
#include "base/error.h"
#include "db/schema.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

namespace gongsa {

namespace {

// splitmix64: small, and the same sequence on every platform and Qt version.
class Rng {
public:
    explicit Rng(quint64 seed) : m_state(seed ^ 0x6A09E667F3BCC908ULL) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % quint64(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    quint64 m_state;
};

// ---- Master data -----------------------------------------------------------

struct Category {
    const char *code;
    const char *name;
};

// Goods 'XYZnn' belong to the category row 'XYZ00'; 106 has none on purpose.
const Category kCategories[] = {
    {"10100", "과일류"}, {"10200", "과채류"}, {"10300", "엽채류"}, {"10400", "근채류"}, {"10500", "양념채소류"},
};

struct Goods {
    const char *code;
    const char *name;
    const char *kyCode; // six characters, except where the record must fall back to "000000"
    const char *unit;
    int tenthKg;        // weight of one unit in tenths of a kilogram
    int minPrice;
    int maxPrice;
};

const Goods kGoods[] = {
    {"10101", "사과", "060101", "BOX", 100, 25000, 60000},
    {"10102", "배", "060201", "BOX", 150, 30000, 70000},
    {"10103", "복숭아", "060301", "BOX", 45, 12000, 40000},
    {"10104", "포도", "06040", "BOX", 50, 15000, 45000},
    {"10105", "샤인머스캣포도특품대과", "0604011", "BOX", 20, 20000, 55000},
    {"10201", "딸기", "080101", "BOX", 20, 8000, 30000},
    {"10202", "수박", "080201", "EA", 85, 9000, 25000},
    {"10203", "참외", "080301", "BOX", 100, 20000, 50000},
    {"10204", "방울토마토", "080402", "BOX", 50, 9000, 28000},
    {"10301", "배추", "100101", "PO", 100, 4000, 15000},
    {"10302", "양배추", "100201", "PO", 80, 3000, 12000},
    {"10303", "상추", nullptr, "BOX", 40, 6000, 25000},
    {"10401", "무", "110101", "PO", 180, 5000, 16000},
    {"10402", "당근", "110201", "BOX", 200, 15000, 40000},
    {"10403", "감자", "110301", "BOX", 200, 18000, 45000},
    {"10501", "양파", "120101", "PO", 150, 8000, 22000},
    {"10502", "대파", "120201", "KG", 10, 1000, 4000},
    {"10503", "깐마늘", "120301", "KG", 10, 5000, 12000},
    {"10601", "표고버섯", "130101", "BOX", 25, 15000, 45000},
};

struct Shipper {
    const char *code;
    const char *kind;  // shipping type, de_chul_gbn
    const char *name;  // nullptr: the shipper has no master rows
    const char *tel;
    const char *post;
    const char *addr;
    const char *shipGb;
    const char *ytGb;
    const char *jumin;
    const char *url;
};

const Shipper kShippers[] = {
    {"S001", "1", "청송사과영농조합", "054-873-1234", "763800", "경북 청송군 청송읍 사과로 12", "1", "01", "1756710000123",
     "175671-000123"},
    {"S002", "2", "논산딸기작목반", "041-735-2211", "320800", "충남 논산시 연무읍 딸기길 5", "2", "01", "1646710000456", nullptr},
    {"S003", "3", "나주배원예농협", "061-330-7000", "520800", nullptr, "2", "02", "2046710000789", "204671-000789"},
    {"S004", "4", "김철수", "010-2345-6789", "232800", "강원 평창군 대관령면 횡계리 88", "3", "01", "6501011234567",
     nullptr},
    {"S005", "5", "평창고랭지채소", "033-332-5100", "232800", "강원 평창군 진부면 하진부리 3", "1", "02", "1426710000321",
     nullptr},
    {"S006", "6", "밀양얼음골사과작목반연합영농조합법인", "055-356-0001", "627800", "경남 밀양시 산내면 얼음골로 7",
     "1", "01", "1946710000654", nullptr},
    {"S007", "7", " ", "064-762-3300", "697800", "제주 서귀포시 남원읍 태위로 1", "2", "01", "2226710000987", nullptr},
    {"S008", "9", "이영희", "010-9876-5432", "585800", "전북 고창군 고창읍 수박로 21", "3", "02", "7203152345678",
     "585801-000246"},
    {"S009", "A1", "충주농산", "043-851-1111", "380800", "충북 충주시 앙성면 복숭아길 9", "1", "01", "1516710000246", nullptr},
    {"S099", "1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

struct Farm {
    int shipper;
    const char *code;
    const char *name;
    const char *place; // nullptr: no place code
};

const Farm kFarms[] = {
    {0, "F01", "김씨사과농원", "P01"}, {0, "F02", "박씨과수원", "P01"},
    {1, "F01", "논산딸기하우스", "P02"}, {1, "F02", "연무딸기농장", "P02"},
    {2, "F01", "나주배농원", "P03"}, {2, "F02", "영산강농장", "P99"},
    {3, "F01", "대관령농장", "P04"},
    {4, "F01", "고랭지1농장", "P04"}, {4, "F02", "진부채소농장", nullptr},
    {5, "F01", "얼음골농원", "P05"}, {5, "F02", "산내과수원", "P05"},
    {6, "F01", "남원감귤원", "P06"},
    {7, "F01", "고창수박농장", "P07"}, {7, "F02", "선운산농원", "P07"},
    {8, "F01", "앙성복숭아농원", "P08"},
    {9, "F01", "미등록농장", "P01"},
};

struct Place {
    const char *code;
    const char *home; // TB005
    const char *post;
    const char *name;
};

const Place kPlaces[] = {
    {"P01", "H01", "763800", "경북 청송군"}, {"P02", "H02", "320800", "충남 논산시"},
    {"P03", "H03", "520800", "전남 나주시"}, {"P04", "H04", "232800", "강원 평창군"},
    {"P05", "H05", "627800", "경남 밀양시"}, {"P06", "H06", "697800", "제주 서귀포시"},
    {"P07", "H07", "585800", "전북 고창군"}, {"P08", "H08", "380800", "충북 충주시"},
};

struct Buyer {
    const char *code;
    const char *name;
    const char *prNo;
    const char *mngCode; // nullptr: no TB011 row
};

const Buyer kBuyers[] = {
    {"101", "가락청과상회", "0917101", "2101"}, {"102", "(주)한빛유통", "0917102", "2102"},
    {"103", "서울과일", "0917103", "2103"},     {"104", "신선마트", "0917104", "2104"},
    {"105", "동부채소", "0917105", "2105"},     {"106", "남도상회", "0917106", "2106"},
    {"107", "우리농산", "0917107", "2107"},     {"108", "해오름상사", "0917108", "2108"},
    {"109", "바다청과", nullptr, "2109"},       {"110", "새벽시장", "0917110", nullptr},
};

struct Auctioneer {
    const char *id;
    const char *name;
};

// Entry numbers A.. E belong to these; F and G entries carry an auctioneer
// the user table does not know.
const Auctioneer kAuctioneers[] = {
    {"U01", "김경매"}, {"U02", "이경매"}, {"U03", "박경매"}, {"U04", "최경매"}, {"U05", "정경매"},
};

template <typename T, size_t N>
constexpr int countOf(const T (&)[N])
{
    return int(N);
}

QVariant text(const char *s)
{
    return s ? QVariant(QString::fromUtf8(s)) : QVariant();
}

QString buyerCode(int buyer)
{
    return QString::fromLatin1(kBuyers[buyer].code);
}

const Place *placeOf(const char *code)
{
    if (!code)
        return nullptr;
    for (const Place &p : kPlaces)
        if (qstrcmp(p.code, code) == 0)
            return &p;
    return nullptr;
}

// ---- Writing ---------------------------------------------------------------

// A plain connection of our own (the auction system's side of the file), with
// one prepared insert per table.
class Writer {
public:
    explicit Writer(const QString &file)
    {
        static QAtomicInteger<quint64> counter;
        m_name = QStringLiteral("gongsa-demo-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000000"));
        if (!db.open())
            throw Error(db.lastError().text(), Error::Kind::Database);
    }
    ~Writer()
    {
        m_inserts.clear();
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen()) {
                if (m_inTransaction)
                    exec(QStringLiteral("ROLLBACK"), false);
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void begin()
    {
        // Take the write lock at once, so a reader meanwhile never sees half a sale.
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        m_inTransaction = true;
    }
    void commit()
    {
        exec(QStringLiteral("COMMIT"));
        m_inTransaction = false;
    }

    void row(const QString &table, const QVariantList &values)
    {
        auto it = m_inserts.find(table);
        if (it == m_inserts.end()) {
            QStringList marks;
            for (int i = 0; i < values.size(); ++i)
                marks << QStringLiteral("?");
            QSqlQuery q(QSqlDatabase::database(m_name, false));
            if (!q.prepare(QStringLiteral("insert into %1 values (%2)").arg(table, marks.join(u','))))
                throw Error(table + QStringLiteral(": ") + q.lastError().databaseText(), Error::Kind::Database);
            it = m_inserts.insert(table, q);
        }
        for (int i = 0; i < values.size(); ++i)
            it->bindValue(i, values.at(i));
        if (!it->exec())
            throw Error(table + QStringLiteral(": ") + it->lastError().databaseText(), Error::Kind::Database);
    }

    QVariant scalar(const QString &sql, const QVariantList &params)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params.at(i));
        if (!q.exec())
            throw Error(q.lastError().databaseText(), Error::Kind::Database);
        return q.next() ? q.value(0) : QVariant();
    }

private:
    void exec(const QString &sql, bool check = true)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql) && check)
            throw Error(sql + QStringLiteral(": ") + q.lastError().databaseText(), Error::Kind::Database);
    }

    QString m_name;
    QHash<QString, QSqlQuery> m_inserts;
    bool m_inTransaction = false;
};

void writeMasters(Writer &w)
{
    for (const Category &c : kCategories)
        w.row(QStringLiteral("godsmast"), {text(c.code), text(c.name), QVariant()});
    for (const Goods &g : kGoods) {
        const QString code = QString::fromLatin1(g.code);
        w.row(QStringLiteral("godsmast"), {code, text(g.name), text(g.kyCode)});
        // The corporation's and the ministry's codes are longer than the files take.
        const QString gongCode = QStringLiteral("6") + code + QStringLiteral("01");
        const QString nongCode = QStringLiteral("08") + code + QStringLiteral("0");
        w.row(QStringLiteral("TB004"), {code, text(g.name), gongCode, nongCode, text(g.unit)});
    }
    w.row(QStringLiteral("TB003"), {QStringLiteral("BOX"), QStringLiteral("상자")});
    w.row(QStringLiteral("TB003"), {QStringLiteral("KG"), QStringLiteral("킬로그램")});
    w.row(QStringLiteral("TB003"), {QStringLiteral("PO"), QStringLiteral("포대")});
    w.row(QStringLiteral("TB003"), {QStringLiteral("EA"), QStringLiteral("개")});
    for (const Shipper &s : kShippers) {
        const QString group = QStringLiteral("G") + QString::fromLatin1(s.code).mid(1);
        if (!s.name) {
            // Unknown to the real-time masters, but the settlement side knows
            // every shipper: a settlement run stops on a missing JUMIN or name.
            w.row(QStringLiteral("TB013"), {text(s.code), group, QStringLiteral("1"), QStringLiteral("02")});
            w.row(QStringLiteral("TB058"), {group, QStringLiteral("개인출하자"), QStringLiteral("8001011000000"), QVariant()});
            continue;
        }
        w.row(QStringLiteral("assomast"), {text(s.kind), text(s.code), text(s.name), text(s.tel), text(s.post), text(s.addr)});
        w.row(QStringLiteral("TB013"), {text(s.code), group, text(s.shipGb), text(s.ytGb)});
        w.row(QStringLiteral("TB058"), {group, QString::fromUtf8(s.name).trimmed(), text(s.jumin), text(s.url)});
    }
    for (const Farm &f : kFarms) {
        const Shipper &s = kShippers[f.shipper];
        if (!s.name)
            continue;
        w.row(QStringLiteral("farmmast"), {text(s.kind), text(s.code), text(f.code), text(f.name), text(f.place)});
    }
    for (const Place &p : kPlaces) {
        w.row(QStringLiteral("s_place"), {text(p.code), text(p.post), text(p.name)});
        w.row(QStringLiteral("TB005"), {text(p.home), QString::fromUtf8(p.name), text(p.post)});
    }
    for (const Buyer &b : kBuyers) {
        w.row(QStringLiteral("amermast"), {text(b.code), text(b.name), text(b.prNo)});
        if (b.mngCode)
            w.row(QStringLiteral("TB011"), {text(b.code), text(b.name), text(b.mngCode)});
    }
    for (const Auctioneer &a : kAuctioneers)
        w.row(QStringLiteral("TB017"), {text(a.id), text(a.name)});
}

// ---- Sales -----------------------------------------------------------------

struct Entry {
    QDate day;
    int number = 0;          // within the day
    QChar letter;
    QString innum;
    QString userId;
    int shipper = 0;
    bool split = false;      // INGB '2': lots of one consignment sold as one
};

struct Sale {
    int entry = 0;           // index into the entries
    int inseq = 1;
    int aunum = 1;
    int goods = 0;
    int farm = 0;
    int qty = 1;
    qint64 price = 0;        // 0: not sold
    int buyer = 0;
    QDateTime time;
    QString orgnum;
    QString kind;            // sale kind: '1' auction, '2' fixed price
    QString quality;
    bool firstOfLot = true;  // TB019 has one row per lot
    bool pending = false;
};

struct Auction {
    QVector<Entry> entries;
    QVector<Sale> sales;
};

QString yyyymmdd(const QDate &d) { return d.toString(QStringLiteral("yyyyMMdd")); }
QString stamp(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

qint64 roundedPrice(Rng &rng, const Goods &g)
{
    return qint64(rng.between(g.minPrice / 100, g.maxPrice / 100)) * 100;
}

int farmOf(Rng &rng, int shipper)
{
    QVector<int> mine;
    for (int i = 0; i < countOf(kFarms); ++i)
        if (kFarms[i].shipper == shipper)
            mine << i;
    return mine.at(rng.below(int(mine.size())));
}

int shipperFor(Rng &rng)
{
    // The unregistered shipper turns up now and then only.
    const int registered = countOf(kShippers) - 1;
    return rng.chance(3) ? registered : rng.below(registered);
}

Entry makeEntry(Rng &rng, const QDate &day, int number)
{
    Entry e;
    e.day = day;
    e.number = number;
    e.letter = QChar(u'A' + rng.below(7));
    e.innum = e.letter + day.toString(QStringLiteral("yyMMdd")) + QString::number(number).rightJustified(3, u'0');
    const int a = e.letter.unicode() - u'A';
    e.userId = a < countOf(kAuctioneers) ? QString::fromLatin1(kAuctioneers[a].id) : QStringLiteral("U09");
    e.shipper = shipperFor(rng);
    e.split = e.letter == u'A' && rng.chance(50);
    return e;
}

// The sales of one entry: one to three lots, a lot now and then sold to two
// buyers; the lots of a split entry share goods, price and buyer.
void makeSales(Rng &rng, Auction &a, int entryIndex, QDateTime &clock, int &orgnumCounter)
{
    const Entry &e = a.entries.at(entryIndex);
    const int lots = e.split ? rng.between(2, 3) : rng.between(1, 3);
    Sale shared;
    shared.goods = rng.below(countOf(kGoods));
    shared.price = roundedPrice(rng, kGoods[shared.goods]);
    shared.buyer = rng.below(countOf(kBuyers));
    for (int lot = 1; lot <= lots; ++lot) {
        const int goods = e.split ? shared.goods : rng.below(countOf(kGoods));
        const int farm = farmOf(rng, e.shipper);
        const int aunums = !e.split && rng.chance(20) ? 2 : 1;
        for (int au = 1; au <= aunums; ++au) {
            Sale s;
            s.entry = entryIndex;
            s.inseq = lot;
            s.aunum = au;
            s.goods = goods;
            s.farm = farm;
            s.qty = rng.between(1, 60);
            s.price = e.split ? shared.price : (rng.chance(5) ? 0 : roundedPrice(rng, kGoods[goods]));
            s.buyer = e.split ? shared.buyer : rng.below(countOf(kBuyers));
            clock = clock.addSecs(rng.between(20, 150));
            s.time = clock;
            ++orgnumCounter;
            s.orgnum = rng.chance(4) ? QString()
                                     : QStringLiteral("W") + e.day.toString(QStringLiteral("yyMMdd"))
                                           + QString::number(orgnumCounter).rightJustified(4, u'0');
            s.kind = rng.chance(85) ? QStringLiteral("1") : QStringLiteral("2");
            static const char *const qualities[] = {"특", "상", "보"};
            s.quality = QString::fromUtf8(qualities[rng.below(3)]);
            s.firstOfLot = au == 1;
            a.sales << s;
        }
    }
}

void writeEntry(Writer &w, const Entry &e)
{
    const Shipper &s = kShippers[e.shipper];
    w.row(QStringLiteral("TB026"), {e.day.toString(QStringLiteral("yyyy-MM-dd")), e.innum, e.userId});
    w.row(QStringLiteral("TB018"), {e.innum, text(s.code), e.split ? QStringLiteral("2") : QStringLiteral("1")});
}

// One sale as the auction system keeps it: lot, sale row and detail row.
void writeSale(Writer &w, const Entry &e, const Sale &s)
{
    const Goods &g = kGoods[s.goods];
    const Farm &f = kFarms[s.farm];
    const Shipper &sh = kShippers[e.shipper];
    const Place *place = placeOf(f.place);
    const double kg = g.tenthKg / 10.0;
    const qint64 amount = s.price * s.qty;
    if (s.firstOfLot)
        // The settlement side knows every lot's place of origin (a missing
        // POST stops a settlement run); only the real-time masters have gaps.
        w.row(QStringLiteral("TB019"), {e.innum, s.inseq, text(g.code), kg, text(place ? place->home : kPlaces[0].home)});
    w.row(QStringLiteral("TB027_VJ"), {e.innum, s.inseq, s.aunum, s.kind, s.qty, s.price, amount, (amount * 7 + 50) / 100,
                                       text(kBuyers[s.buyer].code), stamp(s.time), s.orgnum});
    const QString deNo = QString::number(e.number).rightJustified(4, u'0');
    w.row(QStringLiteral("Detltrns"),
          {yyyymmdd(e.day), deNo, s.inseq, s.aunum, s.kind, text(g.code), kg, text(g.unit), QStringLiteral("01"),
           QStringLiteral("1"), s.quality, QString(), s.qty, s.price, text(kBuyers[s.buyer].code), text(sh.code),
           (g.tenthKg * s.qty) / 10.0, amount, text(f.code), text(f.name), text(sh.kind)});
}

void writeQueueRow(Writer &w, const Entry &e, const Sale &s)
{
    w.row(QStringLiteral("s_real_home"), {yyyymmdd(e.day), QString::number(e.number).rightJustified(4, u'0'), s.inseq,
                                          s.aunum, stamp(s.time), s.pending ? QStringLiteral("1") : QStringLiteral("2")});
}

// ---- Corrections -----------------------------------------------------------

struct Corrections {
    int nextSid = 1;
    QHash<int, int> lastSid; // sale index -> its latest log row
};

// The log row of a sale's state before its first correction.
int stateRow(Writer &w, Corrections &c, const Auction &a, int saleIndex)
{
    if (auto it = c.lastSid.constFind(saleIndex); it != c.lastSid.constEnd())
        return *it;
    const Sale &s = a.sales.at(saleIndex);
    const int sid = c.nextSid++;
    w.row(QStringLiteral("TB021"), {sid, stamp(s.time), s.qty, text(kBuyers[s.buyer].code)});
    c.lastSid.insert(saleIndex, sid);
    return sid;
}

struct Change {
    QString gb;
    QString before;
    QString after;
    QString memo;
    QString code;
    QString bidman;
};

void logCorrection(Writer &w, Corrections &c, const Auction &a, int saleIndex, const QDateTime &when, const Change &ch)
{
    const Sale &s = a.sales.at(saleIndex);
    const Entry &e = a.entries.at(s.entry);
    const int before = stateRow(w, c, a, saleIndex);
    const int sid = c.nextSid++;
    w.row(QStringLiteral("TB021"), {sid, stamp(when), s.qty, text(kBuyers[s.buyer].code)});
    w.row(QStringLiteral("TB021_V2"), {sid, stamp(when), e.innum, s.inseq, s.aunum, ch.gb, ch.before, ch.after, ch.memo,
                                       ch.code, before, e.userId, ch.bidman});
    c.lastSid.insert(saleIndex, sid);
}

// Corrections of a day's sent sales: buyer, unit price, cancellation, now and
// then two on one sale, and a split entry's lots corrected together. The sale
// rows are changed to match before they are written.
void correctDay(Rng &rng, Writer &w, Corrections &c, Auction &a, int firstSale, int endSale, bool today)
{
    QVector<int> candidates;
    QMap<int, QVector<int>> splitLots; // entry -> its sales, in entry order
    for (int i = firstSale; i < endSale; ++i) {
        const Sale &s = a.sales.at(i);
        if (s.pending || s.price == 0)
            continue;
        if (a.entries.at(s.entry).split)
            splitLots[s.entry] << i;
        else
            candidates << i;
    }
    auto when = [&](const Sale &s) {
        // Corrections of earlier days come partly on the next morning.
        if (!today && rng.chance(20))
            return QDateTime(s.time.date().addDays(1), QTime(9, rng.below(60), rng.below(60)));
        return s.time.addSecs(rng.between(600, 5400));
    };
    const int n = qMin(int(candidates.size()), rng.between(3, 5));
    static const char *const kinds[] = {"1", "2", "03"};
    for (int k = 0; k < n; ++k) {
        const int idx = candidates.takeAt(rng.below(int(candidates.size())));
        stateRow(w, c, a, idx); // before the sale changes
        Sale &s = a.sales[idx];
        const QString gb = QString::fromLatin1(kinds[k < 3 ? k : rng.below(3)]);
        QDateTime at = when(s);
        const int rounds = gb != u"03" && rng.chance(30) ? 2 : 1;
        QString kind = gb;
        for (int r = 0; r < rounds; ++r) {
            Change ch;
            if (kind == u"1") {
                const int old = s.buyer;
                s.buyer = (old + 1 + rng.below(countOf(kBuyers) - 1)) % countOf(kBuyers);
                ch = {kind, buyerCode(old), buyerCode(s.buyer),
                      QStringLiteral("중매인 착오 정정"), QStringLiteral("01"), buyerCode(old)};
            } else if (kind == u"2") {
                const qint64 old = s.price;
                s.price = qMax<qint64>(100, (old * rng.between(80, 120) / 100) / 100 * 100);
                if (s.price == old)
                    s.price += 100;
                ch = {kind, QString::number(old), QString::number(s.price), QStringLiteral("단가 착오 정정"),
                      QStringLiteral("02"), buyerCode(s.buyer)};
            } else {
                // The unit price stays; nothing was sold.
                ch = {kind, QString::number(s.qty), QStringLiteral("0"), QStringLiteral("경매 취소(유찰 처리)"),
                      QStringLiteral("03"), buyerCode(s.buyer)};
                s.qty = 0;
                logCorrection(w, c, a, idx, at, ch);
                break;
            }
            logCorrection(w, c, a, idx, at, ch);
            at = at.addSecs(rng.between(60, 900));
            kind = kind == u"1" ? QStringLiteral("2") : QStringLiteral("1");
        }
    }
    // Split entries: every lot gets the same price correction, seconds apart.
    for (auto it = splitLots.cbegin(); it != splitLots.cend(); ++it) {
        if (it->size() < 2 || !rng.chance(70))
            continue;
        const Sale &first = a.sales.at(it->first());
        const qint64 old = first.price;
        const qint64 now = old + 100 * rng.between(1, 20);
        QDateTime at = first.time.addSecs(rng.between(600, 3000));
        int lot = 0;
        for (int idx : *it) {
            stateRow(w, c, a, idx);
            Sale &s = a.sales[idx];
            s.price = now;
            logCorrection(w, c, a, idx, at,
                          {QStringLiteral("2"), QString::number(old), QString::number(now),
                           QStringLiteral("분할 출하 단가 정정 %1").arg(++lot), QStringLiteral("02"),
                           buyerCode(s.buyer)});
            at = at.addSecs(rng.between(1, 20));
        }
    }
}

void writeDemo(Writer &w, quint32 seed, const QDate &today)
{
    Rng rng(seed);
    writeMasters(w);
    Auction a;
    Corrections c;
    constexpr int kDays = 5;
    for (int d = kDays - 1; d >= 0; --d) {
        const QDate day = today.addDays(-d);
        const bool isToday = d == 0;
        const int firstEntry = int(a.entries.size());
        const int firstSale = int(a.sales.size());
        QDateTime clock(day, QTime(5, 0, 0));
        int orgnums = 0;
        const int entries = rng.between(8, 12);
        for (int n = 1; n <= entries; ++n) {
            a.entries << makeEntry(rng, day, n);
            makeSales(rng, a, int(a.entries.size()) - 1, clock, orgnums);
        }
        if (isToday) {
            // An unsold lot still waiting in the queue: the record builder skips it.
            Entry e = makeEntry(rng, day, entries + 1);
            e.shipper = 0;
            e.split = false;
            a.entries << e;
            Sale s;
            s.entry = int(a.entries.size()) - 1;
            s.goods = 0;
            s.farm = farmOf(rng, 0);
            s.qty = 3;
            s.price = 0;
            s.buyer = 0;
            clock = clock.addSecs(60);
            s.time = clock;
            s.orgnum = QStringLiteral("W") + day.toString(QStringLiteral("yyMMdd")) + QStringLiteral("9999");
            s.kind = QStringLiteral("1");
            s.quality = QStringLiteral("상");
            a.sales << s;
        }
        const int endSale = int(a.sales.size());
        // Today the last sales still wait in the queue; everything before went out.
        if (isToday)
            for (int i = qMax(firstSale, endSale - 7); i < endSale; ++i)
                a.sales[i].pending = true;

        // The queue as the transmissions left it: numbers for the records written.
        int number = 0;
        for (int i = firstSale; i < endSale; ++i) {
            const Sale &s = a.sales.at(i);
            writeQueueRow(w, a.entries.at(s.entry), s);
            if (!s.pending && s.price > 0)
                w.row(QStringLiteral("real_seq"), {yyyymmdd(day), ++number});
        }
        if (isToday) {
            // A queue row whose sale has no detail row.
            w.row(QStringLiteral("s_real_home"), {yyyymmdd(day), QStringLiteral("9999"), 1, 1,
                                                  stamp(clock.addSecs(30)), QStringLiteral("1")});
        }

        correctDay(rng, w, c, a, firstSale, endSale, isToday);
        for (int i = firstEntry; i < int(a.entries.size()); ++i)
            writeEntry(w, a.entries.at(i));
        for (int i = firstSale; i < endSale; ++i)
            writeSale(w, a.entries.at(a.sales.at(i).entry), a.sales.at(i));
    }
}

// A database file with the journal, write-ahead log and shared-memory index
// SQLite may keep beside it.
void removeDatabaseFiles(const QString &file)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

} // namespace

void demoInit(const QString &file, quint32 seed, bool overwrite)
{
    const QFileInfo fi(file);
    if (fi.exists() && !overwrite)
        throw Error(QStringLiteral("파일이 이미 있습니다: %1 (덮어쓰려면 --force)").arg(file), Error::Kind::File);
    if (fi.exists() && !fi.isFile())
        throw Error(QStringLiteral("파일이 아닙니다: %1").arg(file), Error::Kind::File);
    // Built beside the target and put in place only when complete.
    const QString temp = fi.absoluteFilePath() + QStringLiteral(".new");
    removeDatabaseFiles(temp);
    createAuctionDatabase(temp);
    try {
        Writer w(temp);
        w.begin();
        writeDemo(w, seed, Clock::today());
        w.commit();
    } catch (...) {
        removeDatabaseFiles(temp);
        throw;
    }
    if (fi.exists() && !QFile::remove(fi.absoluteFilePath())) {
        QFile::remove(temp);
        throw Error(QStringLiteral("파일을 바꿀 수 없습니다: %1").arg(file), Error::Kind::File);
    }
    // A journal or write-ahead log a crash left beside the old file would be
    // played into the new one.
    removeDatabaseFiles(fi.absoluteFilePath());
    if (!QFile::rename(temp, fi.absoluteFilePath())) {
        QFile::remove(temp);
        throw Error(QStringLiteral("파일을 만들 수 없습니다: %1").arg(file), Error::Kind::File);
    }
}

void demoFeed(const QString &file, int count, quint32 seed)
{
    if (count < 1)
        throw Error(QStringLiteral("추가할 건수는 1 이상이어야 합니다: %1").arg(count), Error::Kind::General);
    const QFileInfo fi(file);
    if (!fi.exists() || !fi.isFile())
        throw Error(QStringLiteral("데이터베이스 파일이 없습니다: %1").arg(file), Error::Kind::File);
    Rng rng(seed);
    Writer w(fi.absoluteFilePath());
    w.begin();
    const QDateTime now = Clock::now();
    const QDate day = now.date();
    const QVariant last = w.scalar(QStringLiteral("select max(cast(de_no as integer)) from Detltrns where de_date = ?"),
                                   {yyyymmdd(day)});
    const QVariant lastQueued = w.scalar(
        QStringLiteral("select max(cast(h_no as integer)) from s_real_home where h_date = ? and h_no <> '9999'"),
        {yyyymmdd(day)});
    int number = qMax(last.isNull() ? 0 : last.toInt(), lastQueued.isNull() ? 0 : lastQueued.toInt());
    Auction a;
    int orgnums = 5000 + number;
    QDateTime clock(day, now.time().addMSecs(-now.time().msec()));
    for (int i = 0; i < count; ++i) {
        Entry e = makeEntry(rng, day, ++number);
        e.split = false;
        a.entries << e;
        Sale s;
        s.entry = int(a.entries.size()) - 1;
        s.goods = rng.below(countOf(kGoods));
        s.farm = farmOf(rng, e.shipper);
        s.qty = rng.between(1, 60);
        s.price = roundedPrice(rng, kGoods[s.goods]);
        s.buyer = rng.below(countOf(kBuyers));
        s.time = clock;
        clock = clock.addSecs(1);
        s.orgnum = QStringLiteral("W") + day.toString(QStringLiteral("yyMMdd"))
            + QString::number(++orgnums).rightJustified(4, u'0');
        s.kind = QStringLiteral("1");
        s.quality = QStringLiteral("특");
        s.pending = true;
        writeEntry(w, e);
        writeSale(w, e, s);
        writeQueueRow(w, e, s);
    }
    w.commit();
}

} // namespace gongsa
