#include "base/text.h"
#include "platform/codepage949.h"

#include <memory>

namespace gongsa {

namespace {

// One entry per UTF-16 code unit: a single byte as itself (0x00..0xFF), a
// double-byte character as lead << 8 | trail (lead 0x81..0xFE). Windows
// converts code unit by code unit, so each unit that has no place in the code
// page, a surrogate half included, becomes one '?'. A surrogate pair thus
// becomes "??", as WideCharToMultiByte gives it.
class Cp949Table {
public:
    Cp949Table() : m_codes(new quint16[0x10000])
    {
        for (char32_t u = 0xD800; u < 0xE000; ++u)
            m_codes[u] = '?';
        codepage949::fillEncodeTable(m_codes.get());
    }

    quint16 code(char16_t u) const { return m_codes[u]; }

private:
    std::unique_ptr<quint16[]> m_codes;
};

const Cp949Table &table()
{
    static const Cp949Table t;
    return t;
}

} // namespace

char *writeCp949(char *p, QStringView text)
{
    const Cp949Table &t = table();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *p++ = char(u);
            continue;
        }
        const quint16 code = t.code(u);
        if (code > 0xFF) {
            *p++ = char(code >> 8);
            *p++ = char(code & 0xFF);
        } else {
            *p++ = char(code);
        }
    }
    return p;
}

QByteArray toCp949(QStringView text)
{
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    out.truncate(writeCp949(out.data(), text) - out.constData());
    return out;
}

QString fromCp949(const QByteArray &bytes)
{
    return codepage949::decode(bytes);
}

int cp949Width(QStringView text)
{
    qsizetype width = 0;
    const Cp949Table *t = nullptr;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            ++width;
            continue;
        }
        if (!t)
            t = &table();
        width += t->code(u) > 0xFF ? 2 : 1;
    }
    return int(width);
}

QString padBytes(const QString &text, int width)
{
    const int have = cp949Width(text);
    if (have >= width)
        return text;
    QString out;
    out.reserve(text.size() + (width - have));
    out.append(text);
    out.resize(text.size() + (width - have), u' ');
    return out;
}

QString firstChars(const QString &text, int n)
{
    // VB's Left counts UTF-16 code units, and so does this.
    if (n <= 0)
        return QString();
    if (n >= text.size())
        return text;
    return text.left(n);
}

QStringView trimBlanksView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.sliced(begin, end - begin);
}

QString trimBlanks(const QString &text)
{
    const QStringView t = trimBlanksView(text);
    if (t.size() == text.size())
        return text;
    return t.toString();
}

QString removeChars(const QString &text, QStringView chars)
{
    // The set is one or two characters, so a plain loop beats a search call per character.
    const auto listed = [chars](QChar c) {
        for (const QChar x : chars) {
            if (x == c)
                return true;
        }
        return false;
    };
    qsizetype i = 0;
    while (i < text.size() && !listed(text[i]))
        ++i;
    if (i == text.size())
        return text;
    QString out;
    out.reserve(text.size());
    out.append(QStringView(text).left(i));
    for (; i < text.size(); ++i) {
        if (!listed(text[i]))
            out.append(text[i]);
    }
    return out;
}

} // namespace gongsa
