#include "db/connection.h"

namespace gongsa {

std::unique_ptr<Backend> makeSqliteBackend();
std::unique_ptr<Backend> makeOdbcBackend();

std::unique_ptr<Backend> Backend::create(BackendKind kind)
{
    return kind == BackendKind::Odbc ? makeOdbcBackend() : makeSqliteBackend();
}

} // namespace gongsa
