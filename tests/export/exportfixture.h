#pragma once

// Small auction databases for the export tests: one SQLite file made by
// createAuctionDatabase and filled with plain INSERTs, an INI beside it, the
// export root with its two folders, and an independent CP949 encoder (iconv)
// for the expected lines.

#include "testdb.h"

#include "base/settings.h"
#include "db/mduconn.h"
#include "db/schema.h"
#include "export/conversionrun.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVector>
#include <iconv.h>
#include <stdexcept>

namespace gongsa::test {

// CP949 by glibc's iconv, not by the code under test.
inline QByteArray iconvCp949(const QString &text)
{
    iconv_t cd = iconv_open("CP949", "UTF-8");
    if (cd == iconv_t(-1))
        throw std::runtime_error("iconv has no CP949");
    QByteArray in = text.toUtf8();
    QByteArray out(in.size() * 2 + 16, '\0');
    char *src = in.data();
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == size_t(-1))
        throw std::runtime_error("iconv could not encode " + text.toStdString());
    out.resize(out.size() - qsizetype(dstLeft));
    return out;
}

// `text` followed by blanks up to `width` CP949 bytes (as iconv counts them).
inline QString padTo(const QString &text, int width)
{
    QString t = text;
    while (iconvCp949(t).size() < width)
        t += u' ';
    return t;
}

// A row of values for a set of tables: "TABLE.COLUMN" -> SQL literal.
// "TABLE.*" = "omit" leaves that table's row out.
using Values = QMap<QString, QString>;

struct TableDef {
    QString table;
    QStringList columns;
};

inline QStringList insertsFor(const QList<TableDef> &tables, const Values &values)
{
    QStringList out;
    for (const TableDef &t : tables) {
        if (values.value(t.table + QStringLiteral(".*")) == u"omit")
            continue;
        QStringList vals;
        for (const QString &c : t.columns)
            vals << values.value(t.table + u'.' + c, QStringLiteral("NULL"));
        out << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(t.table, t.columns.join(u", "), vals.join(u", "));
    }
    return out;
}

// Overrides written "TABLE.COLUMN=literal" (or "TABLE.*=omit"); "INNUM=" and
// "INSEQ=" set the key in every table that carries it.
inline Values applied(Values base, const QStringList &overrides)
{
    static const QStringList keyTables = {QStringLiteral("TB026"), QStringLiteral("TB027_VJ"),
                                          QStringLiteral("TB019"), QStringLiteral("TB018"),
                                          QStringLiteral("TB021_V2")};
    for (const QString &o : overrides) {
        const int eq = o.indexOf(u'=');
        const QString key = o.left(eq);
        const QString value = o.mid(eq + 1);
        if (key == u"INNUM" || key == u"INSEQ") {
            for (const QString &t : keyTables) {
                if (key == u"INSEQ" && (t == u"TB026" || t == u"TB018"))
                    continue;
                base.insert(t + u'.' + key, value);
            }
        } else {
            base.insert(key, value);
        }
    }
    return base;
}

// Expected fields written "N=text" or "N=text|W" (padded to W bytes).
inline QStringList withFields(QStringList fields, const QStringList &overrides)
{
    for (const QString &o : overrides) {
        const int eq = o.indexOf(u'=');
        const int n = o.left(eq).toInt();
        QString text = o.mid(eq + 1);
        const int bar = text.lastIndexOf(u'|');
        if (bar >= 0) {
            const int width = text.mid(bar + 1).toInt();
            text = padTo(text.left(bar), width);
        }
        fields[n - 1] = text;
    }
    return fields;
}

// ---- The sales of a settlement day -------------------------------------------

inline const QList<TableDef> &saleTables()
{
    static const QList<TableDef> t = {
        {QStringLiteral("TB026"), {QStringLiteral("AUDATE"), QStringLiteral("INNUM"), QStringLiteral("AUDEALER")}},
        {QStringLiteral("TB027_VJ"),
         {QStringLiteral("INNUM"), QStringLiteral("INSEQ"), QStringLiteral("AUNUM"), QStringLiteral("SALEGB"),
          QStringLiteral("SBCNT"), QStringLiteral("SCOST"), QStringLiteral("COST"), QStringLiteral("SCCOST"),
          QStringLiteral("BIDMAN"), QStringLiteral("AUDTIME"), QStringLiteral("ORGNUM")}},
        {QStringLiteral("TB019"),
         {QStringLiteral("INNUM"), QStringLiteral("INSEQ"), QStringLiteral("ITEM"), QStringLiteral("KG"),
          QStringLiteral("HOME")}},
        {QStringLiteral("TB018"), {QStringLiteral("INNUM"), QStringLiteral("SHIPPER"), QStringLiteral("INGB")}},
    };
    return t;
}

inline const QList<TableDef> &masterTables()
{
    static const QList<TableDef> t = {
        {QStringLiteral("TB005"), {QStringLiteral("HOME"), QStringLiteral("HOMENM"), QStringLiteral("POST")}},
        {QStringLiteral("TB013"),
         {QStringLiteral("SHIPPER"), QStringLiteral("GSHIPPER"), QStringLiteral("SHIPGB"), QStringLiteral("YTGB")}},
        {QStringLiteral("TB058"),
         {QStringLiteral("GSHIPPER"), QStringLiteral("SHIPPERNM"), QStringLiteral("JUMIN"), QStringLiteral("URL")}},
        {QStringLiteral("TB011"), {QStringLiteral("BROKER"), QStringLiteral("BROKERNM"), QStringLiteral("MNGCODE")}},
        {QStringLiteral("TB004"),
         {QStringLiteral("ITEM"), QStringLiteral("ITEMNM"), QStringLiteral("GONGCODE"), QStringLiteral("NONGCODE"),
          QStringLiteral("BUNIT")}},
        {QStringLiteral("TB017"), {QStringLiteral("USERID"), QStringLiteral("USERNM")}},
        {QStringLiteral("TB003"), {QStringLiteral("UNIT"), QStringLiteral("UNITNM")}},
    };
    return t;
}

// One sale on 2005-01-02 and the master rows it joins.
inline Values baseSale()
{
    return {
        {QStringLiteral("TB026.AUDATE"), QStringLiteral("'2005-01-02'")},
        {QStringLiteral("TB026.INNUM"), QStringLiteral("'B05000123'")},
        {QStringLiteral("TB026.AUDEALER"), QStringLiteral("'U1'")},
        {QStringLiteral("TB027_VJ.INNUM"), QStringLiteral("'B05000123'")},
        {QStringLiteral("TB027_VJ.INSEQ"), QStringLiteral("7")},
        {QStringLiteral("TB027_VJ.AUNUM"), QStringLiteral("12")},
        {QStringLiteral("TB027_VJ.SALEGB"), QStringLiteral("'1'")},
        {QStringLiteral("TB027_VJ.SBCNT"), QStringLiteral("25")},
        {QStringLiteral("TB027_VJ.SCOST"), QStringLiteral("1500")},
        {QStringLiteral("TB027_VJ.COST"), QStringLiteral("37500")},
        {QStringLiteral("TB027_VJ.SCCOST"), QStringLiteral("1500")},
        {QStringLiteral("TB027_VJ.BIDMAN"), QStringLiteral("'BD1'")},
        {QStringLiteral("TB027_VJ.AUDTIME"), QStringLiteral("'2005-01-02 09:08:07'")},
        {QStringLiteral("TB027_VJ.ORGNUM"), QStringLiteral("'O1'")},
        {QStringLiteral("TB019.INNUM"), QStringLiteral("'B05000123'")},
        {QStringLiteral("TB019.INSEQ"), QStringLiteral("7")},
        {QStringLiteral("TB019.ITEM"), QStringLiteral("'IT01'")},
        {QStringLiteral("TB019.KG"), QStringLiteral("12.34")},
        {QStringLiteral("TB019.HOME"), QStringLiteral("'H1'")},
        {QStringLiteral("TB018.INNUM"), QStringLiteral("'B05000123'")},
        {QStringLiteral("TB018.SHIPPER"), QStringLiteral("'S1'")},
        {QStringLiteral("TB018.INGB"), QStringLiteral("'1'")},
        {QStringLiteral("TB005.HOME"), QStringLiteral("'H1'")},
        {QStringLiteral("TB005.HOMENM"), QStringLiteral("'청송'")},
        {QStringLiteral("TB005.POST"), QStringLiteral("'123-456'")},
        {QStringLiteral("TB013.SHIPPER"), QStringLiteral("'S1'")},
        {QStringLiteral("TB013.GSHIPPER"), QStringLiteral("'G1'")},
        {QStringLiteral("TB013.SHIPGB"), QStringLiteral("'1'")},
        {QStringLiteral("TB013.YTGB"), QStringLiteral("'1'")},
        {QStringLiteral("TB058.GSHIPPER"), QStringLiteral("'G1'")},
        {QStringLiteral("TB058.SHIPPERNM"), QStringLiteral("'홍길동농원'")},
        {QStringLiteral("TB058.JUMIN"), QStringLiteral("'123456-1234567'")},
        {QStringLiteral("TB058.URL"), QStringLiteral("'000111-222333'")},
        {QStringLiteral("TB011.BROKER"), QStringLiteral("'BD1'")},
        {QStringLiteral("TB011.BROKERNM"), QStringLiteral("'중매인'")},
        {QStringLiteral("TB011.MNGCODE"), QStringLiteral("'12-345'")},
        {QStringLiteral("TB004.ITEM"), QStringLiteral("'IT01'")},
        {QStringLiteral("TB004.ITEMNM"), QStringLiteral("'사과'")},
        {QStringLiteral("TB004.GONGCODE"), QStringLiteral("'1234567'")},
        {QStringLiteral("TB004.NONGCODE"), QStringLiteral("'12345678'")},
        {QStringLiteral("TB004.BUNIT"), QStringLiteral("'B'")},
        {QStringLiteral("TB017.USERID"), QStringLiteral("'U1'")},
        {QStringLiteral("TB017.USERNM"), QStringLiteral("'김경매사님'")},
        {QStringLiteral("TB003.UNIT"), QStringLiteral("'B'")},
        {QStringLiteral("TB003.UNITNM"), QStringLiteral("'상자'")},
    };
}

// The 39 fields the base sale gives, written independently of the code.
inline QStringList baseSettlementFields()
{
    return {
        QStringLiteral("20050102090807"), QStringLiteral("20050102"), QStringLiteral("1099017"),
        padTo(QStringLiteral("B0001230007"), 15), padTo(QStringLiteral("12"), 5), QStringLiteral("1"),
        QStringLiteral("2"), QStringLiteral("123456"), QStringLiteral("12345"), padTo(QStringLiteral("IT01"), 10),
        padTo(QStringLiteral("사과"), 20), padTo(QStringLiteral("사과"), 20), QStringLiteral("00012.3"),
        QStringLiteral("11"), QStringLiteral("700"), QStringLiteral("700"), QStringLiteral("70"),
        QStringLiteral("000000025"), QStringLiteral("00001500"), padTo(QStringLiteral("12345"), 11),
        padTo(QStringLiteral("홍길동농원"), 30), padTo(QStringLiteral("홍길동농원"), 16), QStringLiteral("123456"),
        QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("000000000000"), QStringLiteral("000000037500"),
        QStringLiteral("2"), QStringLiteral("000000000"), QStringLiteral("000001500"), QStringLiteral("0000"),
        QStringLiteral("김경매사"), QStringLiteral("9"), QStringLiteral("000000000"), QStringLiteral("2"),
        QStringLiteral("000111-222333"), QStringLiteral("N"), QStringLiteral("1234561234567"),
        QString(23, u' '),
    };
}

// ---- The corrections of a day --------------------------------------------------

inline const QList<TableDef> &correctionTables()
{
    static const QList<TableDef> t = {
        {QStringLiteral("TB021_V2"),
         {QStringLiteral("SID"), QStringLiteral("DTIME"), QStringLiteral("INNUM"), QStringLiteral("INSEQ"),
          QStringLiteral("AUNUM"), QStringLiteral("GB"), QStringLiteral("BEFOREVALUE"),
          QStringLiteral("AFTERVALUE"), QStringLiteral("AMEMO"), QStringLiteral("AMCODE"),
          QStringLiteral("BEFORESID"), QStringLiteral("USERID"), QStringLiteral("BIDMAN")}},
        {QStringLiteral("TB021"),
         {QStringLiteral("SID"), QStringLiteral("DTIME"), QStringLiteral("SBCNT"), QStringLiteral("BIDMAN")}},
    };
    return t;
}

// The log row before a correction (TB021 row K).
inline const TableDef &previousLogTable()
{
    static const TableDef t{QStringLiteral("TB021"),
                            {QStringLiteral("SID"), QStringLiteral("DTIME"), QStringLiteral("SBCNT"),
                             QStringLiteral("BIDMAN")}};
    return t;
}

// One unit-price correction on 2004-03-07 of a sale of 2004-03-06, and the
// rows it joins. "K." keys are the previous log row.
inline Values baseCorrection()
{
    return {
        {QStringLiteral("TB021_V2.SID"), QStringLiteral("101")},
        {QStringLiteral("TB021_V2.DTIME"), QStringLiteral("'2004-03-07 10:20:30'")},
        {QStringLiteral("TB021_V2.INNUM"), QStringLiteral("'B04000055'")},
        {QStringLiteral("TB021_V2.INSEQ"), QStringLiteral("3")},
        {QStringLiteral("TB021_V2.AUNUM"), QStringLiteral("9")},
        {QStringLiteral("TB021_V2.GB"), QStringLiteral("'2'")},
        {QStringLiteral("TB021_V2.BEFOREVALUE"), QStringLiteral("'1800'")},
        {QStringLiteral("TB021_V2.AFTERVALUE"), QStringLiteral("'1500'")},
        {QStringLiteral("TB021_V2.AMEMO"), QStringLiteral("'단가 정정'")},
        {QStringLiteral("TB021_V2.AMCODE"), QStringLiteral("'C1'")},
        {QStringLiteral("TB021_V2.BEFORESID"), QStringLiteral("100")},
        {QStringLiteral("TB021_V2.USERID"), QStringLiteral("'U1'")},
        {QStringLiteral("TB021_V2.BIDMAN"), QStringLiteral("'BD0'")},
        {QStringLiteral("TB021.SID"), QStringLiteral("101")},
        {QStringLiteral("TB021.DTIME"), QStringLiteral("'2004-03-07 10:20:30'")},
        {QStringLiteral("TB021.SBCNT"), QStringLiteral("20")},
        {QStringLiteral("TB021.BIDMAN"), QStringLiteral("'BD1'")},
        {QStringLiteral("K.SID"), QStringLiteral("100")},
        {QStringLiteral("K.DTIME"), QStringLiteral("'2004-03-07 09:15:00'")},
        {QStringLiteral("K.SBCNT"), QStringLiteral("20")},
        {QStringLiteral("K.BIDMAN"), QStringLiteral("'BD0'")},
        {QStringLiteral("TB026.AUDATE"), QStringLiteral("'2004-03-06'")},
        {QStringLiteral("TB026.INNUM"), QStringLiteral("'B04000055'")},
        {QStringLiteral("TB026.AUDEALER"), QStringLiteral("'U1'")},
        {QStringLiteral("TB027_VJ.INNUM"), QStringLiteral("'B04000055'")},
        {QStringLiteral("TB027_VJ.INSEQ"), QStringLiteral("3")},
        {QStringLiteral("TB027_VJ.AUNUM"), QStringLiteral("9")},
        {QStringLiteral("TB027_VJ.SALEGB"), QStringLiteral("'1'")},
        {QStringLiteral("TB027_VJ.SBCNT"), QStringLiteral("20")},
        {QStringLiteral("TB027_VJ.SCOST"), QStringLiteral("1500")},
        {QStringLiteral("TB027_VJ.COST"), QStringLiteral("30000")},
        {QStringLiteral("TB027_VJ.SCCOST"), QStringLiteral("0")},
        {QStringLiteral("TB027_VJ.BIDMAN"), QStringLiteral("'BD1'")},
        {QStringLiteral("TB027_VJ.AUDTIME"), QStringLiteral("'2004-03-06 08:07:06'")},
        {QStringLiteral("TB027_VJ.ORGNUM"), QStringLiteral("'O55'")},
        {QStringLiteral("TB019.INNUM"), QStringLiteral("'B04000055'")},
        {QStringLiteral("TB019.INSEQ"), QStringLiteral("3")},
        {QStringLiteral("TB019.ITEM"), QStringLiteral("'IT02'")},
        {QStringLiteral("TB019.KG"), QStringLiteral("5")},
        {QStringLiteral("TB019.HOME"), QStringLiteral("'H1'")},
        {QStringLiteral("TB018.INNUM"), QStringLiteral("'B04000055'")},
        {QStringLiteral("TB018.SHIPPER"), QStringLiteral("'S1'")},
        {QStringLiteral("TB018.INGB"), QStringLiteral("'1'")},
        {QStringLiteral("TB005.HOME"), QStringLiteral("'H1'")},
        {QStringLiteral("TB005.POST"), QStringLiteral("'123-456'")},
        {QStringLiteral("TB013.SHIPPER"), QStringLiteral("'S1'")},
        {QStringLiteral("TB013.GSHIPPER"), QStringLiteral("'G1'")},
        {QStringLiteral("TB013.SHIPGB"), QStringLiteral("'1'")},
        {QStringLiteral("TB013.YTGB"), QStringLiteral("'1'")},
        {QStringLiteral("TB058.GSHIPPER"), QStringLiteral("'G1'")},
        {QStringLiteral("TB058.SHIPPERNM"), QStringLiteral("'김농부'")},
        {QStringLiteral("TB058.JUMIN"), QStringLiteral("'111111-2222222'")},
        {QStringLiteral("TB058.URL"), QStringLiteral("NULL")},
        {QStringLiteral("TB011.BROKER"), QStringLiteral("'BD1'")},
        {QStringLiteral("TB011.MNGCODE"), QStringLiteral("'77-777'")},
        {QStringLiteral("M.BROKER"), QStringLiteral("'BD0'")},
        {QStringLiteral("M.MNGCODE"), QStringLiteral("'88-888'")},
        {QStringLiteral("TB004.ITEM"), QStringLiteral("'IT02'")},
        {QStringLiteral("TB004.ITEMNM"), QStringLiteral("'배'")},
        {QStringLiteral("TB004.GONGCODE"), QStringLiteral("'55555'")},
        {QStringLiteral("TB004.NONGCODE"), QStringLiteral("'666666'")},
        {QStringLiteral("TB004.BUNIT"), QStringLiteral("'B'")},
        {QStringLiteral("TB017.USERID"), QStringLiteral("'U1'")},
        {QStringLiteral("TB017.USERNM"), QStringLiteral("'박정정'")},
        {QStringLiteral("TB003.UNIT"), QStringLiteral("'B'")},
        {QStringLiteral("TB003.UNITNM"), QStringLiteral("'상자'")},
    };
}

// All rows of one correction: its log rows, its sale and the masters.
inline QStringList correctionInserts(const Values &v)
{
    QStringList s = insertsFor(correctionTables(), v);
    Values k;
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        if (it.key().startsWith(QStringLiteral("K.")))
            k.insert(QStringLiteral("TB021.") + it.key().mid(2), it.value());
        if (it.key().startsWith(QStringLiteral("M.")))
            k.insert(QStringLiteral("TB011.") + it.key().mid(2), it.value());
    }
    if (v.value(QStringLiteral("K.*")) != u"omit")
        s << insertsFor({previousLogTable()}, k);
    if (v.value(QStringLiteral("M.*")) != u"omit")
        s << insertsFor({{QStringLiteral("TB011"), {QStringLiteral("BROKER"), QStringLiteral("MNGCODE")}}}, k);
    s << insertsFor(saleTables(), v) << insertsFor(masterTables(), v);
    return s;
}

inline QStringList baseCorrectionFields()
{
    return {
        QStringLiteral("20040306080706"), QStringLiteral("20040307"), QStringLiteral("1099017"),
        padTo(QStringLiteral("B0000550003"), 15), padTo(QStringLiteral("9"), 5), QStringLiteral("1"),
        QStringLiteral("2"), QStringLiteral("666666"), QStringLiteral("55555"), padTo(QStringLiteral("IT02"), 10),
        padTo(QStringLiteral("배"), 20), padTo(QStringLiteral("배"), 20), QStringLiteral("00005.0"),
        QStringLiteral("11"), QStringLiteral("700"), QStringLiteral("700"), QStringLiteral("70"),
        QStringLiteral("000000020"), QStringLiteral("00001800"), padTo(QStringLiteral("88888"), 11),
        padTo(QStringLiteral("김농부"), 30), padTo(QStringLiteral("김농부"), 16), padTo(QStringLiteral("박정정"), 8),
        QStringLiteral("00001500"), padTo(QStringLiteral("77777"), 11), QStringLiteral("20040307091500"),
        QStringLiteral("20040307"), QStringLiteral("3"), QStringLiteral("002"), padTo(QStringLiteral("단가수정"), 50),
        padTo(QStringLiteral("단가 정정"), 50), padTo(QStringLiteral("박정정"), 8),
    };
}

// ---- The place a test runs in ---------------------------------------------------

class ExportFixture {
public:
    ExportFixture()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary directory");
        m_db = m_dir.filePath(QStringLiteral("auction.sqlite"));
        if (!QFile::copy(emptyDatabase(), m_db))
            throw std::runtime_error("cannot copy the empty database");
        QFile(m_db).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_ini = m_dir.filePath(QStringLiteral("gongsa.ini"));
        QFile f(m_ini);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the INI");
        QTextStream t(&f);
        t << "[database]\nbackend=sqlite\nfile=auction.sqlite\n"
          << "[export]\nroot=GONGSA\n"
          << "[auctioneers]\n"
          << "A=" << auctioneer(u'A') << "\nB=" << auctioneer(u'B') << "\nC=" << auctioneer(u'C')
          << "\nD=" << auctioneer(u'D') << "\nE=" << auctioneer(u'E') << "\n"
          << "[menu]\nexports=true\n";
        t.flush();
        f.close();
        QDir(m_dir.path()).mkpath(QStringLiteral("GONGSA/정산"));
        QDir(m_dir.path()).mkpath(QStringLiteral("GONGSA/정정"));
        mduConn::resetForTesting();
        mduConn::configure(sqliteSettings(m_db));
    }
    ~ExportFixture() { mduConn::resetForTesting(); }

    // createAuctionDatabase once per test program; each fixture gets a copy.
    static QString emptyDatabase()
    {
        static QTemporaryDir dir;
        static const QString file = [] {
            const QString f = dir.filePath(QStringLiteral("empty.sqlite"));
            createAuctionDatabase(f);
            return f;
        }();
        return file;
    }

    static QString auctioneer(QChar letter)
    {
        switch (letter.unicode()) {
        case u'A': return QStringLiteral("가나경매사");
        case u'B': return QStringLiteral("나경매사님");
        case u'C': return QStringLiteral("다경매");
        case u'D': return QStringLiteral("Lee KM");
        case u'E': return QStringLiteral("마경매사");
        default: return QString();
        }
    }

    // In one transaction: a commit per INSERT would sync the disk each time.
    void exec(const QStringList &statements)
    {
        runScript(m_db, QStringList{QStringLiteral("BEGIN")} + statements + QStringList{QStringLiteral("COMMIT")});
    }
    Settings settings() const { return Settings::load(m_ini); }
    QString ini() const { return m_ini; }
    QString db() const { return m_db; }
    QString root() const { return m_dir.filePath(QStringLiteral("GONGSA")); }
    QString settlementDir() const { return root() + QStringLiteral("/정산"); }
    QString correctionDir() const { return root() + QStringLiteral("/정정"); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_db;
    QString m_ini;
};

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Every file in a folder, temporaries included.
inline QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// What a run showed, in order.
class RecordingView : public ConversionView {
public:
    QStringList events;
    QStringList messages;
    int maximum = -1;
    int lastValue = -1;
    void setProgressRange(int minimum, int max) override
    {
        events << QStringLiteral("range %1 %2").arg(minimum).arg(max);
        maximum = max;
    }
    void setProgressValue(int value) override
    {
        if (value == 0 || value == maximum)
            events << QStringLiteral("value %1").arg(value);
        lastValue = value;
    }
    void showHourglass() override { events << QStringLiteral("hourglass"); }
    void showNormalPointer() override { events << QStringLiteral("normal"); }
    void showMessage(const QString &text) override
    {
        events << QStringLiteral("message");
        messages << text;
    }
};

} // namespace gongsa::test
