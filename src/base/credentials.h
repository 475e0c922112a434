#pragma once

#include <QString>
#include <chrono>

namespace gongsa {

class Settings;

// The database password: from `password_file` when that is set (refused
// unless only its owner can read it), else from the system credential store
// (Windows Credential Manager, Secret Service, Keychain). Throws
// Error(Settings) with one clear line when neither answers. Never logged.
// A password read from the credential store is kept in this process's
// memory, so later connections do not wait on the store again.
QString readPassword(const Settings &settings);

// Stores the password in the credential store for these settings' server,
// database and login. Throws when no credential store answers, naming
// password_file as the way out; never falls back to a file in the clear.
void storePassword(const Settings &settings, const QString &password);

// The credential store's entry name for these settings: "login@server/database"
// under the service "gongsa".
QString credentialKey(const Settings &settings);

// How long a credential store may take to answer before it counts as not
// answering (it may be waiting for the user to unlock it). Default 120 s.
void setCredentialStoreTimeout(std::chrono::milliseconds timeout);

} // namespace gongsa
