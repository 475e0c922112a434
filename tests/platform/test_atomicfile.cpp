#include "base/error.h"
#include "platform/atomicfile.h"

#include <QtTest>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace gongsa;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        qFatal("cannot prepare %s", qPrintable(path));
}

ino_t inodeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_ino;
}

QByteArray pattern(qsizetype size)
{
    QByteArray b;
    b.reserve(size);
    for (qsizetype i = 0; i < size; ++i)
        b.append(char('A' + i % 26));
    return b;
}

} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_folder;

private Q_SLOTS:
    void init()
    {
        m_folder = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()));
        QDir().mkpath(m_folder);
    }

    void tempPathFor_data()
    {
        QTest::addColumn<QString>("finalPath");
        QTest::addColumn<QString>("tempPath");
        QTest::newRow("share") << QStringLiteral("/mnt/share/in/0091710012100007.txt")
                               << QStringLiteral("/mnt/share/in/.0091710012100007.txt.tmp");
        QTest::newRow("korean folder") << QStringLiteral("/home/u/GONGSA/정산/JS0920050102.txt")
                                       << QStringLiteral("/home/u/GONGSA/정산/.JS0920050102.txt.tmp");
        QTest::newRow("bare name") << QStringLiteral("JJ0920040307.txt") << QStringLiteral(".JJ0920040307.txt.tmp");
        QTest::newRow("root") << QStringLiteral("/a.txt") << QStringLiteral("/.a.txt.tmp");
    }
    void tempPathFor()
    {
        QFETCH(QString, finalPath);
        QFETCH(QString, tempPath);
        const QString t = AtomicFile::tempPathFor(finalPath);
        QCOMPARE(t, tempPath);
        const QString name = t.mid(t.lastIndexOf(u'/') + 1);
        QVERIFY(name.startsWith(u'.'));
        QVERIFY(!name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive));
        QCOMPARE(AtomicFile(finalPath).tempPath(), tempPath);
    }

    // The collector sees the older file, whole, until commit; then the new one,
    // whole, under the same name. The final name is the written file itself
    // (same inode), not a copy of it.
    void commitReplacesOlderFileInOneStep()
    {
        const QString final = m_folder + QStringLiteral("/0091710012100007.txt");
        writeFile(final, "old record\r\r\n");
        const QByteArray data = pattern(200 * 1024) + "\r\r\n";

        AtomicFile file(final);
        QCOMPARE(file.tempPath(), m_folder + QStringLiteral("/.0091710012100007.txt.tmp"));
        file.create();
        QVERIFY(QFile::exists(file.tempPath()));
        QCOMPARE(readAll(final), QByteArray("old record\r\r\n"));
        file.write(data.left(10));
        file.write(data.mid(10, 100 * 1024));
        file.write(data.mid(10 + 100 * 1024));
        QCOMPARE(readAll(final), QByteArray("old record\r\r\n"));
        const ino_t tempInode = inodeOf(file.tempPath());
        QVERIFY(tempInode != 0);

        file.commit();
        QVERIFY(file.isCommitted());
        QCOMPARE(readAll(final), data);
        QCOMPARE(inodeOf(final), tempInode);
        QVERIFY(!QFile::exists(file.tempPath()));
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("0091710012100007.txt")});
    }

    void commitWithoutOlderFileAndKoreanFolder()
    {
        const QString folder = m_folder + QStringLiteral("/정산");
        QDir().mkpath(folder);
        const QString final = folder + QStringLiteral("/JS0920050102.txt");
        {
            AtomicFile file(final);
            file.create();
            file.write("line 1\r\n");
            file.write("line 2\r\n");
            file.commit();
        } // the destructor leaves a committed file alone
        QCOMPARE(readAll(final), QByteArray("line 1\r\nline 2\r\n"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("JS0920050102.txt")});
    }

    void emptyFileCommits()
    {
        const QString final = m_folder + QStringLiteral("/empty.txt");
        AtomicFile file(final);
        file.create();
        file.commit();
        QCOMPARE(readAll(final), QByteArray());
    }

    // A temporary file a crash left under the same name is emptied, not appended to.
    void createEmptiesLeftoverTemp()
    {
        const QString final = m_folder + QStringLiteral("/a.txt");
        writeFile(AtomicFile::tempPathFor(final), "left behind by a crash, much longer than the new data");
        AtomicFile file(final);
        file.create();
        file.write("new");
        file.commit();
        QCOMPARE(readAll(final), QByteArray("new"));
    }

    void discardRemovesTempAndLeavesFinal()
    {
        const QString final = m_folder + QStringLiteral("/a.txt");
        writeFile(final, "old");
        AtomicFile file(final);
        file.create();
        file.write(pattern(100 * 1024));
        file.discard();
        QVERIFY(!QFile::exists(file.tempPath()));
        QCOMPARE(readAll(final), QByteArray("old"));
        file.discard(); // twice is harmless
        QVERIFY_THROWS_EXCEPTION(Error, file.commit());
        QCOMPARE(readAll(final), QByteArray("old"));
    }

    void destructorRemovesTempUnlessCommitted()
    {
        const QString final = m_folder + QStringLiteral("/a.txt");
        QString temp;
        {
            AtomicFile file(final);
            file.create();
            file.write("half a record");
            temp = file.tempPath();
            QVERIFY(QFile::exists(temp));
        }
        QVERIFY(!QFile::exists(temp));
        QVERIFY(!QFile::exists(final));
    }

    void misuseIsAnError()
    {
        AtomicFile file(m_folder + QStringLiteral("/a.txt"));
        QVERIFY_THROWS_EXCEPTION(Error, file.write("x"));
        QVERIFY_THROWS_EXCEPTION(Error, file.commit());
        file.create();
        QVERIFY_THROWS_EXCEPTION(Error, file.create());
        file.commit();
        file.commit(); // already done: nothing happens
        QCOMPARE(readAll(m_folder + QStringLiteral("/a.txt")), QByteArray());
    }

    void missingFolderIsNamed()
    {
        const QString folder = m_folder + QStringLiteral("/no-such-folder");
        AtomicFile file(folder + QStringLiteral("/0091710012100001.txt"));
        try {
            file.create();
            QFAIL("create() succeeded in a missing folder");
        } catch (const Error &e) {
            QCOMPARE(e.kind(), Error::Kind::File);
            QVERIFY2(e.description().contains(QStringLiteral("0091710012100001.txt")), qPrintable(e.description()));
            QVERIFY2(e.description().contains(QStringLiteral("폴더 ") + folder + u'/'), qPrintable(e.description()));
            QVERIFY2(e.description().contains(QStringLiteral("없습니다")), qPrintable(e.description()));
        }
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A path through a file: the one way to be refused that root cannot bypass.
    void folderThatIsAFile()
    {
        const QString notAFolder = m_folder + QStringLiteral("/in");
        writeFile(notAFolder, "a file, not a folder");
        AtomicFile file(notAFolder + QStringLiteral("/0091710012100001.txt"));
        try {
            file.create();
            QFAIL("create() succeeded below a file");
        } catch (const Error &e) {
            QCOMPARE(e.kind(), Error::Kind::File);
            QVERIFY2(e.description().contains(QStringLiteral("폴더가 아닙니다")), qPrintable(e.description()));
        }
        QCOMPARE(readAll(notAFolder), QByteArray("a file, not a folder"));
    }

    void readOnlyFolder()
    {
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders; covered by folderThatIsAFile");
        const QString folder = m_folder + QStringLiteral("/ro");
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        AtomicFile file(folder + QStringLiteral("/a.txt"));
        bool threw = false;
        try {
            file.create();
        } catch (const Error &e) {
            threw = true;
            QVERIFY2(e.description().contains(QStringLiteral("권한이 없습니다")), qPrintable(e.description()));
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(threw);
    }

    // The rename is refused (the final name is a folder with something in
    // it): commit throws, the temporary file goes, the folder stays.
    void failedRenameRemovesTemp()
    {
        const QString final = m_folder + QStringLiteral("/0091710012100001.txt");
        QDir().mkpath(final);
        writeFile(final + QStringLiteral("/keep"), "kept");
        AtomicFile file(final);
        file.create();
        file.write("record");
        QVERIFY_THROWS_EXCEPTION(Error, file.commit());
        QVERIFY(!QFile::exists(file.tempPath()));
        QVERIFY(!file.isCommitted());
        QCOMPARE(readAll(final + QStringLiteral("/keep")), QByteArray("kept"));
    }

    // A device that answers every write with "no space left" (ENOSPC), reached
    // through the temporary name: the write error makes commit() throw, the
    // final file keeps its older content and the temporary name is gone. Only
    // the link is removed, never the device.
    void writeErrorAtCommitKeepsFinal()
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        const QString final = m_folder + QStringLiteral("/0091710012100001.txt");
        writeFile(final, "old");
        const QString temp = AtomicFile::tempPathFor(final);
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), temp));
        AtomicFile file(final, temp);
        file.create();
        file.write("small record");
        try {
            file.commit();
            QFAIL("commit() succeeded on a full device");
        } catch (const Error &e) {
            QCOMPARE(e.kind(), Error::Kind::File);
            QVERIFY2(e.description().contains(QStringLiteral("디스크 공간이 부족합니다")), qPrintable(e.description()));
        }
        QCOMPARE(readAll(final), QByteArray("old"));
        QVERIFY(!QFileInfo(temp).exists() && !QFileInfo(temp).isSymLink());
        QVERIFY(QFileInfo::exists(QStringLiteral("/dev/full")));
    }

    void writeErrorInWriteKeepsFinal()
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        const QString final = m_folder + QStringLiteral("/JS0920050102.txt");
        writeFile(final, "old");
        const QString temp = AtomicFile::tempPathFor(final);
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), temp));
        AtomicFile file(final, temp);
        file.create();
        QVERIFY_THROWS_EXCEPTION(Error, file.write(pattern(256 * 1024)));
        QVERIFY(!file.isOpen());
        QVERIFY_THROWS_EXCEPTION(Error, file.write("more"));
        QCOMPARE(readAll(final), QByteArray("old"));
        QVERIFY(!QFileInfo(temp).isSymLink());
        QVERIFY(QFileInfo::exists(QStringLiteral("/dev/full")));
    }

    // A real file system running full: a 64 KiB tmpfs in a mount namespace
    // of this process alone. Needs the right to mount; skipped without it.
    void fullFileSystem()
    {
        const QString mountPoint = m_folder + QStringLiteral("/tiny");
        QDir().mkpath(mountPoint);
        if (::unshare(CLONE_NEWNS) != 0)
            QSKIP("no mount namespace allowed here");
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("mounting a tmpfs is not allowed here");
        const QString final = mountPoint + QStringLiteral("/0091710012100001.txt");
        writeFile(final, "old");
        {
            AtomicFile file(final);
            file.create();
            try {
                for (int i = 0; i < 8; ++i)
                    file.write(pattern(32 * 1024));
                file.commit();
                QFAIL("a file larger than the file system was committed");
            } catch (const Error &e) {
                QVERIFY2(e.description().contains(QStringLiteral("디스크 공간이 부족합니다")), qPrintable(e.description()));
            }
            QVERIFY(!QFile::exists(file.tempPath()));
        }
        QCOMPARE(readAll(final), QByteArray("old"));
        // The space is free again: a file that fits goes through.
        AtomicFile small(final);
        small.create();
        small.write("new");
        small.commit();
        QCOMPARE(readAll(final), QByteArray("new"));
        ::umount(QFile::encodeName(mountPoint).constData());
    }

    void removeStaleTempFiles()
    {
        const QStringList stale{QStringLiteral(".0091710012100001.txt.tmp"), QStringLiteral(".0091710012100002.txt.tmp")};
        const QStringList kept{QStringLiteral("0091710012100003.txt"), QStringLiteral(".JS0920050102.txt.tmp"),
                               QStringLiteral("0091710012100004.txt.tmp")};
        for (const QString &n : stale + kept)
            writeFile(m_folder + u'/' + n, "x");
        QCOMPARE(AtomicFile::removeStaleTempFiles(m_folder, QStringLiteral(".00917*.txt.tmp")), 2);
        QStringList left = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(left, expected);
        QCOMPARE(AtomicFile::removeStaleTempFiles(m_folder, QStringLiteral(".00917*.txt.tmp")), 0);
        QCOMPARE(AtomicFile::removeStaleTempFiles(m_folder + QStringLiteral("/missing"), QStringLiteral("*")), 0);
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "test_atomicfile.moc"
