// The conversion runs: which days get files, what an older file of a day
// goes through, the progress and pointer callbacks, and the error path.

#include "exportfixture.h"

#include "export/conversionrun.h"
#include "export/exportside.h"

#include <QtTest>

using namespace gongsa;
using namespace gongsa::test;

namespace {

QStringList noMasters()
{
    QStringList o;
    for (const TableDef &t : masterTables())
        o << t.table + QStringLiteral(".*=omit");
    o << QStringLiteral("M.*=omit");
    return o;
}

// One settlement sale of `day` (sale rows only).
QStringList sale(const QString &day, const QString &innum, int inseq, int aunum, const QStringList &more = {})
{
    const Values v = applied(baseSale(), QStringList{QStringLiteral("TB026.AUDATE='%1'").arg(day),
                                                     QStringLiteral("INNUM='%1'").arg(innum),
                                                     QStringLiteral("INSEQ=%1").arg(inseq),
                                                     QStringLiteral("TB027_VJ.AUNUM=%1").arg(aunum)}
                                             + more);
    return insertsFor(saleTables(), v);
}

QStringList masters()
{
    return insertsFor(masterTables(), baseSale());
}

// One correction logged on `day` (the first also brings the masters).
QStringList correctionOn(const QString &day, int sid, const QString &innum, bool withMasters)
{
    QStringList o{QStringLiteral("TB021_V2.SID=%1").arg(sid),
                  QStringLiteral("TB021_V2.DTIME='%1 10:00:00'").arg(day),
                  QStringLiteral("TB021_V2.BEFORESID=%1").arg(sid - 1),
                  QStringLiteral("TB021.SID=%1").arg(sid),
                  QStringLiteral("K.SID=%1").arg(sid - 1),
                  QStringLiteral("INNUM='%1'").arg(innum),
                  QStringLiteral("TB026.*=omit")};
    if (!withMasters)
        o << noMasters();
    return correctionInserts(applied(baseCorrection(), o));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString js(const ExportFixture &fx, const QString &compact)
{
    return fx.settlementDir() + QStringLiteral("/JS09") + compact + QStringLiteral(".txt");
}

} // namespace

class ExportRunsTest : public QObject {
    Q_OBJECT

private slots:
    void oneDay();
    void threeDaysMiddleEmpty_data();
    void threeDaysMiddleEmpty();
    void endBeforeStart();
    void noneAtAll();
    void zeroAmountSalesLeaveNoFile();
    void monthEnd();
    void convertedTwiceReplaces();
    void failureMidDayKeepsOlderFile();
    void failureOnLaterDayKeepsEarlierDays();
    void missingFolderNamed();
    void datesNotDates_data();
    void datesNotDates();
};

void ExportRunsTest::oneDay()
{
    ExportFixture fx;
    fx.exec(masters() + sale("2005-01-02", "C05000002", 1, 5) + sale("2005-01-02", "B05000123", 2, 3)
            + sale("2005-01-02", "B05000123", 1, 9, {"TB026.*=omit", "TB018.*=omit"}) + sale("2005-01-03", "B05000999", 1, 1));
    RecordingView view;
    const ConversionOutcome out =
        runConversion(settlementSide(), fx.settings(), "2005-01-02", "2005-01-02", view);
    QVERIFY2(out.completed, qPrintable(out.message));
    QCOMPARE(view.messages, QStringList{"변환작업이 완료 되었습니다..!!"});
    QCOMPARE(view.events, (QStringList{"hourglass", "range 0 3", "value 0", "value 3", "message", "normal"}));
    QCOMPARE(filesIn(fx.settlementDir()), QStringList{"JS0920050102.txt"});
    const QList<QByteArray> lines = readAll(js(fx, "20050102")).split('\n');
    QCOMPARE(lines.size(), 4); // three lines and what follows the last LF
    QVERIFY(lines.at(3).isEmpty());
    // INNUM, INSEQ, AUNUM order; every line ends in CR LF.
    QCOMPARE(lines.at(0).mid(29, 15), QByteArray("B0001230001    "));
    QCOMPARE(lines.at(1).mid(29, 15), QByteArray("B0001230002    "));
    QCOMPARE(lines.at(2).mid(29, 15), QByteArray("C0000020001    "));
    for (int i = 0; i < 3; ++i)
        QVERIFY(lines.at(i).endsWith('\r'));
}

void ExportRunsTest::threeDaysMiddleEmpty_data()
{
    QTest::addColumn<bool>("settlement");
    QTest::newRow("settlement") << true;
    QTest::newRow("correction") << false;
}

void ExportRunsTest::threeDaysMiddleEmpty()
{
    QFETCH(bool, settlement);
    ExportFixture fx;
    const QString dir = settlement ? fx.settlementDir() : fx.correctionDir();
    const QString prefix = settlement ? QStringLiteral("JS09") : QStringLiteral("JJ09");
    if (settlement)
        fx.exec(masters() + sale("2005-01-01", "B05000001", 1, 1) + sale("2005-01-03", "B05000003", 1, 1));
    else
        fx.exec(correctionOn("2005-01-01", 101, "B04000055", true)
                + correctionOn("2005-01-03", 301, "B04000077", false));
    const QByteArray older("older file of the middle day\r\n");
    writeFile(dir + u'/' + prefix + "20050102.txt", older);

    RecordingView view;
    const ConversionOutcome out = runConversion(settlement ? settlementSide() : correctionSide(), fx.settings(),
                                                "2005-01-01", "2005-01-03", view);
    QVERIFY2(out.completed, qPrintable(out.message));
    QCOMPARE(view.messages.size(), 1);
    QCOMPARE(filesIn(dir), (QStringList{prefix + "20050101.txt", prefix + "20050102.txt", prefix + "20050103.txt"}));
    QCOMPARE(readAll(dir + u'/' + prefix + "20050102.txt"), older);
    QCOMPARE(readAll(dir + u'/' + prefix + "20050101.txt").count("\r\n"), 1);
    QCOMPARE(readAll(dir + u'/' + prefix + "20050103.txt").count("\r\n"), 1);
    QCOMPARE(view.events.count("hourglass"), 2);
    QCOMPARE(view.events.last(), QStringLiteral("normal"));
}

void ExportRunsTest::endBeforeStart()
{
    ExportFixture fx;
    fx.exec(masters() + sale("2005-01-02", "B05000001", 1, 1) + sale("2005-01-03", "B05000002", 1, 1)
            + sale("2005-01-04", "B05000003", 1, 1));
    RecordingView view;
    const ConversionOutcome out =
        runConversion(settlementSide(), fx.settings(), "2005-01-03", "2005-01-01", view);
    QVERIFY(out.completed);
    QCOMPARE(out.message, QStringLiteral("변환작업이 완료 되었습니다..!!"));
    QCOMPARE(filesIn(fx.settlementDir()), QStringList{"JS0920050103.txt"});
}

void ExportRunsTest::noneAtAll()
{
    ExportFixture fx;
    fx.exec(masters() + sale("2005-02-01", "B05000001", 1, 1));
    RecordingView view;
    const ConversionOutcome out =
        runConversion(settlementSide(), fx.settings(), "2005-01-01", "2005-01-05", view);
    QVERIFY(out.completed);
    QCOMPARE(view.events, (QStringList{"message", "normal"}));
    QCOMPARE(view.messages, QStringList{"변환작업이 완료 되었습니다..!!"});
    QCOMPARE(filesIn(fx.settlementDir()), QStringList());
}

void ExportRunsTest::zeroAmountSalesLeaveNoFile()
{
    ExportFixture fx;
    fx.exec(masters() + sale("2005-01-02", "B05000001", 1, 1, {"TB027_VJ.COST=0"})
            + sale("2005-01-02", "B05000002", 1, 1, {"TB027_VJ.COST=-10"}));
    RecordingView view;
    QVERIFY(runConversion(settlementSide(), fx.settings(), "2005-01-02", "2005-01-02", view).completed);
    QCOMPARE(filesIn(fx.settlementDir()), QStringList());
}

void ExportRunsTest::monthEnd()
{
    ExportFixture fx;
    fx.exec(masters() + sale("2004-02-29", "B05000001", 1, 1) + sale("2004-03-01", "B05000002", 1, 1));
    RecordingView view;
    QVERIFY(runConversion(settlementSide(), fx.settings(), "2004-02-28", "2004-03-01", view).completed);
    QCOMPARE(filesIn(fx.settlementDir()), (QStringList{"JS0920040229.txt", "JS0920040301.txt"}));
}

void ExportRunsTest::convertedTwiceReplaces()
{
    ExportFixture fx;
    fx.exec(masters() + sale("2005-01-02", "B05000001", 1, 1) + sale("2005-01-02", "B05000002", 1, 1));
    RecordingView view;
    QVERIFY(runConversion(settlementSide(), fx.settings(), "2005-01-02", "2005-01-02", view).completed);
    const QByteArray first = readAll(js(fx, "20050102"));
    QCOMPARE(first.count("\r\n"), 2);

    fx.exec({"DELETE FROM TB027_VJ WHERE INNUM = 'B05000002'", "UPDATE TB027_VJ SET SBCNT = 99"});
    QVERIFY(runConversion(settlementSide(), fx.settings(), "2005-01-02", "2005-01-02", view).completed);
    const QByteArray second = readAll(js(fx, "20050102"));
    QCOMPARE(second.count("\r\n"), 1);
    QCOMPARE(second.mid(129, 9), QByteArray("000000099"));
    QCOMPARE(filesIn(fx.settlementDir()), QStringList{"JS0920050102.txt"});
}

void ExportRunsTest::failureMidDayKeepsOlderFile()
{
    ExportFixture fx;
    fx.exec(masters() + sale("2005-01-02", "B05000001", 1, 1) + sale("2005-01-02", "B05000002", 4, 6, {"TB027_VJ.SBCNT=NULL"})
            + sale("2005-01-02", "B05000003", 1, 1));
    const QByteArray older("complete file of an earlier run\r\n");
    writeFile(js(fx, "20050102"), older);

    RecordingView view;
    const ConversionOutcome out =
        runConversion(settlementSide(), fx.settings(), "2005-01-02", "2005-01-02", view);
    QVERIFY(!out.completed);
    QCOMPARE(out.message, QStringLiteral("취소가 선택 되었습니다..!!\n"
                                         "2005-01-02, INNUM B05000002 INSEQ 4 AUNUM 6: SBCNT 값이 없습니다(Null)."));
    QCOMPARE(view.events.mid(view.events.size() - 2), (QStringList{"message", "normal"}));
    QCOMPARE(view.lastValue, 1); // the first line was written before the failing row
    QCOMPARE(readAll(js(fx, "20050102")), older);
    QCOMPARE(filesIn(fx.settlementDir()), QStringList{"JS0920050102.txt"});
}

void ExportRunsTest::failureOnLaterDayKeepsEarlierDays()
{
    ExportFixture fx;
    fx.exec(masters() + sale("2005-01-02", "B05000001", 1, 1)
            + sale("2005-01-03", "B05000002", 1, 1, {"TB027_VJ.SCCOST=NULL"})
            + sale("2005-01-04", "B05000003", 1, 1));
    RecordingView view;
    const ConversionOutcome out =
        runConversion(settlementSide(), fx.settings(), "2005-01-02", "2005-01-04", view);
    QVERIFY(!out.completed);
    QVERIFY(out.message.contains("2005-01-03, INNUM B05000002 INSEQ 1 AUNUM 1: "));
    QVERIFY(out.message.contains("SCCOST"));
    // Earlier days complete, later days not converted.
    QCOMPARE(filesIn(fx.settlementDir()), QStringList{"JS0920050102.txt"});
    QCOMPARE(readAll(js(fx, "20050102")).count("\r\n"), 1);
}

void ExportRunsTest::missingFolderNamed()
{
    ExportFixture fx;
    fx.exec(correctionOn("2004-03-07", 101, "B04000055", true));
    QVERIFY(QDir(fx.correctionDir()).removeRecursively());
    RecordingView view;
    const ConversionOutcome out =
        runConversion(correctionSide(), fx.settings(), "2004-03-07", "2004-03-07", view);
    QVERIFY(!out.completed);
    const QStringList lines = out.message.split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("취소가 선택 되었습니다..!!"));
    QVERIFY2(lines.at(1).startsWith("2004-03-07: "), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(1).contains(QDir::toNativeSeparators(fx.correctionDir())), qPrintable(lines.at(1)));
    QVERIFY(!QFileInfo::exists(fx.correctionDir()));
}

void ExportRunsTest::datesNotDates_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("named");

    QTest::newRow("start not a date") << "2005-13-01" << "2005-01-02" << QStringList{} << "2005-13-01";
    QTest::newRow("empty start box") << "____-__-__" << "2005-01-02" << QStringList{} << "____-__-__";
    QTest::newRow("end not a date: start day done")
        << "2005-01-02" << "2005-02-30" << QStringList{"JS0920050102.txt"} << "2005-02-30";
}

void ExportRunsTest::datesNotDates()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, files);
    QFETCH(QString, named);
    ExportFixture fx;
    fx.exec(masters() + sale("2005-01-02", "B05000001", 1, 1) + sale("2005-01-03", "B05000002", 1, 1));
    RecordingView view;
    const ConversionOutcome out = runConversion(settlementSide(), fx.settings(), from, to, view);
    QVERIFY(!out.completed);
    QVERIFY(out.message.startsWith(QStringLiteral("취소가 선택 되었습니다..!!\n")));
    QVERIFY2(out.message.contains(named), qPrintable(out.message));
    QCOMPARE(filesIn(fx.settlementDir()), files);
}

QTEST_GUILESS_MAIN(ExportRunsTest)
#include "test_export_runs.moc"
