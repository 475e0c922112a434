#include "cli/command.h"
#include "base/clock.h"
#include "db/demo.h"

namespace gongsa::cli {

namespace {

int usage(Context &ctx)
{
    ctx.err << "usage: gongsactl [--config FILE] demo init [--seed N] [--force]\n"
               "       gongsactl [--config FILE] demo feed --count N [--seed N]\n";
    return 2;
}

bool readNumber(const QStringList &args, int &i, quint32 &value)
{
    if (i + 1 >= args.size())
        return false;
    bool ok = false;
    value = args.at(++i).toUInt(&ok);
    return ok;
}

// Creates the demo auction database at the configured file, or adds sales to it.
int runDemo(Context &ctx)
{
    if (ctx.args.isEmpty())
        return usage(ctx);
    const QString action = ctx.args.first();
    quint32 seed = 1;
    bool seedGiven = false;
    quint32 count = 0;
    bool force = false;
    for (int i = 1; i < ctx.args.size(); ++i) {
        const QString &a = ctx.args.at(i);
        if (a == u"--seed") {
            if (!readNumber(ctx.args, i, seed))
                return usage(ctx);
            seedGiven = true;
        } else if (a == u"--force" && action == u"init") {
            force = true;
        } else if (a == u"--count" && action == u"feed") {
            if (!readNumber(ctx.args, i, count) || count == 0)
                return usage(ctx);
        } else {
            return usage(ctx);
        }
    }
    const QString file = ctx.settings().sqliteFile();
    if (action == u"init") {
        demoInit(file, seed, force);
        ctx.out << "데모 데이터베이스를 만들었습니다: " << file << " (seed " << seed << ")\n";
        return 0;
    }
    if (action == u"feed" && count > 0) {
        // Without a seed every feed brings different sales.
        if (!seedGiven)
            seed = quint32(Clock::now().toMSecsSinceEpoch());
        demoFeed(file, int(count), seed);
        ctx.out << "판매 " << count << "건을 추가했습니다: " << file << '\n';
        return 0;
    }
    return usage(ctx);
}

const Registration reg("demo", "demo init [--seed N] [--force] | demo feed --count N [--seed N]", &runDemo);

} // namespace

} // namespace gongsa::cli
