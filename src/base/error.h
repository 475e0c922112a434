#pragma once

#include <QString>
#include <exception>

namespace gongsa {

// The one error type the core raises. Like a VB Err object it carries a
// description meant for the user or the log; for database failures that is
// the driver's own text. It never carries a password.
class Error : public std::exception {
public:
    enum class Kind {
        General,
        Database,      // a driver or statement failure
        IndexOutOfRange,
        NoCurrentRow,  // BOF or EOF while a field was read
        Closed,        // a recordset of a statement that returned no row set
        Conversion,    // a value that cannot become the kind asked for
        Settings,      // a missing or unreadable setting
        File
    };

    explicit Error(QString description, Kind kind = Kind::General)
        : m_description(std::move(description)), m_kind(kind),
          m_utf8(m_description.toUtf8()) {}

    const QString &description() const noexcept { return m_description; }
    Kind kind() const noexcept { return m_kind; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    Kind m_kind;
    QByteArray m_utf8;
};

} // namespace gongsa
