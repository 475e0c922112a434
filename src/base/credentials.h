#pragma once

#include <QString>

namespace gongsa {

class Settings;

// The database password: from `password_file` when that is set (refused
// unless only its owner can read it), else from the system credential store
// (Windows Credential Manager, Secret Service, Keychain). Throws
// Error(Settings) with one clear line when neither answers. Never logged.
QString readPassword(const Settings &settings);

// Stores the password in the credential store for these settings' server,
// database and login. Throws when no credential store answers, naming
// password_file as the way out; never falls back to a file in the clear.
void storePassword(const Settings &settings, const QString &password);

} // namespace gongsa
