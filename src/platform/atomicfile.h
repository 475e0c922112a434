#pragma once

#include <QByteArray>
#include <QString>

namespace gongsa {

// An output file that the folder's reader (the corporation's collector) sees
// either complete under its final name or not at all. The data goes to a
// temporary name in the same folder; commit() flushes it to the disk, closes
// it and renames it over the final name in one step that replaces an older
// file of that name. It never falls back to copying. Any failure removes the
// temporary file and leaves the final name as it was.
//
// Every failure throws Error(Kind::File) naming the file and, where it is the
// cause, the folder (missing folder, no permission, full disk).
class AtomicFile {
public:
    // tempPath empty: tempPathFor(finalPath).
    explicit AtomicFile(QString finalPath, QString tempPath = QString());
    ~AtomicFile(); // removes the temporary file unless committed
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file, emptying one a crash left behind.
    void create();
    void open() { create(); }

    // Appends to the file. Small pieces are gathered in memory and written in
    // larger blocks; commit() writes what is left.
    void write(const QByteArray &data);

    // Writes what is gathered, flushes to the disk, closes and renames the
    // temporary file to the final name. Throws on failure, after removing the
    // temporary file.
    void commit();

    // Closes and removes the temporary file; the final name is left alone.
    // Never throws.
    void discard() noexcept;

    bool isOpen() const { return m_handle != kNoHandle; }
    bool isCommitted() const { return m_committed; }
    const QString &finalPath() const { return m_finalPath; }
    const QString &tempPath() const { return m_tempPath; }

    // The temporary name a collector skips: the final name with a leading dot
    // and ".tmp" after it, in the same folder
    // (".../in/0091710012100007.txt" -> ".../in/.0091710012100007.txt.tmp").
    static QString tempPathFor(const QString &finalPath);

    // Removes the files of `folder` matching `glob` (temporary files a crash
    // left behind, e.g. ".00917*.txt.tmp"); a missing folder has none.
    // Returns how many were removed.
    static int removeStaleTempFiles(const QString &folder, const QString &glob);

    // Platform handle: a file descriptor, or a Windows HANDLE as an integer.
    using Handle = qintptr;
    static constexpr Handle kNoHandle = -1;

private:
    void flushBuffer();
    [[noreturn]] void failAndRemove(const QString &description);

    QString m_finalPath;
    QString m_tempPath;
    Handle m_handle = kNoHandle;
    QByteArray m_buffer;
    qint64 m_unflushed = 0; // bytes written since the last writeback was started
    bool m_committed = false;
};

} // namespace gongsa
