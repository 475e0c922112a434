// STD24 and STD25 in the real main window (offscreen): controls and grid
// columns, geometry, focus fills, keys, search, totals, cancel and convert.
// Message boxes are answered through MsgBox's recording.

#include "exportfixture.h"

#include "base/clock.h"
#include "export/exportwindow.h"
#include "shell/fwgrid.h"
#include "shell/maskdatebox.h"
#include "shell/mdimain.h"
#include "shell/msgbox.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace gongsa;
using namespace gongsa::test;

namespace {

QStringList texts(const QList<MsgBox::Shown> &shown)
{
    QStringList t;
    for (const MsgBox::Shown &s : shown)
        t << s.text;
    return t;
}

} // namespace

class ExportWindowsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ExportFixture> m_fx;
    mdiMain *m_main = nullptr;

    // Opens the window through the main menu and waits until it has the focus.
    ExportWindow *open(bool settlement)
    {
        (settlement ? m_main->mnuJung() : m_main->munJungJung())->trigger();
        auto *w = qobject_cast<ExportWindow *>(
            m_main->exportWindow(settlement ? mdiMain::ExportWindow::Settlement : mdiMain::ExportWindow::Correction));
        if (w && !QTest::qWaitFor([w] { return w->mebSDate()->hasFocus(); }, 5000))
            return nullptr;
        return w;
    }

    void typeDates(ExportWindow *w, const QString &from, const QString &to)
    {
        w->mebSDate()->setMaskText(from);
        w->mebEDate()->setMaskText(to);
    }

    void fillSales()
    {
        QStringList s = insertsFor(masterTables(), baseSale());
        s << insertsFor(saleTables(), applied(baseSale(), {"INNUM='B05000001'", "TB019.KG=2.5", "TB027_VJ.SBCNT=4",
                                                           "TB027_VJ.COST=30000"}));
        s << insertsFor(saleTables(), applied(baseSale(), {"INNUM='B05000002'", "TB019.KG=10", "TB027_VJ.SBCNT=120",
                                                           "TB027_VJ.COST=1500000", "TB026.AUDATE='2005-01-03'"}));
        m_fx->exec(s);
    }

private slots:
    void init()
    {
        Clock::setNowForTesting([] { return QDateTime(QDate(2005, 1, 2), QTime(9, 30)); });
        MsgBox::setRecording(true);
        MsgBox::takeShown();
        m_fx = std::make_unique<ExportFixture>();
        registerExportWindows();
        m_main = new mdiMain(m_fx->settings());
        m_main->show();
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
    }

    void cleanup()
    {
        delete m_main;
        m_main = nullptr;
        m_fx.reset();
        MsgBox::takeShown();
        Clock::setNowForTesting({});
    }

    void layout_data();
    void layout();
    void std24Columns();
    void std25Columns();
    void focusFills();
    void enterMovesAndChecks();
    void searchFillsByPositionAndTotals();
    void searchFillsByName();
    void notFoundKeepsTotals();
    void searchChecksStartDate();
    void databaseErrorOnSearch();
    void cancelResets();
    void keys();
    void convertWritesFiles();
    void closeClearsStatusPanel();
};

void ExportWindowsTest::layout_data()
{
    QTest::addColumn<bool>("settlement");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::newRow("STD24") << true << "STD24" << "정산 자료 전송" << 1018;
    QTest::newRow("STD25") << false << "STD25" << "정정 자료 전송" << 1019;
}

void ExportWindowsTest::layout()
{
    QFETCH(bool, settlement);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, width);
    ExportWindow *w = open(settlement);
    QVERIFY(w);
    QCOMPARE(w->objectName(), name);
    QCOMPARE(w->windowTitle(), caption);
    // Left 10, Top 10 twips and the size in twips, at 96 dpi.
    QCOMPARE(w->logicalDpiX(), 96);
    auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QVERIFY(frame);
    QCOMPARE(frame->geometry(), QRect(1, 1, width, 619));

    const QMap<QString, QString> captions = {
        {"lblDate", "작업일자"}, {"Label2", "~"}, {"Label1", "합     계"}, {"cmdSearch", "조회(F9)"},
        {"cmdStart", "변환"}, {"cmdCancel", "취소(Esc)"}, {"cmdExit", "종료(F4)"}, {"cmdPrint", "출력(F10)"}};
    for (auto it = captions.cbegin(); it != captions.cend(); ++it) {
        QWidget *c = w->findChild<QWidget *>(it.key());
        QVERIFY2(c, qPrintable(it.key()));
        if (auto *l = qobject_cast<QLabel *>(c))
            QCOMPARE(l->text(), it.value());
        else
            QCOMPARE(qobject_cast<QPushButton *>(c)->text(), it.value());
    }
    QVERIFY(w->findChild<QProgressBar *>("pgsBar"));
    QCOMPARE(w->lblsTon()->text(), QString()); // blank until the first search or cancel
    QCOMPARE(w->lblsAmt()->text(), QString());

    // Tab order from the start box.
    QList<QWidget *> order;
    QWidget *c = w->mebSDate();
    for (int i = 0; i < 6; ++i) {
        order << c;
        do
            c = c->nextInFocusChain();
        while (!(c->focusPolicy() & Qt::TabFocus) || !w->isAncestorOf(c));
    }
    QCOMPARE(order, (QList<QWidget *>{w->mebSDate(), w->mebEDate(), w->cmdSearch(), w->cmdStart(),
                                     w->cmdCancel(), w->cmdExit()}));
    QCOMPARE(c, static_cast<QWidget *>(w->mebSDate()));

    FwGrid *g = w->fwgQDetl();
    QCOMPARE(g->gridModel()->backColorOdd(), QColor(192, 255, 192));
    QCOMPARE(g->splitterColumns(), 5);
}

void ExportWindowsTest::std24Columns()
{
    const ExportWindowConfig c = std24Config();
    QCOMPARE(c.columns.size(), 22);
    QStringList headers;
    QList<int> widths;
    for (const FwGridColumn &col : c.columns) {
        headers << col.header;
        widths << col.widthTwips;
        QVERIFY(col.field.isEmpty() && col.sourceIndex < 0); // by position
        QCOMPARE(col.captionAlignment, 2);
    }
    QCOMPARE(headers, (QStringList{"정산일자", "법인코드", "INNUM", "INSEQ", "ANUM", "경매구분", "품종코드", "품목명",
                                   "공사코드", "농림부코드", "중량", "거래량", "단가", "금액", "수수료", "출하구분",
                                   "우편번호", "출하주명", "중매인", "경매사", "출하구분", "출하자코드(주민)"}));
    QCOMPARE(widths, (QList<int>{1035, 1005, 990, 945, 915, 915, 930, 1515, 1365, 1365, 840, 855, 900, 1155, 900,
                                 900, 900, 1455, 1395, 1185, 1080, 1814}));
    QCOMPARE(c.columns[5].visible, false);
    QCOMPARE(c.columns[10].numberFormat, QStringLiteral("###,###,##0.0"));
    for (int i : {11, 12, 13, 14})
        QCOMPARE(c.columns[i].numberFormat, QStringLiteral("###,###,##0"));
    QCOMPARE(c.columns[15].alignment, 1);
    QCOMPARE(c.columns[20].alignment, 2);
    QCOMPARE(c.columns[2].alignment, 0);
    QCOMPARE(c.headerFontFamily, QStringLiteral("굴림"));
    QCOMPARE(c.headerFontPoints, 9);
}

void ExportWindowsTest::std25Columns()
{
    const ExportWindowConfig c = std25Config();
    QCOMPARE(c.columns.size(), 27);
    QStringList shows;
    QList<int> widths;
    for (const FwGridColumn &col : c.columns) {
        shows << (col.sourceIndex >= 0 ? QStringLiteral("#%1").arg(col.sourceIndex) : col.field);
        widths << col.widthTwips;
    }
    QCOMPARE(shows, (QStringList{"EDATE1", "#2", "INNUM", "INSEQ", "AUNUM", "#6", "ITEM", "ITEMNM", "GONGCODE",
                                 "NONGCODE", "KG", "BCNT", "SHIPPERNM", "AUDEALER", "TCOST", "BROKER", "SCOST",
                                 "MBROKER", "DTIME", "SDATE", "ECODE", "BDATA", "ADATA", "DCODE", "DTXT", "ENUM",
                                 "ORGNUM"}));
    QCOMPARE(widths, (QList<int>{1035, 1005, 990, 945, 915, 885, 930, 1515, 1080, 1080, 840, 855, 1335, 1185, 1185,
                                 1290, 1515, 1455, 1395, 1185, 1814, 1814, 1814, 1814, 1814, 1365, 1380}));
    QCOMPARE(c.columns[0].header, QStringLiteral("정정일자"));
    QCOMPARE(c.columns[26].header, QStringLiteral("원표번호"));
    for (int i : {21, 22, 23})
        QCOMPARE(c.columns[i].visible, false);
    for (int i : {14, 16})
        QCOMPARE(c.columns[i].numberFormat, QStringLiteral("###,###,##0"));
    QCOMPARE(c.columns[10].alignment, 1);
    QCOMPARE(c.columns[24].alignment, 0);
}

void ExportWindowsTest::focusFills()
{
    ExportWindow *w = open(false);
    QVERIFY(w);
    // The first focus fills the start box with today, all selected; the end box stays empty.
    QCOMPARE(w->mebSDate()->maskText(), QStringLiteral("2005-01-02"));
    QCOMPARE(w->mebSDate()->selLength(), 10);
    QCOMPARE(w->mebEDate()->maskText(), QStringLiteral("____-__-__"));
    w->mebSDate()->setMaskText("2004-03-01");
    QTest::keyClick(w->mebSDate(), Qt::Key_Tab);
    QTRY_VERIFY(w->mebEDate()->hasFocus());
    QCOMPARE(w->mebEDate()->maskText(), QStringLiteral("2004-03-01"));
    QCOMPARE(w->mebEDate()->selLength(), 10);
}

void ExportWindowsTest::enterMovesAndChecks()
{
    ExportWindow *w = open(true);
    QVERIFY(w);
    QTest::keyClick(w->mebSDate(), Qt::Key_Return);
    QTRY_VERIFY(w->mebEDate()->hasFocus());
    QCOMPARE(w->mebEDate()->maskText(), QStringLiteral("2005-01-02"));
    QVERIFY(MsgBox::takeShown().isEmpty());

    // A wrong end date: the check's message, and the focus comes back.
    w->mebEDate()->setMaskText("2005-02-30");
    QTest::keyClick(w->mebEDate(), Qt::Key_Return);
    const QList<MsgBox::Shown> shown = MsgBox::takeShown();
    QCOMPARE(texts(shown), QStringList{"일자를 확인하세요..!!"});
    QCOMPARE(shown.first().title, QStringLiteral("다솜누리(주)"));
    QTRY_VERIFY(w->mebEDate()->hasFocus());
}

void ExportWindowsTest::searchFillsByPositionAndTotals()
{
    fillSales();
    ExportWindow *w = open(true);
    QVERIFY(w);
    typeDates(w, "2005-01-01", "2005-01-31");
    w->cmdSearch()->click();
    QVERIFY(MsgBox::takeShown().isEmpty());
    FwGrid *g = w->fwgQDetl();
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(g->columnCount(), 22);
    QCOMPARE(g->cellText(0, 0), QStringLiteral("2005-01-02"));
    QCOMPARE(g->cellText(0, 1), QStringLiteral("1099017"));
    QCOMPARE(g->cellText(0, 2), QStringLiteral("B05000001"));
    QCOMPARE(g->cellText(0, 10), QStringLiteral("2.5"));
    QCOMPARE(g->cellText(1, 13), QStringLiteral("1,500,000"));
    QCOMPARE(g->cellText(0, 15), QStringLiteral("3"));   // the derived shipper class
    QCOMPARE(g->cellText(0, 21), QStringLiteral("1"));   // the shipper's own class, by position
    QVERIFY(g->isColumnHidden(5));
    QCOMPARE(w->lblsTon()->text(), QStringLiteral("1,210.0"));
    QCOMPARE(w->lblsAmt()->text(), QStringLiteral("1,530,000"));
    QVERIFY(!QApplication::overrideCursor());
}

void ExportWindowsTest::searchFillsByName()
{
    m_fx->exec(correctionInserts(baseCorrection()));
    ExportWindow *w = open(false);
    QVERIFY(w);
    typeDates(w, "2004-03-07", "2004-03-07");
    QTest::keyClick(w->mebEDate(), Qt::Key_F9);
    FwGrid *g = w->fwgQDetl();
    QCOMPARE(g->rowCount(), 1);
    QCOMPARE(g->columnCount(), 27);
    QCOMPARE(g->cellText(0, 0), QStringLiteral("2004-03-07"));
    QCOMPARE(g->cellText(0, 1), QStringLiteral("1099017"));
    QCOMPARE(g->cellText(0, 5), QStringLiteral("1"));
    QCOMPARE(g->cellText(0, 11), QStringLiteral("20"));
    QCOMPARE(g->cellText(0, 14), QStringLiteral("1,800"));
    QCOMPARE(g->cellText(0, 20), QStringLiteral("단가수정"));
    QCOMPARE(g->cellText(0, 25), QStringLiteral("101"));
    QCOMPARE(g->cellText(0, 26), QStringLiteral("O55"));
    QCOMPARE(w->lblsTon()->text(), QStringLiteral("100.0"));
    QCOMPARE(w->lblsAmt()->text(), QStringLiteral("36,000"));
}

void ExportWindowsTest::notFoundKeepsTotals()
{
    fillSales();
    ExportWindow *w = open(true);
    QVERIFY(w);
    typeDates(w, "2005-01-01", "2005-01-31");
    w->cmdSearch_Click();
    QCOMPARE(w->fwgQDetl()->rowCount(), 2);
    // End before start: nothing found.
    typeDates(w, "2005-01-31", "2005-01-01");
    w->cmdSearch()->setFocus();
    w->cmdSearch_Click();
    const QList<MsgBox::Shown> shown = MsgBox::takeShown();
    QCOMPARE(texts(shown), QStringList{"찾는 정보가 존재하지 않습니다!!"});
    QCOMPARE(shown.first().title, MsgBox::applicationTitle());
    QCOMPARE(w->fwgQDetl()->rowCount(), 0);
    QCOMPARE(w->lblsTon()->text(), QStringLiteral("1,210.0"));
    QCOMPARE(w->lblsAmt()->text(), QStringLiteral("1,530,000"));
    QTRY_VERIFY(w->mebSDate()->hasFocus());
    QVERIFY(!QApplication::overrideCursor());
}

void ExportWindowsTest::searchChecksStartDate()
{
    fillSales();
    ExportWindow *w = open(true);
    QVERIFY(w);
    typeDates(w, "2005-01-01", "2005-01-31");
    w->cmdSearch_Click();
    typeDates(w, "2005-13-01", "2005-01-31");
    w->cmdSearch()->setFocus();
    w->cmdSearch_Click();
    QCOMPARE(texts(MsgBox::takeShown()), QStringList{"일자를 확인하세요..!!"});
    QCOMPARE(w->fwgQDetl()->rowCount(), 2); // the grid stays as it was
    QTRY_VERIFY(w->mebSDate()->hasFocus());
}

void ExportWindowsTest::databaseErrorOnSearch()
{
    fillSales();
    ExportWindow *w = open(true);
    QVERIFY(w);
    typeDates(w, "2005-01-01", "2005-01-31");
    w->cmdSearch_Click();
    QCOMPARE(w->fwgQDetl()->rowCount(), 2);
    m_fx->exec({"DROP TABLE TB026"});
    w->cmdSearch_Click();
    const QList<MsgBox::Shown> shown = MsgBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().text.contains("TB026"), qPrintable(shown.first().text));
    QCOMPARE(w->fwgQDetl()->rowCount(), 0);
    QVERIFY(!QApplication::overrideCursor());
}

void ExportWindowsTest::cancelResets()
{
    fillSales();
    ExportWindow *w = open(true);
    QVERIFY(w);
    typeDates(w, "2005-01-01", "2005-01-31");
    w->cmdSearch_Click();
    m_main->setPanel1("busy");
    w->cmdCancel()->setFocus();
    QTRY_VERIFY(w->cmdCancel()->hasFocus());
    w->cmdCancel()->click();
    QCOMPARE(w->fwgQDetl()->rowCount(), 0);
    QCOMPARE(w->lblsTon()->text(), QStringLiteral("0.0"));
    QCOMPARE(w->lblsAmt()->text(), QStringLiteral("0"));
    QCOMPARE(m_main->panel(1)->text(), QString());
    QTRY_VERIFY(w->mebSDate()->hasFocus());
    // Emptied, then filled with today by its focus handler; the end box stays empty.
    QCOMPARE(w->mebSDate()->maskText(), QStringLiteral("2005-01-02"));
    QCOMPARE(w->mebEDate()->maskText(), QStringLiteral("____-__-__"));
}

void ExportWindowsTest::keys()
{
    fillSales();
    ExportWindow *w = open(true);
    QVERIFY(w);
    typeDates(w, "2005-01-01", "2005-01-31");
    // F9 searches, even with the search button disabled.
    w->cmdSearch()->setEnabled(false);
    QTest::keyClick(w->mebSDate(), Qt::Key_F9);
    QCOMPARE(w->fwgQDetl()->rowCount(), 2);
    // F10 and the print button do nothing.
    QTest::keyClick(w->mebSDate(), Qt::Key_F10);
    w->cmdPrint()->click();
    QCOMPARE(w->fwgQDetl()->rowCount(), 2);
    QVERIFY(MsgBox::takeShown().isEmpty());
    // Esc cancels.
    QTest::keyClick(w->mebSDate(), Qt::Key_Escape);
    QCOMPARE(w->fwgQDetl()->rowCount(), 0);
    QCOMPARE(w->lblsTon()->text(), QStringLiteral("0.0"));
    // F4 closes the window; the menu makes a new one next time.
    QPointer<ExportWindow> guard(w);
    QTest::keyClick(w->mebSDate(), Qt::Key_F4);
    QTRY_VERIFY(guard.isNull());
    QVERIFY(!m_main->exportWindow(mdiMain::ExportWindow::Settlement));
    QVERIFY(open(true));
}

void ExportWindowsTest::convertWritesFiles()
{
    fillSales();
    ExportWindow *w = open(true);
    QVERIFY(w);
    typeDates(w, "2005-01-01", "2005-01-03");
    w->cmdStart()->click();
    QCOMPARE(texts(MsgBox::takeShown()), QStringList{"변환작업이 완료 되었습니다..!!"});
    QCOMPARE(filesIn(m_fx->settlementDir()), (QStringList{"JS0920050102.txt", "JS0920050103.txt"}));
    // The progress bar keeps the last day's rows; grid and totals untouched.
    QCOMPARE(w->pgsBar()->maximum(), 1);
    QCOMPARE(w->pgsBar()->value(), 1);
    QCOMPARE(w->fwgQDetl()->rowCount(), 0);
    QCOMPARE(w->lblsTon()->text(), QString());
    QVERIFY(!QApplication::overrideCursor());

    // A failing run says so on its second line.
    QVERIFY(QDir(m_fx->settlementDir()).removeRecursively());
    w->cmdStart()->click();
    const QStringList shown = texts(MsgBox::takeShown());
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().startsWith(QStringLiteral("취소가 선택 되었습니다..!!\n2005-01-02: ")));
    QVERIFY(!QApplication::overrideCursor());
}

void ExportWindowsTest::closeClearsStatusPanel()
{
    ExportWindow *w = open(false);
    QVERIFY(w);
    m_main->setPanel1("busy");
    QPointer<ExportWindow> guard(w);
    w->cmdExit()->click();
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(m_main->panel(1)->text(), QString());
}

QTEST_MAIN(ExportWindowsTest)
#include "test_export_windows.moc"
