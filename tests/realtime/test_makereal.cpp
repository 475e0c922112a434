// The real-time record and its file, byte for byte, against a small SQLite
// fixture. Expected bytes come from iconv, not from our own encoder.

#include "base/error.h"
#include "realtime/makereal.h"
#include "realtimefixture.h"

#include <QTest>

using namespace gongsa;
using namespace gongsa::test;

using Fields = QMap<int, QString>;

namespace {

// The record of the fixture's base sale, field by field (index 1..31).
QStringList baseFields()
{
    return {QString(),
            QStringLiteral("20100121101112"),
            QStringLiteral("20100121"),
            QStringLiteral("21009917"),
            QStringLiteral("0012"),
            QStringLiteral("00001"),
            QStringLiteral("0"),
            QStringLiteral("1"),
            QStringLiteral("123456"),
            QStringLiteral("0001234567"),
            QStringLiteral("채소류"),
            QStringLiteral("배추(상품)"),
            QStringLiteral("12.0"),
            QStringLiteral("12"),
            QStringLiteral("101"),
            QStringLiteral("100"),
            QStringLiteral("10"),
            QStringLiteral("10"),
            QStringLiteral("5000"),
            QStringLiteral("P001"),
            QStringLiteral("2"),
            QString(),
            QString(),
            QStringLiteral("S01"),
            QStringLiteral("가나농협"),
            QStringLiteral("김농부"),
            QStringLiteral("0"),
            QStringLiteral("612020"),
            QStringLiteral("612020"),
            QStringLiteral("부산시 수영구"),
            QStringLiteral(" ")};
}

QByteArray expectedBytes(const Fields &changes)
{
    QStringList f = baseFields();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        f[it.key() - 1] = it.value();
    QString line;
    for (const QString &field : f)
        line += field + u';';
    return iconvCp949(line) + QByteArray("\r\r\n", 3);
}

const QDateTime kStamp(QDate(2010, 1, 21), QTime(10, 11, 12));

QStringList chulGbn(const QString &code)
{
    return {QStringLiteral("UPDATE Detltrns SET de_chul_gbn = %1").arg(lit(code)),
            QStringLiteral("UPDATE assomast SET as_kind = %1").arg(lit(code)),
            QStringLiteral("UPDATE farmmast SET ft_kind = %1").arg(lit(code))};
}

} // namespace

class TestMakeReal : public QObject {
    Q_OBJECT

private slots:
    void iconvSpeaksCp949()
    {
        // The independent encoder itself: 가 is B0 A1 in CP949.
        QCOMPARE(iconvCp949(QStringLiteral("가")), QByteArray("\xB0\xA1"));
    }

    void fileName()
    {
        QCOMPARE(RealtimeRecord::fileNameFor(QStringLiteral("20100121"), 7), QStringLiteral("0091710012100007.txt"));
        QCOMPARE(RealtimeRecord::fileNameFor(QStringLiteral("20100121"), 123456), QStringLiteral("00917100121123456.txt"));
        QVERIFY(RealtimeRecord::isCompactDate(QStringLiteral("20100121")));
        QVERIFY(!RealtimeRecord::isCompactDate(QStringLiteral("2010-01-21")));
        QVERIFY(!RealtimeRecord::isCompactDate(QStringLiteral("2010012")));
        QVERIFY(!RealtimeRecord::isCompactDate(QStringLiteral("../../ab")));
        QVERIFY(!RealtimeRecord::isCompactDate(QStringLiteral("２０１００１２１"))); // full-width digits
    }

    void fieldRules_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("h_no");
        QTest::addColumn<Fields>("changes");

        const QString no = QStringLiteral("0012");
        QTest::newRow("base sale") << QStringList() << no << Fields();
        QTest::newRow("h_no 12-345") << QStringList{QStringLiteral("UPDATE Detltrns SET de_no = '12-345'")}
                                     << QStringLiteral("12-345") << Fields{{5, QStringLiteral("12345")}, {7, QStringLiteral("1")}};
        QTest::newRow("h_no with blanks") << QStringList{QStringLiteral("UPDATE Detltrns SET de_no = ' 1-23 '")}
                                          << QStringLiteral(" 1-23 ") << Fields{{5, QStringLiteral("123")}, {7, QStringLiteral(" ")}};

        QTest::newRow("gm_ky_code 5 chars") << QStringList{QStringLiteral("UPDATE godsmast SET gm_ky_code = '12345' WHERE gm_code = '1234567'")}
                                            << no << Fields{{9, QStringLiteral("000000")}};
        QTest::newRow("gm_ky_code 7 chars") << QStringList{QStringLiteral("UPDATE godsmast SET gm_ky_code = '1234567' WHERE gm_code = '1234567'")}
                                            << no << Fields{{9, QStringLiteral("000000")}};
        QTest::newRow("gm_ky_code null") << QStringList{QStringLiteral("UPDATE godsmast SET gm_ky_code = NULL WHERE gm_code = '1234567'")}
                                         << no << Fields{{9, QStringLiteral("000000")}};
        QTest::newRow("gm_ky_code 6 after trim") << QStringList{QStringLiteral("UPDATE godsmast SET gm_ky_code = ' 654321 ' WHERE gm_code = '1234567'")}
                                                 << no << Fields{{9, QStringLiteral("654321")}};
        QTest::newRow("goods row missing") << QStringList{QStringLiteral("DELETE FROM godsmast WHERE gm_code = '1234567'")}
                                           << no << Fields{{9, QStringLiteral("000000")}, {12, QString()}};

        QTest::newRow("category missing") << QStringList{QStringLiteral("DELETE FROM godsmast WHERE gm_code = '12300'")}
                                          << no << Fields{{11, QString()}};
        QTest::newRow("category name cut to 10") << QStringList{QStringLiteral("UPDATE godsmast SET gm_name = ' 가나다라마바사아자차카타' WHERE gm_code = '12300'")}
                                                 << no << Fields{{11, QStringLiteral("가나다라마바사아자차")}};
        QTest::newRow("goods name cut to 10") << QStringList{QStringLiteral("UPDATE godsmast SET gm_name = 'ABCDEFGHIJKL' WHERE gm_code = '1234567'")}
                                              << no << Fields{{12, QStringLiteral("ABCDEFGHIJ")}};
        QTest::newRow("goods name trimmed") << QStringList{QStringLiteral("UPDATE godsmast SET gm_name = '  배추  ' WHERE gm_code = '1234567'")}
                                            << no << Fields{{12, QStringLiteral("배추")}};
        QTest::newRow("goods code 123")
            << QStringList{QStringLiteral("UPDATE Detltrns SET de_gods_code = '123'"),
                           QStringLiteral("INSERT INTO godsmast (gm_code, gm_name, gm_ky_code) VALUES ('123', '무', '999999')")}
            << no << Fields{{9, QStringLiteral("999999")}, {10, QStringLiteral("0000000123")}, {12, QStringLiteral("무")}};
        QTest::newRow("goods code 12: category 1200 missing")
            << QStringList{QStringLiteral("UPDATE Detltrns SET de_gods_code = '12'"),
                           QStringLiteral("INSERT INTO godsmast (gm_code, gm_name, gm_ky_code) VALUES ('12', '파', '111111')")}
            << no << Fields{{9, QStringLiteral("111111")}, {10, QStringLiteral("0000000012")}, {11, QString()}, {12, QStringLiteral("파")}};
        QTest::newRow("goods code of 11 digits keeps them")
            << QStringList{QStringLiteral("UPDATE Detltrns SET de_gods_code = '98765432101'")}
            << no << Fields{{9, QStringLiteral("000000")}, {10, QStringLiteral("98765432101")}, {11, QString()}, {12, QString()}};

        QTest::newRow("weight 0") << QStringList{QStringLiteral("UPDATE Detltrns SET de_weight = 0")} << no << Fields{{13, QStringLiteral("0.0")}};
        QTest::newRow("weight 12.34") << QStringList{QStringLiteral("UPDATE Detltrns SET de_weight = 12.34")} << no << Fields{{13, QStringLiteral("12.3")}};
        QTest::newRow("weight 12.36") << QStringList{QStringLiteral("UPDATE Detltrns SET de_weight = 12.36")} << no << Fields{{13, QStringLiteral("12.4")}};
        QTest::newRow("weight 0.25") << QStringList{QStringLiteral("UPDATE Detltrns SET de_weight = 0.25")} << no << Fields{{13, QStringLiteral("0.3")}};
        QTest::newRow("weight wider than mask") << QStringList{QStringLiteral("UPDATE Detltrns SET de_weight = 1234567.75")} << no << Fields{{13, QStringLiteral("1234567.8")}};

        QTest::newRow("quantity 0") << QStringList{QStringLiteral("UPDATE Detltrns SET de_quantity = 0")} << no << Fields{{18, QString()}};
        QTest::newRow("quantity null") << QStringList{QStringLiteral("UPDATE Detltrns SET de_quantity = NULL")} << no << Fields{{18, QString()}};
        QTest::newRow("quantity wider than mask") << QStringList{QStringLiteral("UPDATE Detltrns SET de_quantity = 1234567890")} << no << Fields{{18, QStringLiteral("1234567890")}};
        QTest::newRow("quantity that is no number stands") << QStringList{QStringLiteral("UPDATE Detltrns SET de_quantity = ' n/a '")} << no << Fields{{18, QStringLiteral("n/a")}};
        QTest::newRow("price wider than mask") << QStringList{QStringLiteral("UPDATE Detltrns SET de_price1 = 123456789")} << no << Fields{{19, QStringLiteral("123456789")}};
        QTest::newRow("price 1234.5 rounds") << QStringList{QStringLiteral("UPDATE Detltrns SET de_price1 = 1234.5")} << no << Fields{{19, QStringLiteral("1235")}};
        QTest::newRow("null amount, price written") << QStringList{QStringLiteral("UPDATE Detltrns SET de_amt1 = NULL")} << no << Fields();
        QTest::newRow("null price, amount given") << QStringList{QStringLiteral("UPDATE Detltrns SET de_price1 = NULL")} << no << Fields{{19, QString()}};

        QTest::newRow("kind trimmed") << QStringList{QStringLiteral("UPDATE Detltrns SET de_s_kind = ' 2'")} << no << Fields{{8, QStringLiteral("2")}};
        QTest::newRow("kind null") << QStringList{QStringLiteral("UPDATE Detltrns SET de_s_kind = NULL")} << no << Fields{{8, QString()}};
        QTest::newRow("buyer number trimmed") << QStringList{QStringLiteral("UPDATE amermast SET am_pr_no = '  P001 '")} << no << Fields{{20, QStringLiteral("P001")}};
        QTest::newRow("buyer missing") << QStringList{QStringLiteral("DELETE FROM amermast")} << no << Fields{{20, QString()}};

        const struct {
            const char *code;
            const char *field21;
        } codes[] = {{"1", "2"}, {"2", "1"}, {"3", "1"}, {"4", "4"}, {"5", "5"}, {"6", "3"},
                     {"7", "3"}, {"9", "9"}, {"A1", "A1"}, {"7 ", "3"}, {" 9", "9"}, {"12", "2"}};
        for (const auto &c : codes) {
            QTest::addRow("de_chul_gbn '%s'", c.code)
                << chulGbn(QString::fromLatin1(c.code)) << no << Fields{{21, QString::fromLatin1(c.field21)}};
        }
        QTest::newRow("de_chul_gbn null")
            << QStringList{QStringLiteral("UPDATE Detltrns SET de_chul_gbn = NULL")} << no
            << Fields{{21, QString()}, {25, QString()}, {28, QString()}, {29, QStringLiteral("561300")}, {30, QStringLiteral("부산시 해운대구")}};

        QTest::newRow("shipper blank") << QStringList{QStringLiteral("UPDATE assomast SET as_name = '   '")} << no << Fields{{25, QStringLiteral("라온하제(주)")}};
        QTest::newRow("shipper empty") << QStringList{QStringLiteral("UPDATE assomast SET as_name = ''")} << no << Fields{{25, QStringLiteral("라온하제(주)")}};
        QTest::newRow("shipper name null") << QStringList{QStringLiteral("UPDATE assomast SET as_name = NULL")} << no << Fields{{25, QString()}};
        QTest::newRow("shipper row missing") << QStringList{QStringLiteral("DELETE FROM assomast")} << no << Fields{{25, QString()}};
        QTest::newRow("shipper 20 Hangul cut to 15")
            << QStringList{QStringLiteral("UPDATE assomast SET as_name = '가나다라마바사아자차카타파하거너더러머버'")} << no
            << Fields{{25, QStringLiteral("가나다라마바사아자차카타파하거")}};
        QTest::newRow("shipper 20 letters cut to 15")
            << QStringList{QStringLiteral("UPDATE assomast SET as_name = ' ABCDEFGHIJKLMNOPQRST'")} << no
            << Fields{{25, QStringLiteral("ABCDEFGHIJKLMNO")}};

        QTest::newRow("farm name cut to 8") << QStringList{QStringLiteral("UPDATE Detltrns SET de_farm_name = '가나다라마바사아자차'")} << no
                                            << Fields{{26, QStringLiteral("가나다라마바사아")}};
        QTest::newRow("farm name null") << QStringList{QStringLiteral("UPDATE Detltrns SET de_farm_name = NULL")} << no << Fields{{26, QString()}};

        const Fields noPlace{{28, QString()}, {29, QStringLiteral("561300")}, {30, QStringLiteral("부산시 해운대구")}};
        QTest::newRow("place not found") << QStringList{QStringLiteral("DELETE FROM s_place")} << no << noPlace;
        QTest::newRow("farm row missing: no place") << QStringList{QStringLiteral("DELETE FROM farmmast")} << no << noPlace;
        QTest::newRow("place code trimmed")
            << QStringList{QStringLiteral("UPDATE farmmast SET ft_sanji = ' P10 '")} << no << Fields();
        QTest::newRow("place values trimmed")
            << QStringList{QStringLiteral("UPDATE s_place SET p_post = ' 600001 ', p_name = ' 부산시 중구 '")} << no
            << Fields{{28, QStringLiteral("600001")}, {29, QStringLiteral("600001")}, {30, QStringLiteral("부산시 중구")}};
        QTest::newRow("place with null post")
            << QStringList{QStringLiteral("UPDATE s_place SET p_post = NULL")} << no << Fields{{28, QString()}, {29, QString()}};
    }

    void fieldRules()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, h_no);
        QFETCH(Fields, changes);

        RealtimeFixture fx;
        fx.addBaseSale();
        if (!statements.isEmpty())
            fx.sql(statements);

        RealtimeRecord rec(fx.settings());
        const auto r = rec.Make_Real(QStringLiteral("20100121"), h_no, 1, 1, kStamp);
        QVERIFY(r.written);
        QCOMPARE(r.number, 1);
        QCOMPARE(fx.shareListing(), QStringList{QStringLiteral("0091710012100001.txt")});
        QCOMPARE(r.filePath, QDir(fx.inFolder).filePath(QStringLiteral("0091710012100001.txt")));
        const QByteArray bytes = fx.shareFile(QStringLiteral("0091710012100001.txt"));
        QCOMPARE(bytes, expectedBytes(changes));
        QCOMPARE(fx.realSeq(), QStringList{QStringLiteral("20100121/1")});
        // Statements: two numbering queries at most, the detail, two lookups, the claim.
        QCOMPARE(rec.statementsLastCall(), 5);
    }

    void timeStamp_data()
    {
        QTest::addColumn<QDateTime>("stamp");
        QTest::addColumn<QString>("field2");
        QTest::newRow("afternoon") << QDateTime(QDate(2010, 1, 21), QTime(23, 5, 9)) << QStringLiteral("20100121230509");
        QTest::newRow("midnight") << QDateTime(QDate(2010, 1, 21), QTime(0, 0)) << QStringLiteral("20100121000000");
        QTest::newRow("other day than the sale") << QDateTime(QDate(2010, 1, 22), QTime(0, 0, 1)) << QStringLiteral("20100122000001");
    }

    void timeStamp()
    {
        QFETCH(QDateTime, stamp);
        QFETCH(QString, field2);
        RealtimeFixture fx;
        fx.addBaseSale();
        RealtimeRecord rec(fx.settings());
        rec.Make_Real(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1, stamp);
        QCOMPARE(fx.shareFile(QStringLiteral("0091710012100001.txt")), expectedBytes({{2, field2}}));
    }

    void lineEndsWithCrCrLfOnly()
    {
        RealtimeFixture fx;
        fx.addBaseSale();
        RealtimeRecord rec(fx.settings());
        rec.Make_Real(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1, kStamp);
        const QByteArray bytes = fx.shareFile(QStringLiteral("0091710012100001.txt"));
        QVERIFY(bytes.endsWith(QByteArray("; ;\r\r\n")));
        QCOMPARE(bytes.count('\n'), 1);
        QCOMPARE(bytes.count('\r'), 2);
        QCOMPARE(bytes.count(';'), 31);
        QVERIFY(bytes.startsWith(";20100121101112;"));
    }

    void numberingOneThenTwo()
    {
        RealtimeFixture fx;
        fx.addMasters();
        fx.addDetail({QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1});
        fx.addDetail({QStringLiteral("20100121"), QStringLiteral("0012"), 1, 2});
        fx.addDetail({QStringLiteral("20100122"), QStringLiteral("0001"), 1, 1});
        RealtimeRecord rec(fx.settings());

        auto r1 = rec.Make_Real(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1, kStamp);
        QCOMPARE(rec.statementsLastCall(), 5); // first of its date: one numbering query
        auto r2 = rec.Make_Real(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 2, kStamp);
        QCOMPARE(rec.statementsLastCall(), 6);
        auto r3 = rec.Make_Real(QStringLiteral("20100122"), QStringLiteral("0001"), 1, 1, kStamp);
        QCOMPARE(r1.number, 1);
        QCOMPARE(r2.number, 2);
        QCOMPARE(r3.number, 1);
        QCOMPARE(fx.shareListing(), (QStringList{QStringLiteral("0091710012100001.txt"), QStringLiteral("0091710012100002.txt"),
                                                  QStringLiteral("0091710012200001.txt")}));
        QCOMPARE(fx.shareFile(QStringLiteral("0091710012100002.txt")), expectedBytes({{6, QStringLiteral("00002")}}));
        QCOMPARE(fx.realSeq(), (QStringList{QStringLiteral("20100121/1"), QStringLiteral("20100121/2"), QStringLiteral("20100122/1")}));
    }

    void numberAbove99999()
    {
        RealtimeFixture fx;
        fx.addBaseSale();
        fx.sql({QStringLiteral("INSERT INTO real_seq VALUES ('20100121', 7)"),
                QStringLiteral("INSERT INTO real_seq VALUES ('20100121', 99999)"),
                QStringLiteral("INSERT INTO real_seq VALUES ('20100122', 200000)")});
        RealtimeRecord rec(fx.settings());
        const auto r = rec.Make_Real(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1, kStamp);
        QCOMPARE(r.number, 100000);
        QCOMPARE(fx.shareListing(), QStringList{QStringLiteral("00917100121100000.txt")});
        QCOMPARE(fx.shareFile(QStringLiteral("00917100121100000.txt")), expectedBytes({{6, QStringLiteral("100000")}}));
        QVERIFY(fx.realSeq().contains(QStringLiteral("20100121/100000")));
    }

    void existingFileOverwritten()
    {
        RealtimeFixture fx;
        fx.addBaseSale();
        QFile old(QDir(fx.inFolder).filePath(QStringLiteral("0091710012100001.txt")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, 'x') + "\r\nsecond line\r\n");
        old.close();
        RealtimeRecord rec(fx.settings());
        rec.Make_Real(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1, kStamp);
        QCOMPARE(fx.shareListing(), QStringList{QStringLiteral("0091710012100001.txt")});
        QCOMPARE(fx.shareFile(QStringLiteral("0091710012100001.txt")), expectedBytes({}));
    }

    void salesWithoutRecord_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("no detail row") << QStringList{QStringLiteral("DELETE FROM Detltrns")};
        QTest::newRow("amount 0") << QStringList{QStringLiteral("UPDATE Detltrns SET de_amt1 = 0")};
        QTest::newRow("price 0") << QStringList{QStringLiteral("UPDATE Detltrns SET de_price1 = 0")};
        QTest::newRow("amount 0, price null") << QStringList{QStringLiteral("UPDATE Detltrns SET de_amt1 = 0, de_price1 = NULL")};
        QTest::newRow("price 0.0") << QStringList{QStringLiteral("UPDATE Detltrns SET de_price1 = 0.0")};
        QTest::newRow("detail of another seq2") << QStringList{QStringLiteral("UPDATE Detltrns SET de_seq2 = 2")};
        // Nothing is written, so even a null weight does not matter.
        QTest::newRow("amount 0, weight null") << QStringList{QStringLiteral("UPDATE Detltrns SET de_amt1 = 0, de_weight = NULL")};
    }

    void salesWithoutRecord()
    {
        QFETCH(QStringList, statements);
        RealtimeFixture fx;
        fx.addBaseSale();
        fx.sql(QStringLiteral("INSERT INTO real_seq VALUES ('20100121', 3)"));
        fx.sql(statements);
        RealtimeRecord rec(fx.settings());
        const auto r = rec.Make_Real(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1, kStamp);
        QVERIFY(!r.written);
        QVERIFY(r.filePath.isEmpty());
        QCOMPARE(fx.shareListing(), QStringList());
        QCOMPARE(fx.realSeq(), QStringList{QStringLiteral("20100121/3")});
    }

    void failuresLeaveNothing_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("h_date");
        QTest::addColumn<QString>("reason");
        QTest::newRow("null weight") << QStringList{QStringLiteral("UPDATE Detltrns SET de_weight = NULL")}
                                     << QStringLiteral("20100121") << QStringLiteral("de_weight");
        QTest::newRow("weight no number") << QStringList{QStringLiteral("UPDATE Detltrns SET de_weight = 'abc'")}
                                          << QStringLiteral("20100121") << QStringLiteral("de_weight");
        QTest::newRow("amount no number") << QStringList{QStringLiteral("UPDATE Detltrns SET de_amt1 = 'x'")}
                                          << QStringLiteral("20100121") << QStringLiteral("de_amt1");
        QTest::newRow("date with hyphens") << QStringList{QStringLiteral("UPDATE Detltrns SET de_date = '2010-01-21'")}
                                           << QStringLiteral("2010-01-21") << QStringLiteral("8자리");
        QTest::newRow("date reaching out of the folder") << QStringList{QStringLiteral("UPDATE Detltrns SET de_date = '../../ab'")}
                                                         << QStringLiteral("../../ab") << QStringLiteral("8자리");
        QTest::newRow("claim refused") << QStringList{QStringLiteral(
            "CREATE TRIGGER no_claim BEFORE INSERT ON real_seq BEGIN SELECT RAISE(ABORT, 'claim refused by trigger'); END")}
                                       << QStringLiteral("20100121") << QStringLiteral("claim refused by trigger");
        QTest::newRow("place lookup fails") << QStringList{QStringLiteral("DROP TABLE s_place")}
                                            << QStringLiteral("20100121") << QStringLiteral("s_place");
        QTest::newRow("detail query fails") << QStringList{QStringLiteral("DROP TABLE amermast")}
                                            << QStringLiteral("20100121") << QStringLiteral("amermast");
        QTest::newRow("numbering fails") << QStringList{QStringLiteral("ALTER TABLE real_seq RENAME TO real_seq_old")}
                                         << QStringLiteral("20100121") << QStringLiteral("real_seq");
    }

    void failuresLeaveNothing()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, h_date);
        QFETCH(QString, reason);
        RealtimeFixture fx;
        fx.addBaseSale();
        fx.sql(statements);
        RealtimeRecord rec(fx.settings());
        QString description;
        try {
            rec.Make_Real(h_date, QStringLiteral("0012"), 1, 1, kStamp);
        } catch (const Error &e) {
            description = e.description();
        }
        QVERIFY2(description.contains(reason), qPrintable(description));
        QCOMPARE(fx.shareListing(), QStringList());
        QCOMPARE(QDir(fx.shareRoot).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("in")});
        if (!statements.first().contains(u"RENAME"))
            QCOMPARE(fx.realSeq(), QStringList());
    }

    void shareMissing()
    {
        RealtimeFixture fx;
        fx.addBaseSale();
        QVERIFY(QDir(fx.inFolder).removeRecursively());
        RealtimeRecord rec(fx.settings());
        QVERIFY_THROWS_EXCEPTION(Error, rec.Make_Real(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1, kStamp));
        QCOMPARE(fx.realSeq(), QStringList());
        QVERIFY(!QFileInfo::exists(fx.inFolder));
    }

    void renameFailsAfterClaim()
    {
        // A folder under the final name: the rename fails after the claim.
        RealtimeFixture fx;
        fx.addBaseSale();
        QVERIFY(QDir(fx.inFolder).mkdir(QStringLiteral("0091710012100001.txt")));
        RealtimeRecord rec(fx.settings());
        QVERIFY_THROWS_EXCEPTION(Error, rec.Make_Real(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1, kStamp));
        QCOMPARE(fx.realSeq(), QStringList{QStringLiteral("20100121/1")});
        QCOMPARE(fx.shareListing(), QStringList{QStringLiteral("0091710012100001.txt")});
        QVERIFY(QFileInfo(QDir(fx.inFolder).filePath(QStringLiteral("0091710012100001.txt"))).isDir());

        // The retry takes the next number.
        const auto r = rec.Make_Real(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1, kStamp);
        QCOMPARE(r.number, 2);
        QCOMPARE(fx.shareFile(QStringLiteral("0091710012100002.txt")), expectedBytes({{6, QStringLiteral("00002")}}));
    }
};

QTEST_GUILESS_MAIN(TestMakeReal)
#include "test_makereal.moc"
