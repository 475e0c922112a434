#pragma once

#include <QString>
#include <QVariantList>

namespace gongsa {

// A statement in the system's dialect (T-SQL) with its bound values, one per
// '?' placeholder in order. Values read from the database and date texts are
// always bound, never pasted into the text.
struct Sql {
    QString text;
    QVariantList params;

    Sql() = default;
    Sql(QString t) : text(std::move(t)) {}                       // NOLINT: free SQL as typed
    Sql(const char *t) : text(QString::fromUtf8(t)) {}           // NOLINT
    Sql(QString t, QVariantList p) : text(std::move(t)), params(std::move(p)) {}
};

} // namespace gongsa
