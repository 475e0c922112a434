#pragma once

#include <QtTest>

namespace gongsa::test {

// A data column "journal" with SQLite's two journal modes as the PRAGMA
// journal_mode names them: a rollback journal (as an existing auction file may
// use) and write-ahead logging (as `demo init` creates the file).
inline void addJournalModes()
{
    QTest::addColumn<QString>("journal");
    QTest::newRow("rollback journal") << "delete";
    QTest::newRow("write-ahead log") << "wal";
}

} // namespace gongsa::test
