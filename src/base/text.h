#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace gongsa {

// CP949, byte for byte what Windows code page 949 gives. A character the code
// page cannot hold becomes '?', as the Windows conversion does.
QByteArray toCp949(QStringView text);
// The same written at `out`, which has room for 2 x text.size() bytes;
// returns the end of what was written.
char *writeCp949(char *out, QStringView text);
QString fromCp949(const QByteArray &bytes);

// Width of a text in CP949 bytes: Hangul 2, ASCII 1.
int cp949Width(QStringView text);

// The text followed by blanks up to `width` CP949 bytes; never cut, so a
// longer text is returned whole.
QString padBytes(const QString &text, int width);

// The first n characters (characters, not bytes).
QString firstChars(const QString &text, int n);

// Leading and trailing blanks removed (VB Trim: spaces only).
QString trimBlanks(const QString &text);
// The same as a view into `text`.
QStringView trimBlanksView(QStringView text);

// Every occurrence of each character in `chars` removed.
QString removeChars(const QString &text, QStringView chars);

} // namespace gongsa
