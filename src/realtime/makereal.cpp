#include "realtime/makereal.h"
#include "base/error.h"
#include "base/format.h"
#include "base/text.h"
#include "db/mduconn.h"
#include "db/recordset.h"
#include "platform/atomicfile.h"

#include <QDir>
#include <QStringList>

namespace gongsa {

namespace {

bool isEmptyResult(const Recordset &rs)
{
    return rs.bof() && rs.eof();
}

QString trimmedText(const Value &v)
{
    return trimBlanks(v.toText());
}

// A column read as a number for the record; the column's name goes into the
// reason so the log says what could not be converted.
Decimal numberOf(const Value &v, const char *column)
{
    try {
        return v.toDecimal();
    } catch (const Error &e) {
        throw Error(QString::fromLatin1(column) + QStringLiteral(": ") + e.description(), Error::Kind::Conversion);
    }
}

// A column as a number in a mask; null gives an empty field.
QString numberOrEmpty(const Value &v, const char *column, const QString &mask)
{
    if (v.isNull())
        return QString();
    return formatNumber(numberOf(v, column), mask);
}

// A column's trimmed text put through a mask: a text that reads as a number
// is formatted, any other text stands as it is; null gives an empty field.
QString trimmedInMask(const Value &v, const QString &mask)
{
    if (v.isNull())
        return QString();
    return formatNumberText(trimmedText(v), mask);
}

// "Trimmed, compared as a number, equals 0". A null value equals nothing; any
// other value that is no number is a failure.
bool equalsZero(const Value &v, const char *column)
{
    if (v.isNull())
        return false;
    if (v.isText())
        return numberOf(Value::fromText(trimBlanks(v.textValue())), column).isZero();
    return numberOf(v, column).isZero();
}

// Field 21 from the first character of de_chul_gbn.
QString shippingType(const Value &chulGbn)
{
    const QString raw = chulGbn.toText();
    const QChar first = raw.isEmpty() ? QChar() : raw.at(0);
    if (first == u'1')
        return QStringLiteral("2");
    if (first == u'2' || first == u'3')
        return QStringLiteral("1");
    if (first == u'6' || first == u'7')
        return QStringLiteral("3");
    if (first == u'4')
        return QStringLiteral("4");
    if (first == u'5')
        return QStringLiteral("5");
    return trimBlanks(raw);
}

} // namespace

RealtimeRecord::RealtimeRecord(const Settings &settings) : m_settings(settings) {}

RealtimeRecord::~RealtimeRecord() = default;

bool RealtimeRecord::isCompactDate(const QString &h_date)
{
    if (h_date.size() != 8)
        return false;
    for (const QChar c : h_date) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString RealtimeRecord::fileNameFor(const QString &h_date, qint32 number)
{
    return QStringLiteral("00917") + h_date.mid(2, 2) + h_date.mid(4, 2) + h_date.right(2) +
           formatNumber(Decimal::fromInt(number), QStringLiteral("00000")) + QStringLiteral(".txt");
}

QString RealtimeRecord::tempFileGlob()
{
    return QStringLiteral(".00917*.txt.tmp");
}

std::shared_ptr<Recordset> RealtimeRecord::openRecordset(const QString &text, const QVariantList &params)
{
    m_strSQL = text;
    ++m_statements;
    return mduConn::OpenRecordset(Sql(m_strSQL, params), 1);
}

void RealtimeRecord::execute(const QString &text, const QVariantList &params)
{
    m_strSQL = text;
    ++m_statements;
    mduConn::ExecuteSql(Sql(m_strSQL, params));
}

RealtimeRecord::Result RealtimeRecord::Make_Real(const QString &h_date, const QString &h_no, qint16 h_seq,
                                                 qint16 h_seq2, const QDateTime &h_datetime)
{
    m_statements = 0;
    Result result;

    // 1. The next number of the sale date; only read here, claimed in step 7.
    qint32 seq = 1;
    m_rsLookup = openRecordset(QStringLiteral("Select r_date, r_seq from real_seq where r_date = ? "), {h_date});
    if (!isEmptyResult(*m_rsLookup)) {
        m_rsLookup = openRecordset(QStringLiteral("Select max(r_seq) Seq from real_seq where r_date = ? "), {h_date});
        if (!isEmptyResult(*m_rsLookup)) {
            const qint64 last = numberOf(m_rsLookup->field(QStringLiteral("Seq")), "Seq").roundedToInt();
            if (last >= std::numeric_limits<qint32>::max() || last < std::numeric_limits<qint32>::min())
                throw Error(QStringLiteral("일련번호가 범위를 넘었습니다: %1").arg(last), Error::Kind::Conversion);
            seq = qint32(last + 1);
        }
    }

    // 2. The sale's detail row with its master data.
    m_rsDetail = openRecordset(
        QStringLiteral("select de_s_kind,de_gods_code,de_weight,de_unit,de_packing,de_high,de_quality,de_loca,de_quantity,de_price1, ")
            + QStringLiteral("         de_amer_code , de_asso_code, de_ton, de_amt1, de_farm_code, de_farm_name, ")
            + QStringLiteral("         as_name, as_tel, as_post, as_kind, as_tel, isnull(as_addr1,'') as_addr, ")
            + QStringLiteral("         am_pr_no, e.gm_ky_code, e.gm_name sGName, de_chul_gbn, ft_sanji ")
            + QStringLiteral("from    (select * From Detltrns ")
            + QStringLiteral("         where de_date = ? and de_no = ? and de_seq = ? and de_seq2 = ?) a ")
            + QStringLiteral("left outer join assomast b on as_kind = de_chul_gbn and as_code = de_asso_code ")
            + QStringLiteral("left outer join farmmast c on ft_kind = de_chul_gbn and ft_asso_code = de_asso_code and ft_farm_code = de_farm_code ")
            + QStringLiteral("left outer join amermast d on am_code = de_amer_code ")
            + QStringLiteral("left outer join godsmast e on e.gm_code = de_gods_code "),
        {h_date, h_no, int(h_seq), int(h_seq2)});
    const Recordset &rd = *m_rsDetail;

    // 3. Sales that need no record: nothing written, nothing claimed.
    if (isEmptyResult(rd))
        return result;
    const bool amountZero = equalsZero(rd.field(QStringLiteral("de_amt1")), "de_amt1");
    const bool priceZero = equalsZero(rd.field(QStringLiteral("de_price1")), "de_price1");
    if (amountZero || priceZero)
        return result;

    // 4. Time stamp.
    if (!h_datetime.isValid())
        throw Error(QStringLiteral("h_datetime: 날짜가 아닌 값입니다."), Error::Kind::Conversion);
    const QString stampDate = formatDateTime(h_datetime, QStringLiteral("yyyymmdd"));
    const QString stampTime = formatDateTime(h_datetime, QStringLiteral("HHMMSS"));

    // 5. The file. The date goes into a path, so it must be a plain date.
    if (!isCompactDate(h_date))
        throw Error(QStringLiteral("경매일자(h_date)가 8자리 숫자가 아닙니다: '%1'. 파일을 만들지 않았습니다.").arg(h_date),
                    Error::Kind::Conversion);
    const QString folder = m_settings.realtimeInFolder();
    const QString finalPath = QDir(folder).filePath(fileNameFor(h_date, seq));
    AtomicFile file(finalPath);
    file.open();

    // From here every failure leaves by `file`'s destructor, which removes
    // the temporary file.

    // 6. The record.
    QStringList f;
    f.reserve(31);
    f << QString();                                                                   // 1
    f << stampDate + stampTime;                                                       // 2
    f << h_date.mid(0, 4) + h_date.mid(4, 2) + h_date.right(2);                       // 3
    f << QStringLiteral("21009917");                                                  // 4
    f << trimBlanks(removeChars(h_no, u"-"));                                         // 5
    f << formatNumber(Decimal::fromInt(seq), QStringLiteral("00000"));                // 6
    f << h_no.left(1);                                                                // 7
    f << trimmedText(rd.field(QStringLiteral("de_s_kind")));                          // 8
    {
        const QString ky = trimmedText(rd.field(QStringLiteral("gm_ky_code")));
        f << (ky.size() == 6 ? ky : QStringLiteral("000000"));                        // 9
    }
    const Value &godsCode = rd.field(QStringLiteral("de_gods_code"));
    f << numberOrEmpty(godsCode, "de_gods_code", QStringLiteral("0000000000"));       // 10

    const QString category = trimBlanks(godsCode.toText().left(3)) + QStringLiteral("00");
    m_rsLookup = openRecordset(QStringLiteral("select gm_code,gm_name from godsmast ")
                                   + QStringLiteral("where gm_code = ? "),
                               {category});
    if (isEmptyResult(*m_rsLookup))
        f << QString();                                                               // 11
    else
        f << firstChars(trimmedText(m_rsLookup->field(QStringLiteral("gm_name"))), 10);

    f << firstChars(trimmedText(rd.field(QStringLiteral("sGName"))), 10);             // 12
    const Value &weight = rd.field(QStringLiteral("de_weight"));
    f << formatNumber(numberOf(weight, "de_weight"), QStringLiteral("#####0.0"));     // 13
    f << QStringLiteral("12") << QStringLiteral("101") << QStringLiteral("100")
      << QStringLiteral("10");                                                        // 14-17
    f << trimmedInMask(rd.field(QStringLiteral("de_quantity")), QStringLiteral("#########")); // 18
    f << trimmedInMask(rd.field(QStringLiteral("de_price1")), QStringLiteral("########"));    // 19
    f << trimmedText(rd.field(QStringLiteral("am_pr_no")));                           // 20
    f << shippingType(rd.field(QStringLiteral("de_chul_gbn")));                       // 21
    f << QString() << QString();                                                      // 22, 23
    f << trimmedText(rd.field(QStringLiteral("de_asso_code")));                       // 24
    {
        const Value &shipper = rd.field(QStringLiteral("as_name"));
        const QString name = trimmedText(shipper);
        if (shipper.isNull())
            f << QString();                                                           // 25
        else if (name.isEmpty())
            f << QStringLiteral("라온하제(주)");
        else
            f << firstChars(name, 15);
    }
    f << firstChars(trimmedText(rd.field(QStringLiteral("de_farm_name"))), 8);        // 26
    f << QStringLiteral("0");                                                         // 27

    m_rsLookup = openRecordset(QStringLiteral("select * from s_place where p_code = ? "),
                               {trimmedText(rd.field(QStringLiteral("ft_sanji")))});
    if (isEmptyResult(*m_rsLookup)) {
        f << QString() << QStringLiteral("561300") << QStringLiteral("부산시 해운대구");  // 28-30
    } else {
        const QString post = trimmedText(m_rsLookup->field(QStringLiteral("p_post")));
        f << post << post << trimmedText(m_rsLookup->field(QStringLiteral("p_name")));
    }
    f << QStringLiteral(" ");                                                         // 31

    QString record;
    for (const QString &field : std::as_const(f))
        record += field + u';';
    // The record ends in a carriage return of its own; the line end follows.
    record += QStringLiteral("\r\r\n");

    // 7. Claim the number.
    execute(QStringLiteral("Insert into real_seq values ( ?,? )"), {h_date, seq});

    // 8. Write, flush to disk, close and put it under its final name.
    file.write(toCp949(record));
    file.commit();

    result.written = true;
    result.number = seq;
    result.filePath = finalPath;
    return result;
}

} // namespace gongsa
