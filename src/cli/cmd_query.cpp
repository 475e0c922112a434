#include "cli/command.h"
#include "db/mduconn.h"

namespace gongsa::cli {

namespace {
// Runs one statement as the job window's query console does, as typed.
int runQuery(Context &ctx)
{
    if (ctx.args.size() != 1) {
        ctx.err << "usage: gongsactl query \"SQL\"\n";
        return 2;
    }
    mduConn::configure(ctx.settings().connectionSettings());
    auto rs = mduConn::OpenRecordset(Sql(u' ' + ctx.args.first() + u' '), 1);
    QStringList header;
    for (int i = 0; i < rs->fieldCount(); ++i)
        header << rs->fieldName(i);
    ctx.out << header.join(u'\t') << '\n';
    int count = 0;
    if (!(rs->bof() && rs->eof())) {
        const RowArray rows = rs->GetRows();
        count = rows.rowCount();
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList line;
            for (int c = 0; c < rows.columnCount(); ++c)
                line << rows.at(c, r).toText();
            ctx.out << line.join(u'\t') << '\n';
        }
    }
    ctx.out << "Total Count : " << count << '\n';
    return 0;
}

const Registration reg("query", "query \"SQL\"", &runQuery);
} // namespace

} // namespace gongsa::cli
