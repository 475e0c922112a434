// gongsactl settle / correct / totals through the real binary.

#include "exportfixture.h"
#include "gongsactlrun.h"

#include <QProcess>
#include <QtTest>

using namespace gongsa;
using namespace gongsa::test;

namespace {

using Run = CtlRun;

Run gongsactl(const ExportFixture &fx, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), fx.path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return runGongsactl(QStringList{"--config", fx.ini()} + args, fx.path(), env);
}

} // namespace

class ExportCliTest : public QObject {
    Q_OBJECT

private slots:
    void settleWritesTheDay();
    void correctFailureExitsOne();
    void correctWritesTheDay();
    void totals_data();
    void totals();
    void usage_data();
    void usage();
};

void ExportCliTest::settleWritesTheDay()
{
    ExportFixture fx;
    const Values v = baseSale();
    fx.exec(insertsFor(saleTables(), v) + insertsFor(masterTables(), v));
    const Run r = gongsactl(fx, {"settle", "2005-01-01", "2005-01-02"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("변환작업이 완료 되었습니다..!!\n"));
    QCOMPARE(filesIn(fx.settlementDir()), QStringList{"JS0920050102.txt"});
    QCOMPARE(readAll(fx.settlementDir() + "/JS0920050102.txt"),
             iconvCp949(baseSettlementFields().join(QString())) + "\r\n");
}

void ExportCliTest::correctWritesTheDay()
{
    ExportFixture fx;
    fx.exec(correctionInserts(baseCorrection()));
    const Run r = gongsactl(fx, {"correct", "2004-03-07", "2004-03-07"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readAll(fx.correctionDir() + "/JJ0920040307.txt"),
             iconvCp949(baseCorrectionFields().join(QString())) + "\r\n");
}

void ExportCliTest::correctFailureExitsOne()
{
    ExportFixture fx;
    fx.exec(correctionInserts(applied(baseCorrection(), {"TB021_V2.GB='04'"})));
    const QByteArray older("older\r\n");
    {
        QFile f(fx.correctionDir() + "/JJ0920040307.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(older);
    }
    const Run r = gongsactl(fx, {"correct", "2004-03-07", "2004-03-07"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith(QStringLiteral("취소가 선택 되었습니다..!!\n2004-03-07, INNUM B04000055 INSEQ 3 AUNUM 9: ")),
             qPrintable(r.err));
    QVERIFY(r.err.contains("ECODE"));
    QCOMPARE(readAll(fx.correctionDir() + "/JJ0920040307.txt"), older);
    QCOMPARE(filesIn(fx.correctionDir()), QStringList{"JJ0920040307.txt"});
}

void ExportCliTest::totals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");

    QTest::newRow("settlement") << QStringList{"totals", "settle", "2005-01-01", "2005-01-31"} << 0
                                << QStringLiteral("1,210.0\n1,530,000\n");
    QTest::newRow("correction") << QStringList{"totals", "correct", "2004-03-07", "2004-03-07"} << 0
                                << QStringLiteral("100.0\n36,000\n");
    QTest::newRow("end before start") << QStringList{"totals", "settle", "2005-01-31", "2005-01-01"} << 1
                                      << QStringLiteral("찾는 정보가 존재하지 않습니다!!\n");
    QTest::newRow("no corrections") << QStringList{"totals", "correct", "2004-03-08", "2004-03-09"} << 1
                                    << QStringLiteral("찾는 정보가 존재하지 않습니다!!\n");
}

void ExportCliTest::totals()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    ExportFixture fx;
    QStringList s = insertsFor(masterTables(), baseSale());
    s << insertsFor(saleTables(), applied(baseSale(), {"INNUM='B05000001'", "TB019.KG=2.5", "TB027_VJ.SBCNT=4",
                                                       "TB027_VJ.COST=30000"}));
    s << insertsFor(saleTables(), applied(baseSale(), {"INNUM='B05000002'", "TB019.KG=10", "TB027_VJ.SBCNT=120",
                                                       "TB027_VJ.COST=1500000", "TB026.AUDATE='2005-01-20'"}));
    s << insertsFor(correctionTables(), baseCorrection());
    s << insertsFor({previousLogTable()}, {{"TB021.SID", "100"}, {"TB021.SBCNT", "20"}});
    s << insertsFor({{"TB011", {"BROKER", "MNGCODE"}}}, {{"TB011.BROKER", "'BD0'"}, {"TB011.MNGCODE", "'88'"}});
    s << insertsFor(saleTables(), applied(baseCorrection(), {"TB026.*=omit"}));
    fx.exec(s);
    const Run r = gongsactl(fx, args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
}

void ExportCliTest::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("settle without dates") << QStringList{"settle"};
    QTest::newRow("correct with one date") << QStringList{"correct", "2004-03-07"};
    QTest::newRow("totals of nothing") << QStringList{"totals", "all", "2004-03-07", "2004-03-07"};
}

void ExportCliTest::usage()
{
    QFETCH(QStringList, args);
    ExportFixture fx;
    const Run r = gongsactl(fx, args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.err.contains("usage"));
}

QTEST_GUILESS_MAIN(ExportCliTest)
#include "test_export_cli.moc"
