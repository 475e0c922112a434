#include "platform/codepage949.h"
#include "base/error.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace gongsa::codepage949 {

namespace {

// ICU's name for the Windows table. "CP949" by itself names IBM's table in
// ICU, which differs from Windows (the backslash becomes 0x82 and most Hangul
// syllables are missing), so only this name will do.
constexpr const char kName[] = "windows-949";

[[noreturn]] void noTable()
{
    throw Error(QStringLiteral("이 시스템에는 CP949(windows-949) 변환표가 없습니다."), Error::Kind::General);
}

} // namespace

void fillEncodeTable(quint16 *codes)
{
    QStringEncoder encoder(kName, QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        noTable();

    // All non-surrogate code units in one call, each followed by a line feed.
    // 0x0A never occurs inside a CP949 character (lead bytes are >= 0x81,
    // trail bytes >= 0x41), so the output splits cleanly.
    QString all;
    all.reserve(2 * 0x10000);
    for (char32_t u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u < 0xE000)
            continue;
        all.append(QChar(char16_t(u)));
        all.append(u'\n');
    }
    const QByteArray bytes = encoder.encode(all);

    qsizetype pos = 0;
    for (char32_t u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u < 0xE000)
            continue;
        const qsizetype end = bytes.indexOf('\n', u == '\n' ? pos + 1 : pos);
        if (end < 0)
            noTable();
        const auto b = [&](qsizetype i) { return quint16(quint8(bytes[pos + i])); };
        switch (end - pos) {
        case 1:
            codes[u] = b(0); // ICU writes '?' itself for what it cannot map
            break;
        case 2:
            codes[u] = quint16(b(0) << 8 | b(1));
            break;
        default:
            // ICU drops the default-ignorable characters (zero width space,
            // joiners, ...) without a trace; Windows writes '?'.
            codes[u] = '?';
        }
        pos = end + 1;
    }
}

QString decode(const QByteArray &bytes)
{
    // Reading is rare (an INI file saved by an old Notepad); a fresh decoder
    // keeps it free of shared state.
    QStringDecoder decoder(kName);
    if (!decoder.isValid())
        noTable();
    return decoder.decode(bytes);
}

} // namespace gongsa::codepage949
