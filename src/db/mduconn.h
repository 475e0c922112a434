#pragma once

#include "db/connection.h"

#include <array>
#include <memory>

namespace gongsa::mduConn {

constexpr int kSlotCount = 11;

// The connection settings every new connection takes. Set once at start
// (and by tests); nothing is opened here.
void configure(const ConnectionSettings &settings);
const ConnectionSettings &settings();

// The two slot tables. Entries are empty at start.
std::shared_ptr<Connection> SlotConn(int slot);
std::shared_ptr<Recordset> SlotRs(int slot);

// A new connection, opened, in the slot; the previous one is released, not
// closed. The index is checked before anything changes. When the open fails
// the new, unopened connection stays in the slot.
void OpenConnection(int slot);
// Closes the slot's connection and empties the entry; throws when it holds no
// open connection.
void CloseConnection(int slot);
// A new connection in `slot`, then the query; the recordset is also kept in SlotRs(slot).
std::shared_ptr<Recordset> OpenRecordset(const Sql &sql, int slot);
// Slot 0: open, execute, close. On failure slot 0 keeps its open connection.
void ExecuteSql(const Sql &sql);

// Tests: empty both tables.
void resetForTesting();

} // namespace gongsa::mduConn
