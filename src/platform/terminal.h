#pragma once

#include <QString>

namespace gongsa {

// Reading a secret from standard input without showing it.
// True when standard input is a terminal (a person typing, not a pipe).
bool stdinIsTerminal();

// One line from standard input, without its line break. On a terminal the
// typed characters are not echoed while it reads. Returns false at end of
// input before any character.
bool readSecretLine(QString &line);

} // namespace gongsa
