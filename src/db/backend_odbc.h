#pragma once

#include "db/connection.h"

#include <QString>

namespace gongsa {

// The connection string handed to the ODBC driver whole:
//   DRIVER={..};SERVER={..};DATABASE={..};UID={..};PWD={..};
// then, for FreeTDS, ClientCharset={UTF-8}; then settings.odbcExtra as it stands.
// Every value sits in braces with '}' doubled, so no value can end its pair
// early or add a key. Throws Error(Settings) naming the setting (never showing
// the password) for a value that this driver stack would read differently
// than written: a '}' for FreeTDS (which does not read "}}"), or ".dsn"
// anywhere (Qt's ODBC driver then takes the whole string for a file DSN).
QString odbcConnectionString(const ConnectionSettings &settings, const QString &password);

// True for the FreeTDS driver: by its name, its library path, or the library
// that the driver manager has registered under that name.
bool isFreeTdsDriver(const QString &driver);

// `text` with every occurrence of the secret (raw and in its braced form)
// replaced by "****". Used on driver messages before they leave this layer.
QString scrubSecret(QString text, const QString &secret);

} // namespace gongsa
