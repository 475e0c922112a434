// The INI file: where it is looked for, the defaults, paths relative to its
// folder, clear messages naming a missing key, and values read as written.

#include "base/error.h"
#include "base/settings.h"

#include <QProcess>
#include <QtTest>

using namespace gongsa;

namespace {

QString writeIni(const QString &dir, const QByteArray &content, const QString &name = QStringLiteral("gongsa.ini"))
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(content);
    return path;
}

// The template a site starts from: every key listed, most left blank.
const QByteArray kTemplate = R"([database]
backend=sqlite        ; sqlite (embedded default) | odbc (SQL Server)
file=auction.sqlite   ; sqlite: database file, relative to the INI file's folder
server=               ; odbc: SQL Server address, no built-in value
name=tolvix           ; database name
login=tolvixo         ; login name
driver=               ; odbc: ODBC driver name; default "SQL Server" on Windows, "FreeTDS" elsewhere
password_file=        ; optional: file holding the password, refused unless only its owner can read it
[realtime]
share=                ; receiving share: \\server on Windows or a mounted folder; files go into its folder "in"
[export]
root=                 ; holds the folders 정산 and 정정; default C:\GONGSA on Windows, ~/GONGSA elsewhere
[auctioneers]
A=
B=
C=
D=
E=
[menu]
exports=false         ; true shows and enables the two export entries of the main menu
)";

template <typename F>
QString errorOf(F &&f)
{
    try {
        f();
    } catch (const Error &e) {
        return e.kind() == Error::Kind::Settings ? e.description() : QStringLiteral("(wrong kind) ") + e.description();
    }
    return QStringLiteral("(no error)");
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void explicitPathWins()
    {
        QCOMPARE(Settings::locate(dir.filePath(QStringLiteral("x/../my.ini"))), dir.filePath(QStringLiteral("my.ini")));
    }

    // The lookup runs in a copy of this program in a folder of its own, so a
    // gongsa.ini beside it touches no other program.
    void lookupBesideExecutableThenPerUser()
    {
        QTemporaryDir d;
        const QString exe = d.filePath(QStringLiteral("bin/prog"));
        QVERIFY(QDir(d.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), exe));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), d.filePath(QStringLiteral("cfg")));
        auto locateIn = [&] {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(exe, {QStringLiteral("--child-locate")});
            if (!p.waitForFinished(30000))
                return QStringLiteral("(hung)");
            return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        };
        QCOMPARE(locateIn(), d.filePath(QStringLiteral("cfg/gongsa/gongsa.ini")));
        writeIni(d.filePath(QStringLiteral("bin")), "[database]\n");
        QCOMPARE(locateIn(), d.filePath(QStringLiteral("bin/gongsa.ini")));
    }

    void defaultsFromTheTemplate_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("template") << kTemplate;
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("template, CRLF") << QByteArray(kTemplate).replace("\n", "\r\n");
    }
    void defaultsFromTheTemplate()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir d;
        const Settings s = Settings::load(writeIni(d.path(), content));
        QCOMPARE(s.backend(), BackendKind::Sqlite);
        QCOMPARE(s.sqliteFile(), d.filePath(QStringLiteral("auction.sqlite")));
        QCOMPARE(s.databaseName(), QStringLiteral("tolvix"));
        QCOMPARE(s.login(), QStringLiteral("tolvixo"));
#ifdef Q_OS_WIN
        QCOMPARE(s.odbcDriver(), QStringLiteral("SQL Server"));
#else
        QCOMPARE(s.odbcDriver(), QStringLiteral("FreeTDS"));
        QCOMPARE(s.exportRoot(), QDir::homePath() + QStringLiteral("/GONGSA"));
#endif
        QCOMPARE(s.settlementFolder(), s.exportRoot() + QStringLiteral("/정산"));
        QCOMPARE(s.correctionFolder(), s.exportRoot() + QStringLiteral("/정정"));
        QCOMPARE(s.logFolder(), d.filePath(QStringLiteral("log")));
        QCOMPARE(s.passwordFile(), QString());
        QCOMPARE(s.server(), QString());
        QCOMPARE(s.menuExports(), false);
        QCOMPARE(s.auctioneerFor(u'A'), QString());
        const ConnectionSettings c = s.connectionSettings();
        QCOMPARE(c.backend, BackendKind::Sqlite);
        QCOMPARE(c.sqliteFile, d.filePath(QStringLiteral("auction.sqlite")));
    }

    void pathsRelativeToTheIniFolder_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("expected"); // "@/" stands for the INI folder, "~/" for home
        QTest::newRow("file") << QByteArray("[database]\nfile=data/a.sqlite\n") << "file" << "@/data/a.sqlite";
        QTest::newRow("file up") << QByteArray("[database]\nfile=../x/a.sqlite\n") << "file" << "@/../x/a.sqlite";
        QTest::newRow("file absolute") << QByteArray("[database]\nfile=/srv/a.sqlite\n") << "file" << "/srv/a.sqlite";
        QTest::newRow("password_file") << QByteArray("[database]\npassword_file=secret/db.pw\n") << "password_file"
                                       << "@/secret/db.pw";
        QTest::newRow("export root") << QByteArray("[export]\nroot=out\n") << "root" << "@/out";
        QTest::newRow("export root home") << QByteArray("[export]\nroot=~/보관\n") << "root" << "~/보관";
        QTest::newRow("share") << QByteArray("[realtime]\nshare=mnt/corp\n") << "share" << "@/mnt/corp/in";
        QTest::newRow("share absolute") << QByteArray("[realtime]\nshare=/mnt/corp/\n") << "share" << "/mnt/corp/in";
        QTest::newRow("share unc") << QByteArray("[realtime]\nshare=\\\\10.1.1.9\\recv\n") << "share" << "\\\\10.1.1.9\\recv\\in";
        QTest::newRow("share unc bare") << QByteArray("[realtime]\nshare=\\\\corp\n") << "share" << "\\\\corp\\in";
        QTest::newRow("log") << QByteArray("[log]\nfolder=logs/rt\n") << "log" << "@/logs/rt";
    }
    void pathsRelativeToTheIniFolder()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, which);
        QFETCH(QString, expected);
        QTemporaryDir d;
        const QString sub = d.filePath(QStringLiteral("conf"));
        QVERIFY(QDir().mkpath(sub));
        const Settings s = Settings::load(writeIni(sub, content));
        QString want = expected;
        if (want.startsWith(QStringLiteral("@/")))
            want = QDir::cleanPath(sub + want.mid(1));
        else if (want.startsWith(QStringLiteral("~/")))
            want = QDir::homePath() + want.mid(1);
        QString got;
        if (which == u"file")
            got = s.sqliteFile();
        else if (which == u"password_file")
            got = s.passwordFile();
        else if (which == u"root")
            got = s.exportRoot();
        else if (which == u"share")
            got = s.realtimeInFolder();
        else
            got = s.logFolder();
        QCOMPARE(got, want);
    }

    void valuesStayAsWritten_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("commas") << QByteArray("[auctioneers]\nA=김 철수, 이 영희\n") << "auctioneers/A" << "김 철수, 이 영희";
        QTest::newRow("server with port") << QByteArray("[database]\nserver=10.0.0.5,1433\n") << "database/server"
                                          << "10.0.0.5,1433";
        QTest::newRow("backslashes") << QByteArray("[export]\nroot=C:\\GONGSA\\new\\tab\n") << "export/root"
                                     << "C:\\GONGSA\\new\\tab";
        QTest::newRow("unc") << QByteArray("[realtime]\nshare=\\\\server\\share\n") << "realtime/share" << "\\\\server\\share";
        QTest::newRow("comment after value") << QByteArray("[auctioneers]\nB=박영수   ; 2번 경매사\n") << "auctioneers/B"
                                             << "박영수";
        QTest::newRow("semicolon inside") << QByteArray("[auctioneers]\nB=가;나\n") << "auctioneers/B" << "가;나";
        QTest::newRow("quoted") << QByteArray("[auctioneers]\nC=\" 최 ; 민 \"  ; note\n") << "auctioneers/C" << " 최 ; 민 ";
        QTest::newRow("equals and percent") << QByteArray("[auctioneers]\nD=a=b 50%\n") << "auctioneers/D" << "a=b 50%";
        QTest::newRow("section and key case") << QByteArray("[Auctioneers]\ne=정\n") << "auctioneers/E" << "정";
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF[database]\nname=경매\n") << "database/name" << "경매";
        QTest::newRow("blanks trimmed") << QByteArray("[database]\nlogin =  tolvix o  \n") << "database/login" << "tolvix o";
    }
    void valuesStayAsWritten()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QTemporaryDir d;
        const Settings s = Settings::load(writeIni(d.path(), line));
        QCOMPARE(s.value(key), expected);
    }

    void auctioneerTable_data()
    {
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("A") << QChar(u'A') << QStringLiteral("김갑동");
        QTest::newRow("B") << QChar(u'B') << QStringLiteral("이을순");
        QTest::newRow("C") << QChar(u'C') << QStringLiteral("박병철");
        QTest::newRow("D") << QChar(u'D') << QStringLiteral("최정호");
        QTest::newRow("E") << QChar(u'E') << QStringLiteral("정무진");
        QTest::newRow("F as D") << QChar(u'F') << QStringLiteral("최정호");
        QTest::newRow("G as C") << QChar(u'G') << QStringLiteral("박병철");
        QTest::newRow("H") << QChar(u'H') << QString();
        QTest::newRow("lower a") << QChar(u'a') << QString();
        QTest::newRow("digit") << QChar(u'1') << QString();
        QTest::newRow("blank") << QChar(u' ') << QString();
    }
    void auctioneerTable()
    {
        QFETCH(QChar, letter);
        QFETCH(QString, expected);
        QTemporaryDir d;
        // F and G are never read from the file, even when it has them.
        const Settings s = Settings::load(writeIni(
            d.path(), "[auctioneers]\nA=김갑동\nB=이을순\nC=박병철\nD=최정호\nE=정무진\nF=아무개\nG=누구\nH=딴사람\n"));
        QCOMPARE(s.auctioneerFor(letter), expected);
    }

    // Notepad on an older Korean Windows saves in CP949; the bytes come from iconv.
    void koreanInCp949File()
    {
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("CP949")});
        QVERIFY2(iconv.waitForStarted(), "iconv (libc-bin) is needed");
        iconv.write(QStringLiteral("[auctioneers]\nA=김철수\n[export]\nroot=자료\n").toUtf8());
        iconv.closeWriteChannel();
        QVERIFY(iconv.waitForFinished());
        const QByteArray cp949 = iconv.readAllStandardOutput();
        QVERIFY(cp949.contains("\xB1\xE8")); // 김
        QTemporaryDir d;
        const Settings s = Settings::load(writeIni(d.path(), cp949));
        QCOMPARE(s.auctioneerFor(u'A'), QStringLiteral("김철수"));
        QCOMPARE(s.exportRoot(), d.filePath(QStringLiteral("자료")));
    }

    void missingSettingNamesTheKey_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("key");
        QTest::newRow("share") << QByteArray("[realtime]\nshare=   ; none yet\n") << "share" << "realtime/share";
        QTest::newRow("odbc server") << QByteArray("[database]\nbackend=odbc\n") << "connection" << "database/server";
        QTest::newRow("backend") << QByteArray("[database]\nbackend=oracle\n") << "connection" << "database/backend";
        QTest::newRow("tds version form") << QByteArray("[database]\nbackend=odbc\nserver=s\ntds_version=7.4;x\n")
                                          << "connection" << "database/tds_version";
        QTest::newRow("tds version, other driver")
            << QByteArray("[database]\nbackend=odbc\nserver=s\ndriver=ODBC Driver 18 for SQL Server\ntds_version=7.4\n")
            << "connection" << "database/tds_version";
        QTest::newRow("required key") << QByteArray("[database]\n") << "require" << "database/server";
    }
    void missingSettingNamesTheKey()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, action);
        QFETCH(QString, key);
        QTemporaryDir d;
        const QString ini = writeIni(d.path(), content);
        const Settings s = Settings::load(ini);
        const QString message = errorOf([&] {
            if (action == u"share")
                s.realtimeInFolder();
            else if (action == u"connection")
                s.connectionSettings();
            else
                s.require(QStringLiteral("database/server"));
        });
        QVERIFY2(message.contains(key), qPrintable(message));
        QVERIFY2(!message.startsWith(u'('), qPrintable(message));
    }

    void odbcConnectionFromSettings()
    {
        QTemporaryDir d;
        const Settings s = Settings::load(writeIni(
            d.path(), "[database]\nbackend=ODBC\nserver=10.0.0.5,1433\nname=경매\nlogin=user1\ntds_version=7.3\n"));
        const ConnectionSettings c = s.connectionSettings();
        QCOMPARE(c.backend, BackendKind::Odbc);
        QCOMPARE(c.server, QStringLiteral("10.0.0.5,1433"));
        QCOMPARE(c.database, QStringLiteral("경매"));
        QCOMPARE(c.login, QStringLiteral("user1"));
#ifndef Q_OS_WIN
        QCOMPARE(c.odbcDriver, QStringLiteral("FreeTDS"));
        QCOMPARE(c.odbcExtra, QStringLiteral("TDS_Version={7.3};"));
#endif
        QCOMPARE(c.timeoutSeconds, 1000);
        QVERIFY(bool(c.password));
    }

    void loadRefusesMissingOrUnreadable()
    {
        QTemporaryDir d;
        const QString missing = d.filePath(QStringLiteral("nope.ini"));
        QString m = errorOf([&] { Settings::load(missing); });
        QVERIFY2(m.contains(missing), qPrintable(m));
        QVERIFY(m.contains(QStringLiteral("--config")));
        QVERIFY(QDir(d.path()).mkdir(QStringLiteral("dir.ini")));
        m = errorOf([&] { Settings::load(d.filePath(QStringLiteral("dir.ini"))); });
        QVERIFY2(m.contains(QStringLiteral("읽을 수 없습니다")), qPrintable(m));
    }

    void menuExports_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("shown");
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("TRUE") << QByteArray("TRUE   ; on") << true;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("garbage") << QByteArray("maybe") << false;
    }
    void menuExports()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, shown);
        QTemporaryDir d;
        QCOMPARE(Settings::load(writeIni(d.path(), "[menu]\nexports=" + value + "\n")).menuExports(), shown);
    }

    void writesBackKeepingTheRest()
    {
        QTemporaryDir d;
        const QString ini = writeIni(d.path(), "; site settings\n[database]\nbackend=odbc   ; SQL Server\nserver=old\n\n[menu]\nexports=false\n");
        Settings s = Settings::load(ini);
        s.setValue(QStringLiteral("database/server"), QStringLiteral("10.0.0.9,1433"));
        s.setValue(QStringLiteral("database/name"), QStringLiteral("경매"));
        s.setValue(QStringLiteral("realtime/share"), QStringLiteral("\\\\corp\\recv"));
        s.setValue(QStringLiteral("auctioneers/A"), QStringLiteral(" 김 ; 철수"));
        s.sync();
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("; site settings\n[database]\nbackend=odbc   ; SQL Server\nserver=10.0.0.9,1433\nname=경매\n\n"
                                "[menu]\nexports=false\n\n[auctioneers]\nA=\" 김 ; 철수\"\n\n[realtime]\nshare=\\\\corp\\recv\n"));
        const Settings again = Settings::load(ini);
        QCOMPARE(again.server(), QStringLiteral("10.0.0.9,1433"));
        QCOMPARE(again.databaseName(), QStringLiteral("경매"));
        QCOMPARE(again.share(), QStringLiteral("\\\\corp\\recv"));
        QCOMPARE(again.auctioneerFor(u'A'), QStringLiteral(" 김 ; 철수"));
        QCOMPARE(again.backend(), BackendKind::Odbc);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--child-locate") == 0) {
        QTextStream(stdout) << Settings::locate() << '\n';
        return 0;
    }
    TestSettings t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_settings.moc"
