#include "platform/terminal.h"

#include <string>
#include <windows.h>

namespace gongsa {

bool stdinIsTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool readSecretLine(QString &line)
{
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved = 0;
    const bool console = GetConsoleMode(in, &saved) != 0;
    if (console) {
        SetConsoleMode(in, saved & ~DWORD(ENABLE_ECHO_INPUT));
        // A console hands out UTF-16; read it as such.
        std::wstring w;
        wchar_t ch = 0;
        DWORD got = 0;
        bool any = false;
        while (ReadConsoleW(in, &ch, 1, &got, nullptr) && got == 1) {
            any = true;
            if (ch == L'\n')
                break;
            if (ch != L'\r')
                w.push_back(ch);
        }
        SetConsoleMode(in, saved);
        line = QString::fromStdWString(w);
        std::fill(w.begin(), w.end(), L'\0');
        return any;
    }
    std::string bytes;
    char c = 0;
    DWORD got = 0;
    bool any = false;
    while (ReadFile(in, &c, 1, &got, nullptr) && got == 1) {
        any = true;
        if (c == '\n')
            break;
        bytes.push_back(c);
    }
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    line = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    std::fill(bytes.begin(), bytes.end(), '\0');
    return any;
}

} // namespace gongsa
