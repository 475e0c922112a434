#include "export/conversionrun.h"

#include "base/error.h"
#include "base/settings.h"
#include "db/inputhelpers.h"
#include "db/mduconn.h"
#include "platform/atomicfile.h"

#include <QDir>
#include <optional>

namespace gongsa {

namespace {

// Where the run stood when it failed, for the second line of its message.
struct Position {
    QString day;
    QString row; // "INNUM .. INSEQ .. AUNUM .." while a row was being written
};

QString rowKey(const Recordset &rs)
{
    auto part = [&rs](const char *name) {
        const int i = rs.fieldIndex(QString::fromLatin1(name));
        return i < 0 ? QString() : rs.field(i).toText();
    };
    return QStringLiteral("INNUM %1 INSEQ %2 AUNUM %3").arg(part("INNUM"), part("INSEQ"), part("AUNUM"));
}

QDate readDate(const QString &text, const QString &which)
{
    if (auto d = recogniseDate(text))
        return *d;
    throw Error(QStringLiteral("%1 '%2' 을(를) 날짜로 읽을 수 없습니다.").arg(which, text),
                Error::Kind::Conversion);
}

void writeDay(const ExportSide &side, const QString &folder, const AuctioneerTable &names,
              const QString &day, Recordset &rs, ConversionView &view, Position &where)
{
    const QString path = QDir(folder).filePath(side.filePrefix + ToCompactDate(day) + QStringLiteral(".txt"));
    view.showHourglass();
    rs.MoveLast();
    const int count = rs.RecordCount();
    view.setProgressRange(0, count);
    view.setProgressValue(0);
    rs.MoveFirst();

    AtomicFile file(path);
    file.create();
    bool rowInProgress = false;
    try {
        const std::unique_ptr<LineBuilder> builder = side.lineBuilder(rs, names);
        int value = 0;
        QByteArray bytes;
        bytes.reserve(1024);
        while (!rs.eof()) {
            rowInProgress = true;
            bytes.resize(0);
            builder->appendLine(rs, bytes);
            bytes += "\r\n";
            file.write(bytes);
            view.setProgressValue(++value);
            rowInProgress = false;
            rs.MoveNext();
        }
        file.commit();
    } catch (...) {
        if (rowInProgress)
            where.row = rowKey(rs);
        file.discard();
        throw;
    }
}

QString failureMessage(const Position &where, const QString &description)
{
    QStringList place;
    if (!where.day.isEmpty())
        place << where.day;
    if (!where.row.isEmpty())
        place << where.row;
    QString second = place.join(QStringLiteral(", "));
    if (!second.isEmpty())
        second += QStringLiteral(": ");
    return kConversionFailedMessage + u'\n' + second + description;
}

} // namespace

ConversionOutcome runConversion(const ExportSide &side, const Settings &settings,
                                const QString &startText, const QString &endText,
                                ConversionView &view)
{
    ConversionOutcome outcome;
    Position where;
    try {
        const QString folder = side.folder(settings);
        const AuctioneerTable names = AuctioneerTable::fromSettings(settings);
        QDate day = readDate(startText, QStringLiteral("시작일자"));
        for (;;) {
            where.day = day.toString(QStringLiteral("yyyy-MM-dd"));
            // Each day's recordset replaces the last; its rows go once the day is written.
            std::shared_ptr<Recordset> rs = mduConn::OpenRecordset(side.dayQuery(where.day), 1);
            if (!(rs->bof() && rs->eof()))
                writeDay(side, folder, names, where.day, *rs, view, where);
            day = day.addDays(1);
            where.day.clear();
            if (readDate(endText, QStringLiteral("종료일자")) < day)
                break;
        }
        outcome.completed = true;
        outcome.message = kConversionDoneMessage;
    } catch (const Error &e) {
        outcome.message = failureMessage(where, e.description());
    } catch (const std::exception &e) {
        outcome.message = failureMessage(where, QString::fromLocal8Bit(e.what()));
    }
    view.showMessage(outcome.message);
    view.showNormalPointer();
    return outcome;
}

} // namespace gongsa
