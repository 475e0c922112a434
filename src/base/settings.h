#pragma once

#include "db/connection.h"

#include <QMap>
#include <QString>
#include <memory>

namespace gongsa {

// The program's settings: one INI file. Relative paths in it are relative to
// the INI file's folder. The password is never in it (see credentials.h).
// Values are plain text: backslashes (C:\GONGSA, \\server) and commas stay as
// written; " ; comment" after a value is a comment; a value in double quotes
// is taken as it stands between them. Section and key names ignore case.
// UTF-8, or CP949 when the file is not valid UTF-8.
class Settings {
public:
    // The INI file to use: `explicitPath` when given; otherwise gongsa.ini
    // beside the executable, then the platform's per-user config location
    // (which is returned even when it does not exist yet).
    static QString locate(const QString &explicitPath = QString());
    // Reads the file; throws Error(Settings) when it is missing or unreadable.
    static Settings load(const QString &iniPath);
    // Tests and tools: settings from a file that need not exist yet.
    static Settings fromFile(const QString &iniPath);

    QString iniPath() const { return m_path; }
    QString iniDir() const;
    // A path setting resolved against the INI file's folder.
    QString resolvePath(const QString &path) const;

    // Raw value; empty when absent.
    QString value(const QString &key, const QString &fallback = QString()) const;
    // The value, or Error(Settings) naming the key when it is missing or empty.
    QString require(const QString &key) const;
    void setValue(const QString &key, const QString &value);
    void sync();

    // [database]
    BackendKind backend() const;          // throws on an unknown value
    QString sqliteFile() const;           // absolute; default auction.sqlite
    QString server() const;
    QString databaseName() const;         // default tolvix
    QString login() const;                // default tolvixo
    QString odbcDriver() const;           // default "SQL Server" on Windows, "FreeTDS" elsewhere
    QString passwordFile() const;         // absolute or empty
    // FreeTDS only: the TDS protocol version ("7.4", "7.3", "auto"); empty
    // leaves it to FreeTDS. Throws Error(Settings) for another form.
    QString tdsVersion() const;
    // Everything a connection needs; for ODBC the password is read when a
    // connection opens (credential store or password_file).
    ConnectionSettings connectionSettings() const;

    // [realtime]
    QString share() const;                // raw setting, may be empty
    // The folder the real-time files go into: the share's folder "in".
    // Throws Error(Settings) naming realtime/share when it is not set.
    QString realtimeInFolder() const;

    // [export]
    QString exportRoot() const;           // default C:\GONGSA on Windows, ~/GONGSA elsewhere
    QString settlementFolder() const;     // <root>/정산
    QString correctionFolder() const;     // <root>/정정

    // [log]
    QString logFolder() const;            // default "log" beside the INI file

    // [auctioneers] A..E; F answers as D, G as C, anything else empty.
    QString auctioneerFor(QChar firstLetterOfInnum) const;

    // [menu]
    bool menuExports() const;

private:
    explicit Settings(const QString &path);
    struct Ini; // the file's values, read as plain text (no escapes, no lists)
    QString m_path;
    std::shared_ptr<Ini> m_ini;
};

} // namespace gongsa
