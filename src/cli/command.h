#pragma once

#include "base/settings.h"

#include <QStringList>
#include <QTextStream>

namespace gongsa::cli {

struct Context {
    QString configPath;   // the INI file in use (already located)
    QStringList args;     // after the command name
    QTextStream &out;
    QTextStream &err;

    // The settings, read; throws Error(Settings) with a clear message.
    Settings settings() const { return Settings::load(configPath); }
};

using CommandFn = int (*)(Context &);

// One registration per command, at namespace scope in its own file:
//   static const gongsa::cli::Registration reg("query", "query \"SQL\"", &runQuery);
struct Registration {
    Registration(const char *name, const char *usage, CommandFn fn);
};

} // namespace gongsa::cli
