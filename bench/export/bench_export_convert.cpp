// One settlement day of 100,000 sales converted by the real run, against the
// sqlite3 shell writing the same day query's rows into a file.
// Target: the run takes at most 1.5 times the shell's time.

#include "salesdata.h"

#include "base/settings.h"
#include "db/mduconn.h"
#include "db/sqlitedirect.h"
#include "export/conversionrun.h"
#include "export/exportside.h"
#include "export/settlement/settlement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

using namespace gongsa;

namespace {
class SilentView final : public ConversionView {
public:
    void setProgressRange(int, int) override {}
    void setProgressValue(int) override {}
    void showHourglass() override {}
    void showNormalPointer() override {}
    void showMessage(const QString &text) override { message = text; }
    QString message;
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int sales = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("auction.sqlite"));
    std::printf("making %d sales of 2005-01-01 ...\n", sales);
    bench::makeSalesDatabase(db, sales, 1);

    const QString ini = dir.filePath(QStringLiteral("gongsa.ini"));
    {
        Settings s = Settings::fromFile(ini);
        s.setValue(QStringLiteral("database/backend"), QStringLiteral("sqlite"));
        s.setValue(QStringLiteral("database/file"), QStringLiteral("auction.sqlite"));
        s.setValue(QStringLiteral("export/root"), QStringLiteral("GONGSA"));
        s.setValue(QStringLiteral("auctioneers/A"), QStringLiteral("가경매"));
        s.sync();
    }
    QDir(dir.path()).mkpath(QStringLiteral("GONGSA/정산"));
    const Settings settings = Settings::load(ini);
    mduConn::configure(settings.connectionSettings());

    const QString day = QStringLiteral("2005-01-01");
    const QString shellOut = dir.filePath(QStringLiteral("shell.txt"));
    const QString file = settings.settlementFolder() + QStringLiteral("/JS0920050101.txt");
    // Side by side, five rounds; the best of each, as this machine's
    // neighbours slow single rounds down by a second and more.
    double shellBest = 1e9, runBest = 1e9;
    for (int round = 0; round < 5; ++round) {
        const double shell = bench::shellSeconds(db, settlement::dayQuery(day), shellOut);
        SilentView view;
        QElapsedTimer t;
        t.start();
        const ConversionOutcome out = runConversion(settlementSide(), settings, day, day, view);
        const double run = t.nsecsElapsed() / 1e9;
        if (!out.completed) {
            std::printf("conversion failed: %s\n", qPrintable(out.message));
            return 1;
        }
        std::printf("round %d: shell %.3f s, run %.3f s\n", round + 1, shell, run);
        std::fflush(stdout);
        shellBest = std::min(shellBest, shell);
        runBest = std::min(runBest, run);
    }
    // How much of the run is the query itself (fetched through the database layer).
    const auto bestFetch = [&] {
        double best = 1e9;
        for (int round = 0; round < 2; ++round) {
            QElapsedTimer t;
            t.start();
            auto rs = mduConn::OpenRecordset(settlement::dayQuery(day), 1);
            best = std::min(best, t.nsecsElapsed() / 1e9);
        }
        return best;
    };
    const double fetchBest = bestFetch();
    // The same with every row through Qt's driver (the road where the
    // driver's SQLite is not ours, as on Windows).
    sqlitedirect::setEnabled(false);
    const double qtFetchBest = bestFetch();
    sqlitedirect::setEnabled(true);
    const double ratio = runBest / shellBest;
    std::printf("sqlite3 shell, day query into a file: %.3f s (%lld bytes)\n", shellBest,
                QFileInfo(shellOut).size());
    std::printf("conversion run, one settlement file:  %.3f s (%lld bytes, %d lines)\n", runBest,
                QFileInfo(file).size(), sales);
    std::printf("  of which the day query's fetch:     %.3f s\n", fetchBest);
    std::printf("  (that fetch with all rows through Qt's driver: %.3f s)\n", qtFetchBest);
    std::printf("ratio %.2f (target <= 1.50): %s\n", ratio, ratio <= 1.5 ? "met" : "NOT MET");
    std::printf("peak RSS (VmHWM) %ld kB\n", bench::peakRssKb());
    mduConn::resetForTesting();
    return 0;
}
