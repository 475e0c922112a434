// A settlement search returning 1,000,000 rows: the range query, the grid
// model loaded from all rows and the two totals, against the sqlite3 shell
// writing the same query's rows into a file; and the process's peak memory.
// Targets: at most 2 times the shell's time, peak RSS under 1 GB.

#include "salesdata.h"

#include "db/mduconn.h"
#include "export/exportside.h"
#include "export/exportwindow.h"
#include "shell/fwgrid.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace gongsa;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int sales = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("auction.sqlite"));
    std::printf("making %d sales over 10 days ...\n", sales);
    bench::makeSalesDatabase(db, sales, 10);
    mduConn::configure(test::sqliteSettings(db));

    const QString from = QStringLiteral("2005-01-01"), to = QStringLiteral("2005-01-10");
    const double shell = bench::shellSeconds(db, settlementSide().rangeQuery(from, to),
                                             dir.filePath(QStringLiteral("shell.txt")));

    const ExportWindowConfig config = std24Config();
    FwGridModel model;
    model.setColumnCount(int(config.columns.size()));
    for (int i = 0; i < config.columns.size(); ++i)
        model.setColumn(i, config.columns.at(i));

    QElapsedTimer t;
    t.start();
    std::shared_ptr<Recordset> rs = openRangeSearch(settlementSide(), from, to);
    const double queried = t.nsecsElapsed() / 1e9;
    model.clear();
    model.load(rs->GetRows());
    const ExportTotals totals = computeTotals(settlementSide(), *rs);
    const QString weight = totals.weightText();
    const QString amount = totals.amountText();
    const double ours = t.nsecsElapsed() / 1e9;
    // What the first screen of the grid shows, so the model is really read.
    QString firstCells;
    for (int c = 0; c < 22; ++c)
        firstCells += model.cellText(0, c) + u' ';

    const long hwm = bench::peakRssKb();
    std::printf("rows %d, totals %s / %s\n", model.rowCount(), qPrintable(weight), qPrintable(amount));
    std::printf("first row: %s\n", qPrintable(firstCells));
    std::printf("sqlite3 shell, range query into a file: %.3f s\n", shell);
    std::printf("search (query %.3f s), grid loaded and totals: %.3f s\n", queried, ours);
    std::printf("ratio %.2f (target <= 2.00): %s\n", ours / shell, ours / shell <= 2.0 ? "met" : "NOT MET");
    std::printf("peak RSS (VmHWM) %ld kB (target < 1048576 kB): %s\n", hwm, hwm < 1048576 ? "met" : "NOT MET");
    rs.reset();
    mduConn::resetForTesting();
    return 0;
}
