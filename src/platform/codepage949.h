#pragma once

// Windows code page 949 as the platform provides it: ICU's "windows-949" table
// through Qt, or the Windows conversion itself (codepage949_icu.cpp,
// codepage949_win.cpp). base/text.h is the interface the program uses.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace gongsa::codepage949 {

// codes[u] for every UTF-16 code unit u outside the surrogates: a single byte
// b as b, a double-byte character as lead << 8 | trail, and '?' where the code
// page has no place for it. `codes` holds 0x10000 entries; surrogate entries
// are left alone. Throws Error when the platform has no such table.
void fillEncodeTable(quint16 *codes);

QString decode(const QByteArray &bytes);

} // namespace gongsa::codepage949
