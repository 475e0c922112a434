#include "platform/codepage949.h"
#include "base/error.h"

#include <windows.h> // NOMINMAX and WIN32_LEAN_AND_MEAN come from CMake

#include <string>

namespace gongsa::codepage949 {

namespace {

constexpr UINT kCodePage = 949;

[[noreturn]] void noTable()
{
    throw Error(QStringLiteral("이 시스템에는 코드 페이지 949 변환표가 없습니다."), Error::Kind::General);
}

} // namespace

void fillEncodeTable(quint16 *codes)
{
    if (!IsValidCodePage(kCodePage))
        noTable();
    for (char32_t u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u < 0xE000)
            continue;
        const wchar_t wc = wchar_t(u);
        char out[4] = {};
        BOOL usedDefault = FALSE;
        // No best fit: a character the code page has no place for becomes '?'.
        const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, &wc, 1, out, int(sizeof out), nullptr,
                                          &usedDefault);
        if (n == 1 && !usedDefault)
            codes[u] = quint8(out[0]);
        else if (n == 2 && !usedDefault)
            codes[u] = quint16(quint8(out[0]) << 8 | quint8(out[1]));
        else
            codes[u] = '?';
    }
}

QString decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    const int n = MultiByteToWideChar(kCodePage, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    if (n <= 0)
        noTable();
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(kCodePage, 0, bytes.constData(), int(bytes.size()), wide.data(), n);
    return QString::fromWCharArray(wide.data(), n);
}

} // namespace gongsa::codepage949
