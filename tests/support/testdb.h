#pragma once

#include "db/connection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <stdexcept>

namespace gongsa::test {

// A real SQLite file filled by plain SQLite statements (not through the layer
// under test), and the connection settings that point at it.
inline void runScript(const QString &file, const QStringList &statements)
{
    const QString name = QStringLiteral("fixture-") + file;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery q(db);
        for (const QString &s : statements) {
            if (!q.exec(s))
                throw std::runtime_error(QString(s + QStringLiteral(": ") + q.lastError().text()).toStdString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

inline ConnectionSettings sqliteSettings(const QString &file)
{
    ConnectionSettings s;
    s.backend = BackendKind::Sqlite;
    s.sqliteFile = file;
    return s;
}

} // namespace gongsa::test
