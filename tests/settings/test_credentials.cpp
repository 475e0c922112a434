// Where the database password comes from: password_file (owner-only) or the
// system credential store through QtKeychain. The credential store cases run
// in child processes of this binary, because the session bus a process sees
// is fixed at its first use.

#include "base/credentials.h"
#include "base/error.h"
#include "base/settings.h"
#include "gongsactlrun.h"

#include <QProcess>
#include <QtTest>

#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace gongsa;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(content);
}

QString writeIni(const QString &dir, const QByteArray &databaseSection)
{
    const QString path = dir + QStringLiteral("/gongsa.ini");
    writeFile(path, "[database]\nbackend=odbc\nserver=10.0.0.5,1433\n" + databaseSection);
    return path;
}

// Child mode: `<this binary> --child read|store INI [PASSWORD]` prints the
// password or the error's description, and exits 0 or 3.
int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (qEnvironmentVariableIsSet("GONGSA_TEST_STORE_TIMEOUT_MS"))
        setCredentialStoreTimeout(std::chrono::milliseconds(qEnvironmentVariableIntValue("GONGSA_TEST_STORE_TIMEOUT_MS")));
    QTextStream out(stdout);
    try {
        const Settings s = Settings::load(a.at(3));
        if (a.at(2) == u"store") {
            storePassword(s, a.at(4));
            out << "stored\n";
        } else {
            const QString pw = readPassword(s);
            out << "password:" << pw << '\n';
        }
        return 0;
    } catch (const Error &e) {
        out << "error:" << e.description() << '\n';
        return 3;
    }
}


struct ChildResult {
    int exitCode = -1;
    QString output;
    qint64 elapsedMs = 0;
};

} // namespace

class TestCredentials : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    ChildResult child(const QStringList &args, const QProcessEnvironment &env)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments(QStringList{QStringLiteral("--child")} + args);
        QElapsedTimer t;
        t.start();
        p.start();
        p.closeWriteChannel();
        ChildResult r;
        if (!p.waitForFinished(50000)) {
            p.kill();
            p.waitForFinished();
            r.output = QStringLiteral("(hung)");
            return r;
        }
        r.elapsedMs = t.elapsed();
        r.exitCode = p.exitCode();
        r.output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return r;
    }

    // No session bus: an address that leads nowhere, or (as on CI) none at all.
    QProcessEnvironment noBusEnv(bool withAddress = true) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (withAddress)
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-bus-here")));
        else
            env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("HOME"), dir.path());
        return env;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void passwordFilePermissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0600") << 0600 << true;
        QTest::newRow("0400") << 0400 << true;
        QTest::newRow("0644") << 0644 << false;
        QTest::newRow("0640") << 0640 << false;
        QTest::newRow("0604") << 0604 << false;
        QTest::newRow("0620") << 0620 << false;
    }
    void passwordFilePermissions()
    {
        QFETCH(int, mode);
        QFETCH(bool, accepted);
        QTemporaryDir d;
        const QString pw = d.filePath(QStringLiteral("db.pw"));
        writeFile(pw, "x;DATABASE=o}th{er=\n");
        QVERIFY(::chmod(QFile::encodeName(pw).constData(), mode_t(mode)) == 0);
        const Settings s = Settings::load(writeIni(d.path(), "password_file=db.pw\n"));
        try {
            const QString got = readPassword(s);
            QVERIFY2(accepted, "a file others may read was used");
            QCOMPARE(got, QStringLiteral("x;DATABASE=o}th{er="));
        } catch (const Error &e) {
            QVERIFY2(!accepted, qPrintable(e.description()));
            QCOMPARE(e.kind(), Error::Kind::Settings);
            QVERIFY(e.description().contains(QStringLiteral("database/password_file")));
            QVERIFY(e.description().contains(pw));
            QVERIFY(!e.description().contains(QStringLiteral("DATABASE=o")));
        }
    }

    void passwordFileProblemsNameTheKey_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("fragment");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("없습니다");
        QTest::newRow("empty") << QByteArray("\n") << QStringLiteral("비어");
    }
    void passwordFileProblemsNameTheKey()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, fragment);
        QTemporaryDir d;
        const QString pw = d.filePath(QStringLiteral("sub/db.pw"));
        if (!content.isEmpty()) {
            QDir(d.path()).mkpath(QStringLiteral("sub"));
            writeFile(pw, content);
            QFile::setPermissions(pw, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        const Settings s = Settings::load(writeIni(d.path(), "password_file=sub/db.pw\n"));
        try {
            readPassword(s);
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.kind(), Error::Kind::Settings);
            QVERIFY2(e.description().contains(QStringLiteral("database/password_file")), qPrintable(e.description()));
            QVERIFY2(e.description().contains(fragment), qPrintable(e.description()));
            QVERIFY2(e.description().contains(pw), qPrintable(e.description()));
        }
    }

    void passwordFileFirstLineOnly()
    {
        QTemporaryDir d;
        const QString pw = d.filePath(QStringLiteral("db.pw"));
        writeFile(pw, "비밀 번호\r\nsecond line\n");
        QFile::setPermissions(pw, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(readPassword(Settings::load(writeIni(d.path(), "password_file=db.pw\n"))), QStringLiteral("비밀 번호"));
    }

    void keyNamesServerDatabaseLogin()
    {
        QTemporaryDir d;
        const Settings s = Settings::load(writeIni(d.path(), "name=경매\nlogin=tolvixo\n"));
        QCOMPARE(credentialKey(s), QStringLiteral("tolvixo@10.0.0.5,1433/경매"));
    }

    void noCredentialStoreGivesOneClearLine_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("withAddress");
        QTest::newRow("read") << QStringLiteral("read") << true;
        QTest::newRow("store") << QStringLiteral("store") << true;
        QTest::newRow("read, no bus address") << QStringLiteral("read") << false;
        QTest::newRow("store, no bus address") << QStringLiteral("store") << false;
    }
    void noCredentialStoreGivesOneClearLine()
    {
        QFETCH(QString, action);
        QFETCH(bool, withAddress);
        const QString ini = writeIni(dir.path(), "");
        const ChildResult r = child({action, ini, QStringLiteral("Zq7;secret")}, noBusEnv(withAddress));
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.output.startsWith(QStringLiteral("error:")), qPrintable(r.output));
        QVERIFY2(r.output.contains(QStringLiteral("password_file")), qPrintable(r.output));
        QVERIFY2(r.output.contains(QStringLiteral("자격 증명 저장소")), qPrintable(r.output));
        QVERIFY2(!r.output.contains(u'\n'), qPrintable(r.output));
        QVERIFY(!r.output.contains(QStringLiteral("Zq7")));
        // Nothing was written in the clear anywhere under the child's home.
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains("Zq7;secret"), qPrintable(f.fileName()));
        }
    }

    // A real Secret Service (gnome-keyring on a private session bus): what is
    // stored reads back, and the keyring on disk does not hold it in the clear.
    void storesAndReadsBackThroughSecretService()
    {
        const QString runSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (runSession.isEmpty() || keyring.isEmpty())
            QSKIP("needs dbus-run-session (dbus-daemon) and gnome-keyring-daemon (gnome-keyring)");
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("rt")));
        QFile::setPermissions(home.filePath(QStringLiteral("rt")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("rt")));
        const QString ini = writeIni(home.path(), "name=경매\n");
        const QString password = QStringLiteral("Zq7;x}={비밀");
        const QString script = QStringLiteral(
            "printf %s keyring-unlock | \"$1\" --unlock --components=secrets >/dev/null 2>&1 || exit 9; "
            "\"$2\" --child store \"$3\" \"$4\" && \"$2\" --child read \"$3\" && "
            "printf '%s\\n' \"$4-cli\" | \"$5\" --config \"$3\" password set >/dev/null && \"$2\" --child read \"$3\"");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(runSession, {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                             keyring, QCoreApplication::applicationFilePath(), ini, password, gongsa::test::gongsactlPath()});
        p.closeWriteChannel();
        QVERIFY2(p.waitForFinished(50000), "the keyring session did not end");
        const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        QVERIFY2(p.exitCode() == 0, qPrintable(out + QString::fromUtf8(p.readAllStandardError())));
        QCOMPARE(out, QStringLiteral("stored\npassword:") + password + QStringLiteral("\npassword:") + password
                          + QStringLiteral("-cli"));
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            ++files;
            QVERIFY2(!f.readAll().contains(password.toUtf8()), qPrintable(f.fileName()));
        }
        QVERIFY(files > 1); // the keyring file is there, and holds it encrypted
    }

    void passwordSetWithoutStore()
    {
        const QString ini = writeIni(dir.path(), "");
        QProcess p;
        p.setProcessEnvironment(noBusEnv(false));
        p.start(gongsa::test::gongsactlPath(), {QStringLiteral("--config"), ini, QStringLiteral("password"), QStringLiteral("set")});
        p.write("Zq7;secret\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(50000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("password_file")), qPrintable(err));
        QVERIFY2(!err.contains(u'\n'), qPrintable(err));
        QVERIFY(out.isEmpty());
        QVERIFY(!err.contains(QStringLiteral("Zq7")));
    }

    // Typed on a terminal, the password is not echoed back.
    void passwordSetDoesNotEcho()
    {
        const QString ini = writeIni(dir.path(), "");
        const QByteArray program = QFile::encodeName(gongsa::test::gongsactlPath());
        const QByteArray config = QFile::encodeName(ini);
        const QByteArray bus = "DBUS_SESSION_BUS_ADDRESS=unix:path=" + QFile::encodeName(dir.filePath(QStringLiteral("no-bus-here")));
        int master = -1;
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
        QVERIFY(pid >= 0);
        if (pid == 0) {
            ::putenv(const_cast<char *>(bus.constData()));
            ::execl(program.constData(), program.constData(), "--config", config.constData(), "password", "set",
                    static_cast<char *>(nullptr));
            ::_exit(127);
        }
        QByteArray seen;
        auto readFor = [&](int ms) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < ms) {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 100) <= 0)
                    continue;
                char buf[512];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n <= 0)
                    return;
                seen.append(buf, n);
            }
        };
        // Wait for the prompt, then type.
        QElapsedTimer t;
        t.start();
        while (!seen.contains(")") && t.elapsed() < 10000)
            readFor(200);
        QVERIFY2(seen.contains("tolvixo@10.0.0.5,1433/tolvix"), seen.constData());
        QVERIFY(::write(master, "Typed;Secret\n", 13) == 13);
        readFor(8000);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(master);
        QVERIFY2(!seen.contains("Typed"), seen.constData());
        QVERIFY2(seen.contains("password_file"), seen.constData());
    }

    void passwordSetNeedsALine()
    {
        const QString ini = writeIni(dir.path(), "");
        QProcess p;
        p.setProcessEnvironment(noBusEnv(false));
        p.start(gongsa::test::gongsactlPath(), {QStringLiteral("--config"), ini, QStringLiteral("password"), QStringLiteral("set")});
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(50000));
        QCOMPARE(p.exitCode(), 2);
        p.start(gongsa::test::gongsactlPath(), {QStringLiteral("--config"), ini, QStringLiteral("password")});
        QVERIFY(p.waitForFinished(50000));
        QCOMPARE(p.exitCode(), 2);
    }

    // A bus that accepts the connection and then never answers: the wait is bounded.
    void silentBusIsBounded()
    {
        const QString socketPath = dir.filePath(QStringLiteral("silent-bus"));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(socketPath);
        QVERIFY(size_t(p.size()) < sizeof a.sun_path);
        memcpy(a.sun_path, p.constData(), size_t(p.size()));
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0);
        QVERIFY(::listen(fd, 8) == 0);
        QProcessEnvironment env = noBusEnv();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + socketPath);
        env.insert(QStringLiteral("GONGSA_TEST_STORE_TIMEOUT_MS"), QStringLiteral("3000"));
        const ChildResult r = child({QStringLiteral("read"), writeIni(dir.path(), "")}, env);
        ::close(fd);
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.output.contains(QStringLiteral("password_file")), qPrintable(r.output));
        QVERIFY2(r.output.contains(QStringLiteral("3초 안에 답이 없음")), qPrintable(r.output));
    }
};

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestCredentials t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_credentials.moc"
