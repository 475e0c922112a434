// The grid component: design-time settings, the four operations, the
// model's view over a recordset's rows.

#include "db/mduconn.h"
#include "shell/fwgrid.h"
#include "testdb.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace gongsa;

namespace {

// A result with the given columns and rows, as a recordset hands it over.
RowArray makeArray(const QStringList &names, const QList<QList<Value>> &rows, int firstRow = 0)
{
    auto store = std::make_shared<RowStore>();
    store->names = names;
    for (const auto &r : rows)
        for (const Value &v : r)
            store->cells.append(v);
    store->rows = int(rows.size());
    return RowArray(store, firstRow);
}

} // namespace

class TestFwGrid : public QObject {
    Q_OBJECT
private slots:
    void appendAndAfterAppendBringLastRowIntoView();
    void clearRemovesEveryRow();
    void loadFillsColumnsByPosition();
    void loadOfRecordsetRows();
    void columnsMappedByName();
    void numberFormatsOnNumericCells_data();
    void numberFormatsOnNumericCells();
    void designTimeSettings();
    void widthsInTwipsFollowTheResolution();
    void userCannotEditOrResize();
    void gridWithoutColumnsTakesTheArrays();
    void millionRowLoad();
};

void TestFwGrid::appendAndAfterAppendBringLastRowIntoView()
{
    FwGrid grid;
    grid.setColumnCount(1);
    grid.setColHeader(0, QStringLiteral("내용"));
    grid.resize(300, 120);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    for (int i = 0; i < 200; ++i) {
        grid.append(QStringLiteral("20100121-%1-1-1 - 전송 성공").arg(i, 4, 10, QLatin1Char('0')));
        grid.afterAppend();
    }
    QCOMPARE(grid.rowCount(), 200);
    QCOMPARE(grid.columnCount(), 1);
    QCOMPARE(grid.cellText(199, 0), QStringLiteral("20100121-0199-1-1 - 전송 성공"));
    QCOMPARE(grid.cellText(0, 0), QStringLiteral("20100121-0000-1-1 - 전송 성공"));
    // The last row is on screen, the first is not.
    const QRect last = grid.visualRect(grid.model()->index(199, 0));
    QVERIFY(grid.viewport()->rect().intersects(last));
    QVERIFY(!grid.viewport()->rect().intersects(grid.visualRect(grid.model()->index(0, 0))));
    QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("내용"));
}

void TestFwGrid::clearRemovesEveryRow()
{
    FwGrid grid;
    grid.setColumnCount(2);
    grid.load(makeArray({QStringLiteral("a"), QStringLiteral("b")},
                        {{Value::fromInt(1), Value::fromText(QStringLiteral("x"))}}));
    grid.append(QStringLiteral("line"));
    QCOMPARE(grid.rowCount(), 2);
    grid.clear();
    QCOMPARE(grid.rowCount(), 0);
    QCOMPARE(grid.columnCount(), 2); // design-time columns stay
    grid.clear();
    QCOMPARE(grid.rowCount(), 0);
}

void TestFwGrid::loadFillsColumnsByPosition()
{
    FwGrid grid;
    grid.setColumnCount(3);
    const RowArray a = makeArray({QStringLiteral("c0"), QStringLiteral("c1")},
                                 {{Value::fromText(QStringLiteral("가")), Value::fromInt(7)},
                                  {Value::null(), Value::fromText(QStringLiteral("나"))}});
    grid.load(a);
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(grid.cellText(0, 0), QStringLiteral("가"));
    QCOMPARE(grid.cellText(0, 1), QStringLiteral("7"));
    QCOMPARE(grid.cellText(1, 0), QString());
    QCOMPARE(grid.cellText(1, 1), QStringLiteral("나"));
    QCOMPARE(grid.cellText(0, 2), QString()); // no array column behind it
    // A second load replaces the rows.
    grid.load(makeArray({QStringLiteral("c0")}, {{Value::fromText(QStringLiteral("다"))}}));
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.cellText(0, 0), QStringLiteral("다"));
}

void TestFwGrid::loadOfRecordsetRows()
{
    // The array a real recordset hands over after its first row was read.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("g.sqlite"));
    test::runScript(db, {QStringLiteral("CREATE TABLE t (k varchar(4), n int)"),
                         QStringLiteral("INSERT INTO t VALUES ('a', 1)"),
                         QStringLiteral("INSERT INTO t VALUES ('b', 2)"),
                         QStringLiteral("INSERT INTO t VALUES ('c', 3)")});
    mduConn::configure(test::sqliteSettings(db));
    auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select k, n from t order by k")), 1);
    rs->MoveNext();
    FwGrid grid;
    grid.load(rs->GetRows());
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(grid.cellText(0, 0), QStringLiteral("b"));
    QCOMPARE(grid.cellText(1, 1), QStringLiteral("3"));
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("n"));
    rs.reset();
    mduConn::resetForTesting();
}

void TestFwGrid::columnsMappedByName()
{
    FwGrid grid;
    grid.setColumnCount(3);
    grid.setColumnFields({QStringLiteral("AMT"), QStringLiteral("name"), QStringLiteral("missing")});
    grid.load(makeArray({QStringLiteral("Name"), QStringLiteral("amt")},
                        {{Value::fromText(QStringLiteral("배추")), Value::fromInt(1200)}}));
    QCOMPARE(grid.cellText(0, 0), QStringLiteral("1200"));
    QCOMPARE(grid.cellText(0, 1), QStringLiteral("배추"));
    QCOMPARE(grid.cellText(0, 2), QString());
    QCOMPARE(grid.gridModel()->sourceColumn(2), -1);
}

void TestFwGrid::numberFormatsOnNumericCells_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("shown");
    QTest::newRow("integer") << Value::fromInt(1234567) << QStringLiteral("###,###,##0") << QStringLiteral("1,234,567");
    QTest::newRow("decimal") << Value::fromDecimal(Decimal(123456, 2)) << QStringLiteral("###,###,##0.0")
                             << QStringLiteral("1,234.6");
    QTest::newRow("zero") << Value::fromInt(0) << QStringLiteral("###,###,##0") << QStringLiteral("0");
    QTest::newRow("numeric text") << Value::fromText(QStringLiteral("5000")) << QStringLiteral("###,##0")
                                  << QStringLiteral("5,000");
    QTest::newRow("other text stays") << Value::fromText(QStringLiteral("배추")) << QStringLiteral("###,##0")
                                      << QStringLiteral("배추");
    QTest::newRow("null stays empty") << Value::null() << QStringLiteral("###,##0") << QString();
    QTest::newRow("no mask") << Value::fromDecimal(Decimal(123450, 2)) << QString() << QStringLiteral("1234.5");
}

void TestFwGrid::numberFormatsOnNumericCells()
{
    QFETCH(Value, value);
    QFETCH(QString, mask);
    QFETCH(QString, shown);
    FwGrid grid;
    grid.setColumnCount(1);
    grid.setNumberFormat(0, mask);
    grid.load(makeArray({QStringLiteral("v")}, {{value}}));
    QCOMPARE(grid.cellText(0, 0), shown);
    QCOMPARE(grid.model()->data(grid.model()->index(0, 0)).toString(), shown);
}

void TestFwGrid::designTimeSettings()
{
    FwGrid grid;
    grid.setColumnCount(4);
    grid.setColumn(0, FwGridColumn{QStringLiteral("일자"), 1200, 2, 2, QString(), true, QString()});
    grid.setColumn(1, FwGridColumn{QStringLiteral("금액"), 1500, 1, 2, QStringLiteral("###,##0"), true, QString()});
    grid.setColumn(2, FwGridColumn{QStringLiteral("숨김"), 900, 0, 2, QString(), false, QString()});
    grid.setColHeader(3, QStringLiteral("비고"));
    grid.setBackColorOdd(QColor(0xee, 0xff, 0xee));
    grid.setHeadBold(true);
    grid.setRowHeightTwips(300);
    grid.setSplitter(2);
    grid.load(makeArray({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
                        {{Value::fromText(QStringLiteral("x")), Value::fromInt(1), Value::fromInt(2), Value::null()},
                         {Value::fromText(QStringLiteral("y")), Value::fromInt(3), Value::fromInt(4), Value::null()}}));
    QAbstractItemModel *m = grid.model();
    const auto align = [&](int r, int c) { return Qt::Alignment(m->data(m->index(r, c), Qt::TextAlignmentRole).toInt()); };
    QVERIFY(align(0, 0) & Qt::AlignHCenter);
    QVERIFY(align(0, 1) & Qt::AlignRight);
    QVERIFY(align(0, 3) & Qt::AlignLeft);
    const auto headerAlign = Qt::Alignment(m->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    QVERIFY(headerAlign & Qt::AlignHCenter);
    QVERIFY(grid.isColumnHidden(2));
    QVERIFY(!grid.isColumnHidden(1));
    // The 1st row (index 0) is odd and coloured, the 2nd is not.
    QCOMPARE(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(0xee, 0xff, 0xee));
    QVERIFY(!m->data(m->index(1, 0), Qt::BackgroundRole).isValid());
    QVERIFY(m->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QCOMPARE(grid.verticalHeader()->defaultSectionSize(), grid.twipsToPixels(300));
    QCOMPARE(grid.splitterColumns(), 2);
    grid.setSplitter(2, false);
    QCOMPARE(grid.splitterColumns(), 0);
    // Paints with the splitter on (no crash with a hidden column inside it).
    grid.setSplitter(3);
    grid.resize(500, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(!grid.grab().isNull());
}

void TestFwGrid::widthsInTwipsFollowTheResolution()
{
    FwGrid grid;
    grid.setColumnCount(2);
    grid.setColWidth(0, 1440);
    grid.setColWidth(1, 15);
    const int dpi = grid.logicalDpiX();
    QCOMPARE(grid.columnWidth(0), dpi);
    QCOMPARE(grid.twipsToPixels(1440 * 2), 2 * dpi);
    QCOMPARE(grid.columnWidth(1), (15 * dpi + 720) / 1440);
}

void TestFwGrid::userCannotEditOrResize()
{
    FwGrid grid;
    grid.setColumnCount(1);
    grid.append(QStringLiteral("x"));
    const QModelIndex i = grid.model()->index(0, 0);
    QVERIFY(!(grid.model()->flags(i) & Qt::ItemIsEditable));
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QVERIFY(!grid.horizontalHeader()->sectionsMovable());
    QVERIFY(!grid.model()->setData(i, QStringLiteral("y")));
    QVERIFY(!grid.model()->insertRow(0));
    QVERIFY(!grid.model()->removeRow(0));
    QCOMPARE(grid.cellText(0, 0), QStringLiteral("x"));
    QVERIFY(!grid.tabKeyNavigation());
}

void TestFwGrid::gridWithoutColumnsTakesTheArrays()
{
    FwGrid grid;
    QCOMPARE(grid.columnCount(), 0);
    grid.load(makeArray({QStringLiteral("h_date"), QStringLiteral("h_no"), QStringLiteral("h_tran")},
                        {{Value::fromText(QStringLiteral("20100121")), Value::fromText(QStringLiteral("0012")),
                          Value::fromText(QStringLiteral("2"))}}));
    QCOMPARE(grid.columnCount(), 3);
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("h_no"));
    QCOMPARE(grid.cellText(0, 1), QStringLiteral("0012"));
    grid.clear();
    QCOMPARE(grid.columnCount(), 0);
    grid.append(QStringLiteral("로그"));
    QCOMPARE(grid.columnCount(), 1);
    QCOMPARE(grid.cellText(0, 0), QStringLiteral("로그"));
}

void TestFwGrid::millionRowLoad()
{
    // The array is shared with the grid, not copied, and the model makes
    // texts only for the cells asked for.
    const int rows = 1000000;
    auto store = std::make_shared<RowStore>();
    store->names = {QStringLiteral("n"), QStringLiteral("t")};
    store->cells.reserve(rows * 2);
    TextPool pool;
    for (int r = 0; r < rows; ++r) {
        store->cells.append(Value::fromInt(r));
        store->cells.append(pool.text(r % 2 ? QStringLiteral("짝") : QStringLiteral("홀")));
    }
    store->rows = rows;
    FwGrid grid;
    grid.setColumnCount(2);
    grid.setNumberFormat(0, QStringLiteral("###,###,##0"));
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
    grid.load(RowArray(store, 0));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(grid.rowCount(), rows);
    QCOMPARE(grid.cellText(rows - 1, 0), QStringLiteral("999,999"));
    QCOMPARE(grid.cellText(rows - 1, 1), QStringLiteral("짝"));
    QCOMPARE(&grid.gridModel()->array().at(0, 0), &store->cells[0]);
    grid.scrollToBottom();
    QTest::qWait(20);
    QVERIFY(grid.verticalScrollBar()->value() > 0);
    grid.append(QStringLiteral("끝"));
    grid.afterAppend();
    QCOMPARE(grid.rowCount(), rows + 1);
    QCOMPARE(grid.cellText(rows, 0), QStringLiteral("끝"));
}

QTEST_MAIN(TestFwGrid)
#include "test_fwgrid.moc"
