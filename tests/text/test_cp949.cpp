#include "base/text.h"

#include <QProcess>
#include <QtTest>

using namespace gongsa;

namespace {

// glibc's converter, run as its own process: an encoder that shares no code
// with ours. -c leaves out what it cannot convert, so an unconvertible
// character shows as an empty line.
QByteArray iconvToCp949(const QByteArray &utf8, bool dropUnconvertible = false)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    QStringList args{QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("CP949")};
    if (dropUnconvertible)
        args.prepend(QStringLiteral("-c"));
    p.start(QStringLiteral("iconv"), args);
    if (!p.waitForStarted())
        qFatal("iconv (libc-bin) cannot be started: %s", qPrintable(p.errorString()));
    p.write(utf8);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    const QByteArray out = p.readAllStandardOutput();
    if (!dropUnconvertible && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0))
        qFatal("iconv failed: %s", p.readAllStandardError().constData());
    return out;
}

QString hex(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

} // namespace

class TestCp949 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void allHangulSyllablesMatchIconv()
    {
        QString text;
        for (char16_t u = 0xAC00; u <= 0xD7A3; ++u)
            text.append(QChar(u));
        QCOMPARE(text.size(), 11172);
        const QByteArray ours = toCp949(text);
        const QByteArray theirs = iconvToCp949(text.toUtf8());
        QCOMPARE(theirs.size(), 2 * 11172);
        if (ours != theirs) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QByteArray a = ours.mid(2 * i, 2), b = theirs.mid(2 * i, 2);
                if (a != b)
                    QFAIL(qPrintable(QStringLiteral("U+%1: ours %2, iconv %3")
                                         .arg(text[i].unicode(), 4, 16, QChar(u'0')).arg(hex(a), hex(b))));
            }
            QFAIL("lengths differ");
        }
        QCOMPARE(cp949Width(text), 2 * 11172);
        QCOMPARE(fromCp949(ours), text);
    }

    // Every BMP character, one per line: what glibc converts we convert to the
    // same bytes, and what it cannot convert we write as '?'. Windows alone
    // maps U+0080 (0x80), U+F8F7 (0xFF) and the user-defined characters
    // U+E000..U+E0BB (0xC9A1..0xC9FE, 0xFEA1..0xFEFE); glibc has none of them.
    void wholeBmpMatchesIconvOutsideWindowsOnlyCodes()
    {
        QList<char16_t> units;
        QString text;
        for (char32_t u = 0x80; u < 0x10000; ++u) {
            if (u >= 0xD800 && u < 0xE000)
                continue;
            units.append(char16_t(u));
            text.append(QChar(char16_t(u)));
            text.append(u'\n');
        }
        const QList<QByteArray> theirs = iconvToCp949(text.toUtf8(), true).split('\n');
        QCOMPARE(theirs.size(), units.size() + 1);
        int windowsOnly = 0;
        int doubleByte = 0;
        for (qsizetype i = 0; i < units.size(); ++i) {
            const char16_t u = units[i];
            const QChar c(u);
            const QByteArray ours = toCp949(QStringView(&c, 1));
            QCOMPARE(cp949Width(QStringView(&c, 1)), int(ours.size()));
            if (ours.size() == 2)
                ++doubleByte;
            const bool isWindowsOnly = u == 0x80 || u == 0xF8F7 || (u >= 0xE000 && u <= 0xE0BB);
            if (isWindowsOnly) {
                ++windowsOnly;
                QVERIFY2(theirs[i].isEmpty() && ours != "?",
                         qPrintable(QStringLiteral("U+%1").arg(u, 4, 16, QChar(u'0'))));
                continue;
            }
            const QByteArray expected = theirs[i].isEmpty() ? QByteArray("?") : theirs[i];
            if (ours != expected)
                QFAIL(qPrintable(QStringLiteral("U+%1: ours %2, iconv %3")
                                     .arg(u, 4, 16, QChar(u'0')).arg(hex(ours), hex(theirs[i]))));
        }
        QCOMPARE(windowsOnly, 190);
        QCOMPARE(doubleByte, 17048 + 188);
        QCOMPARE(toCp949(QStringView(u"\u0080\uE000\uE0BB\uF8F7")), QByteArray("\x80\xC9\xA1\xFE\xFE\xFF"));
    }

    void asciiIsItself()
    {
        QString text;
        QByteArray expected;
        for (int c = 0; c < 0x80; ++c) {
            text.append(QChar(char16_t(c)));
            expected.append(char(c));
        }
        QCOMPARE(toCp949(text), expected);
        QCOMPARE(cp949Width(text), 128);
        // The backslash of a network path stays 0x5C (IBM's 949 makes it 0x82).
        QCOMPARE(toCp949(u"\\\\server\\in\\"), QByteArray("\\\\server\\in\\"));
    }

    void samplesMatchIconv_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("hangul") << QStringLiteral("가나다 힣");
        QTest::newRow("hanja") << QStringLiteral("漢字 釜山 海雲臺");
        QTest::newRow("symbols") << QStringLiteral("※㈜℃①ⅰ·…「」");
        QTest::newRow("jamo") << QStringLiteral("ㄱㅏㅣㅤ");
        QTest::newRow("fullwidth") << QStringLiteral("ＡＢ１２（）");
        QTest::newRow("record") << QStringLiteral(";20100121101112;20100121;21009917;라온하제(주);부산시 해운대구; ;\r");
    }
    void samplesMatchIconv()
    {
        QFETCH(QString, text);
        const QByteArray ours = toCp949(text);
        QCOMPARE(hex(ours), hex(iconvToCp949(text.toUtf8())));
        QCOMPARE(cp949Width(text), int(ours.size()));
        QCOMPARE(fromCp949(ours), text);
    }

    void knownBytes()
    {
        QCOMPARE(toCp949(u"가"), QByteArray("\xB0\xA1"));
        QCOMPARE(toCp949(u"힝"), QByteArray("\xC8\xFE")); // last syllable of KS X 1001
        QCOMPARE(toCp949(u"힣"), QByteArray("\xC6\x52")); // last syllable of all, in the extended area
        QCOMPARE(toCp949(u"똠"), QByteArray("\x8C\x63")); // outside KS X 1001: the extended area
    }

    // A character the code page cannot hold becomes one '?' per UTF-16 code
    // unit, as Windows converts; a character outside the BMP is a surrogate
    // pair and so becomes "??".
    void unencodableBecomesQuestionMark_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("e-acute") << QStringLiteral("caf\u00E9") << QByteArray("caf?");
        QTest::newRow("no-break space") << QStringLiteral("a\u00A0b") << QByteArray("a?b");
        QTest::newRow("zero width space") << QStringLiteral("a\u200Bb") << QByteArray("a?b");
        QTest::newRow("joiner") << QStringLiteral("a\u200Db") << QByteArray("a?b");
        QTest::newRow("arabic") << QStringLiteral("\u0627\u0644") << QByteArray("??");
        QTest::newRow("emoji") << QString::fromUtf8("x\xF0\x9F\x98\x80y") << QByteArray("x??y");
        QTest::newRow("lone high surrogate") << (QStringLiteral("x") + QChar(char16_t(0xD800)) + QStringLiteral("y"))
                                             << QByteArray("x?y");
        QTest::newRow("lone low surrogate") << (QChar(char16_t(0xDC00)) + QStringLiteral("가")) << QByteArray("?\xB0\xA1");
        QTest::newRow("question mark itself") << QStringLiteral("?") << QByteArray("?");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void unencodableBecomesQuestionMark()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toCp949(text), bytes);
        QCOMPARE(cp949Width(text), int(bytes.size()));
    }

    void padBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii") << QStringLiteral("12") << 6 << QStringLiteral("12    ");
        QTest::newRow("hangul counts two") << QStringLiteral("사과") << 20 << QStringLiteral("사과") + QString(16, u' ');
        QTest::newRow("mixed") << QStringLiteral("A사1") << 8 << QStringLiteral("A사1    ");
        QTest::newRow("exact") << QStringLiteral("사과배") << 6 << QStringLiteral("사과배");
        QTest::newRow("longer is kept whole") << QStringLiteral("사과배") << 5 << QStringLiteral("사과배");
        QTest::newRow("odd width") << QStringLiteral("사과") << 5 << QStringLiteral("사과 ");
        QTest::newRow("empty") << QString() << 11 << QString(11, u' ');
        QTest::newRow("unencodable counts one") << QStringLiteral("\u00E9") << 3 << QStringLiteral("\u00E9  ");
        QTest::newRow("zero width") << QStringLiteral("ab") << 0 << QStringLiteral("ab");
    }
    void padBytes()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(gongsa::padBytes(text, width), expected);
        QVERIFY(toCp949(gongsa::padBytes(text, width)).size() >= width);
    }

    void firstChars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hangul by characters") << QStringLiteral("가나다라마바사아자차카타") << 10
                                              << QStringLiteral("가나다라마바사아자차");
        QTest::newRow("shorter") << QStringLiteral("사과") << 10 << QStringLiteral("사과");
        QTest::newRow("mixed") << QStringLiteral("A가B나") << 3 << QStringLiteral("A가B");
        QTest::newRow("zero") << QStringLiteral("abc") << 0 << QString();
        QTest::newRow("negative") << QStringLiteral("abc") << -1 << QString();
    }
    void firstChars()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(gongsa::firstChars(text, n), expected);
    }

    void trimBlanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << QStringLiteral("  사과 배  ") << QStringLiteral("사과 배");
        QTest::newRow("none") << QStringLiteral("abc") << QStringLiteral("abc");
        QTest::newRow("only blanks") << QStringLiteral("    ") << QString();
        QTest::newRow("empty") << QString() << QString();
        // VB's Trim takes spaces only: tabs, line ends and the ideographic space stay.
        QTest::newRow("tab stays") << QStringLiteral("\tA ") << QStringLiteral("\tA");
        QTest::newRow("crlf stays") << QStringLiteral(" A\r\n") << QStringLiteral("A\r\n");
        QTest::newRow("ideographic space stays") << QStringLiteral("\u3000A") << QStringLiteral("\u3000A");
    }
    void trimBlanks()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(gongsa::trimBlanks(text), expected);
    }

    void removeChars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("chars");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hyphens") << QStringLiteral("12-345-6") << QStringLiteral("-") << QStringLiteral("123456");
        QTest::newRow("time") << QStringLiteral("2010-01-21 10:11:12") << QStringLiteral("- :")
                              << QStringLiteral("20100121101112");
        QTest::newRow("nothing to remove") << QStringLiteral("사과") << QStringLiteral("-") << QStringLiteral("사과");
        QTest::newRow("all") << QStringLiteral("---") << QStringLiteral("-") << QString();
        QTest::newRow("no chars") << QStringLiteral("a-b") << QString() << QStringLiteral("a-b");
    }
    void removeChars()
    {
        QFETCH(QString, text);
        QFETCH(QString, chars);
        QFETCH(QString, expected);
        QCOMPARE(gongsa::removeChars(text, chars), expected);
    }
};

QTEST_GUILESS_MAIN(TestCp949)
#include "test_cp949.moc"
