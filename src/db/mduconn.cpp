#include "db/mduconn.h"
#include "base/error.h"

namespace gongsa::mduConn {

namespace {
struct Tables {
    ConnectionSettings settings;
    std::array<std::shared_ptr<Connection>, kSlotCount> conn;
    std::array<std::shared_ptr<Recordset>, kSlotCount> rs;
};

Tables &tables()
{
    static Tables t;
    return t;
}

void checkSlot(int slot)
{
    if (slot < 0 || slot >= kSlotCount)
        throw Error(QStringLiteral("첨자 사용이 잘못되었습니다. (연결 번호 %1)").arg(slot), Error::Kind::IndexOutOfRange);
}
} // namespace

void configure(const ConnectionSettings &s)
{
    tables().settings = s;
}

const ConnectionSettings &settings()
{
    return tables().settings;
}

std::shared_ptr<Connection> SlotConn(int slot)
{
    checkSlot(slot);
    return tables().conn[slot];
}

std::shared_ptr<Recordset> SlotRs(int slot)
{
    checkSlot(slot);
    return tables().rs[slot];
}

void OpenConnection(int slot)
{
    checkSlot(slot);
    auto c = std::make_shared<Connection>(tables().settings);
    tables().conn[slot] = c; // the previous one is released, not closed
    c->open();
}

void CloseConnection(int slot)
{
    checkSlot(slot);
    auto &entry = tables().conn[slot];
    if (!entry || !entry->isOpen())
        throw Error(QStringLiteral("개체가 닫혀 있으면 작업이 허용되지 않습니다."), Error::Kind::Closed);
    entry->close();
    entry.reset();
}

std::shared_ptr<Recordset> OpenRecordset(const Sql &sql, int slot)
{
    OpenConnection(slot);
    checkSlot(slot);
    tables().rs[slot].reset();
    auto rs = tables().conn[slot]->query(sql);
    tables().rs[slot] = rs;
    return rs;
}

void ExecuteSql(const Sql &sql)
{
    OpenConnection(0);
    tables().conn[0]->execute(sql);
    CloseConnection(0);
}

void resetForTesting()
{
    for (auto &r : tables().rs)
        r.reset();
    for (auto &c : tables().conn)
        c.reset();
}

} // namespace gongsa::mduConn
