#include "cli/command.h"
#include "base/error.h"
#include "db/mduconn.h"

#include <QCoreApplication>
#include <QMap>
#include <cstdio>

namespace gongsa::cli {

namespace {
struct Entry {
    QString usage;
    CommandFn fn;
};

QMap<QString, Entry> &registry()
{
    static QMap<QString, Entry> r;
    return r;
}

void usage(QTextStream &err)
{
    err << "usage: gongsactl [--config FILE] COMMAND ...\n";
    for (auto it = registry().cbegin(); it != registry().cend(); ++it)
        err << "  gongsactl [--config FILE] " << it->usage << '\n';
}
} // namespace

Registration::Registration(const char *name, const char *usage, CommandFn fn)
{
    registry().insert(QString::fromUtf8(name), Entry{QString::fromUtf8(usage), fn});
}

} // namespace gongsa::cli

int main(int argc, char **argv)
{
    using namespace gongsa;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gongsa"));
    QCoreApplication::setOrganizationName(QStringLiteral("gongsa"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = app.arguments().mid(1);
    QString config;
    if (args.size() >= 2 && args.first() == u"--config") {
        config = args.at(1);
        args = args.mid(2);
    } else if (!args.isEmpty() && args.first().startsWith(QStringLiteral("--config="))) {
        config = args.first().mid(9);
        args = args.mid(1);
    }
    if (args.isEmpty() || args.first() == u"--help" || args.first() == u"-h") {
        cli::usage(err);
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    const auto it = cli::registry().constFind(name);
    if (it == cli::registry().constEnd()) {
        err << "gongsactl: unknown command '" << name << "'\n";
        cli::usage(err);
        return 2;
    }
    cli::Context ctx{Settings::locate(config), args, out, err};
    int rc = 1;
    try {
        rc = it->fn(ctx);
    } catch (const Error &e) {
        out.flush();
        err << e.description() << '\n';
        rc = 1;
    }
    out.flush();
    err.flush();
    mduConn::resetForTesting();
    return rc;
}
