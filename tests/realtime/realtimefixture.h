#pragma once

// A small auction database and receiving share in a temporary folder, filled
// by plain SQLite statements, for the real-time tests.

#include "base/settings.h"
#include "db/mduconn.h"
#include "db/schema.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace gongsa::test {

// A SQL literal for a fixture statement: NULL, a number as it stands, or a
// quoted text.
inline QString lit(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toString();
    default: {
        QString s = v.toString();
        s.replace(u'\'', QStringLiteral("''"));
        return u'\'' + s + u'\'';
    }
    }
}

// The base sale of the fixture: every master row present.
struct Sale {
    QString date = QStringLiteral("20100121");
    QString no = QStringLiteral("0012");
    int seq = 1;
    int seq2 = 1;
};

class RealtimeFixture {
public:
    RealtimeFixture()
    {
        dbFile = dir.filePath(QStringLiteral("auction.sqlite"));
        iniFile = dir.filePath(QStringLiteral("gongsa.ini"));
        shareRoot = dir.filePath(QStringLiteral("share"));
        inFolder = QDir(shareRoot).filePath(QStringLiteral("in"));
        logFolder = dir.filePath(QStringLiteral("log"));
        createAuctionDatabase(dbFile);
        QDir().mkpath(inFolder);
        QFile ini(iniFile);
        ini.open(QIODevice::WriteOnly);
        ini.write("[database]\nbackend=sqlite\nfile=auction.sqlite\n\n[realtime]\nshare=share\n\n[log]\nfolder=log\n");
        ini.close();
        mduConn::resetForTesting();
        mduConn::configure(sqliteSettings(dbFile));
    }
    ~RealtimeFixture() { mduConn::resetForTesting(); }

    Settings settings() const { return Settings::load(iniFile); }

    void sql(const QStringList &statements) const { runScript(dbFile, statements); }
    void sql(const QString &statement) const { runScript(dbFile, {statement}); }

    // The masters the base sale joins to, and its detail row.
    void addBaseSale(const Sale &s = Sale()) const
    {
        addMasters();
        addDetail(s);
    }

    void addMasters() const
    {
        sql({QStringLiteral("INSERT INTO assomast (as_kind, as_code, as_name, as_tel, as_post, as_addr1) "
                            "VALUES ('1', 'S01', '가나농협', '051-111-2222', '612020', NULL)"),
             QStringLiteral("INSERT INTO farmmast (ft_kind, ft_asso_code, ft_farm_code, ft_farm_name, ft_sanji) "
                            "VALUES ('1', 'S01', 'F01', '김농부농장', 'P10')"),
             QStringLiteral("INSERT INTO amermast (am_code, am_name, am_pr_no) VALUES ('A01', '중도매인', 'P001')"),
             QStringLiteral("INSERT INTO godsmast (gm_code, gm_name, gm_ky_code) VALUES ('1234567', '배추(상품)', '123456')"),
             QStringLiteral("INSERT INTO godsmast (gm_code, gm_name, gm_ky_code) VALUES ('12300', '채소류', NULL)"),
             QStringLiteral("INSERT INTO s_place (p_code, p_post, p_name) VALUES ('P10', '612020', '부산시 수영구')")});
    }

    void addDetail(const Sale &s = Sale()) const
    {
        sql(QStringLiteral("INSERT INTO Detltrns (de_date, de_no, de_seq, de_seq2, de_s_kind, de_gods_code, de_weight, "
                           "de_unit, de_packing, de_high, de_quality, de_loca, de_quantity, de_price1, de_amer_code, "
                           "de_asso_code, de_ton, de_amt1, de_farm_code, de_farm_name, de_chul_gbn) VALUES "
                           "(%1, %2, %3, %4, '1', '1234567', 12, 'kg', 'BX', '', '특', 'L1', 10, 5000, 'A01', "
                           "'S01', 0.5, 50000, 'F01', '김농부', '1')")
                .arg(lit(s.date), lit(s.no), lit(s.seq), lit(s.seq2)));
    }

    void queue(const QVariant &date, const QVariant &no, const QVariant &seq, const QVariant &seq2,
               const QVariant &stamp = QStringLiteral("2010-01-21 10:11:12"), const QString &tran = QStringLiteral("1")) const
    {
        sql(QStringLiteral("INSERT INTO s_real_home (h_date, h_no, h_seq, h_seq2, h_datetime, h_tran) "
                           "VALUES (%1, %2, %3, %4, %5, %6)")
                .arg(lit(date), lit(no), lit(seq), lit(seq2), lit(stamp), lit(tran)));
    }

    // One column of a query, row after row, in text form ("NULL" for null).
    QStringList column(const QString &query) const
    {
        QStringList out;
        const QString name = QStringLiteral("fixture-read-") + dbFile;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dbFile);
            db.open();
            QSqlQuery q(db);
            if (!q.exec(query))
                out << QStringLiteral("ERROR");
            while (q.next())
                out << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return out;
    }

    QStringList realSeq() const
    {
        return column(QStringLiteral("SELECT r_date || '/' || r_seq FROM real_seq ORDER BY r_date, r_seq"));
    }
    QStringList tranStates() const
    {
        return column(QStringLiteral("SELECT ifnull(h_date, 'NULL') || '-' || ifnull(h_no, 'NULL') || '-' || "
                                     "ifnull(h_seq, 'NULL') || '-' || ifnull(h_seq2, 'NULL') || '=' || h_tran "
                                     "FROM s_real_home ORDER BY h_date, h_no, h_seq, h_seq2"));
    }

    // Every entry of the share's folder "in", hidden ones included, sorted.
    QStringList shareListing() const
    {
        return QDir(inFolder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QByteArray shareFile(const QString &name) const
    {
        QFile f(QDir(inFolder).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return f.readAll();
    }

    QTemporaryDir dir;
    QString dbFile;
    QString iniFile;
    QString shareRoot;
    QString inFolder;
    QString logFolder;
};

// The text in CP949 as iconv encodes it: an encoder independent of ours.
inline QByteArray iconvCp949(const QString &text)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("CP949")});
    p.waitForStarted();
    p.write(text.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray("<iconv failed>");
    return p.readAllStandardOutput();
}

} // namespace gongsa::test
