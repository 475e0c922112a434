#pragma once

#include <QString>

namespace gongsa {

// Panel 1 of the main window's status bar, the message panel of the export
// windows. Write only; nothing happens when no main window exists.
void setStatusPanel1(const QString &text);

} // namespace gongsa
