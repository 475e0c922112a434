#include "base/error.h"
#include "cli/command.h"
#include "db/mduconn.h"
#include "export/conversionrun.h"
#include "export/exportside.h"

namespace gongsa::cli {

namespace {

// A conversion run has nothing to show on a terminal but its one message.
class TerminalView final : public ConversionView {
public:
    explicit TerminalView(QString &message) : m_message(message) {}
    void setProgressRange(int, int) override {}
    void setProgressValue(int) override {}
    void showHourglass() override {}
    void showNormalPointer() override {}
    void showMessage(const QString &text) override { m_message = text; }

private:
    QString &m_message;
};

int convert(Context &ctx, const ExportSide &side, const char *name)
{
    if (ctx.args.size() != 2) {
        ctx.err << "usage: gongsactl " << name << " FROM TO   (dates YYYY-MM-DD)\n";
        return 2;
    }
    const Settings settings = ctx.settings();
    mduConn::configure(settings.connectionSettings());
    QString message;
    TerminalView view(message);
    const ConversionOutcome outcome = runConversion(side, settings, ctx.args.at(0), ctx.args.at(1), view);
    (outcome.completed ? ctx.out : ctx.err) << message << '\n';
    return outcome.completed ? 0 : 1;
}

// The settlement window's convert button for FROM..TO.
int runSettle(Context &ctx)
{
    return convert(ctx, settlementSide(), "settle");
}

// The correction window's convert button for FROM..TO.
int runCorrect(Context &ctx)
{
    return convert(ctx, correctionSide(), "correct");
}

// A window's search: the two totals as its labels show them.
int runTotals(Context &ctx)
{
    const QString which = ctx.args.value(0);
    if (ctx.args.size() != 3 || (which != u"settle" && which != u"correct")) {
        ctx.err << "usage: gongsactl totals settle|correct FROM TO\n";
        return 2;
    }
    const ExportSide &side = which == u"settle" ? settlementSide() : correctionSide();
    mduConn::configure(ctx.settings().connectionSettings());
    const std::shared_ptr<Recordset> rs = openRangeSearch(side, ctx.args.at(1), ctx.args.at(2));
    if (rs->bof() && rs->eof()) {
        ctx.out << kNotFoundMessage << '\n';
        return 1;
    }
    const ExportTotals totals = computeTotals(side, *rs);
    ctx.out << totals.weightText() << '\n' << totals.amountText() << '\n';
    return 0;
}

const Registration settleReg("settle", "settle FROM TO   (dates YYYY-MM-DD)", &runSettle);
const Registration correctReg("correct", "correct FROM TO   (dates YYYY-MM-DD)", &runCorrect);
const Registration totalsReg("totals", "totals settle|correct FROM TO", &runTotals);

} // namespace

} // namespace gongsa::cli
