#include "db/tsql_sqlite.h"

#include <QHash>
#include <QMutex>
#include <vector>

namespace gongsa {

namespace {

enum class Tok { Space, Comment, String, QuotedName, Number, Word, Param, Punct };

struct Token {
    Tok kind;
    QStringView text;
};

// A token, or a parenthesised group of nodes.
struct Node {
    Token tok;               // for a group: its "("
    bool group = false;
    QStringView close;       // for a group: its ")"
    std::vector<Node> kids;
};
using Nodes = std::vector<Node>;

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

std::vector<Token> tokenize(QStringView s)
{
    std::vector<Token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto push = [&](Tok k, qsizetype from) { out.push_back({k, s.mid(from, i - from)}); };
    while (i < n) {
        const qsizetype from = i;
        const QChar c = s[i];
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            push(Tok::Space, from);
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            push(Tok::Comment, from);
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            i += 2;
            while (i < n && !(s[i] == u'*' && i + 1 < n && s[i + 1] == u'/'))
                ++i;
            i = qMin(n, i + 2);
            push(Tok::Comment, from);
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar end = c == u'[' ? QChar(u']') : c;
            ++i;
            while (i < n) {
                if (s[i] == end) {
                    if (i + 1 < n && s[i + 1] == end) { // doubled: part of the text
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(c == u'\'' ? Tok::String : Tok::QuotedName, from);
        } else if (isAsciiDigit(c) || (c == u'.' && i + 1 < n && isAsciiDigit(s[i + 1]))) {
            while (i < n && isAsciiDigit(s[i]))
                ++i;
            if (i < n && s[i] == u'.') {
                ++i;
                while (i < n && isAsciiDigit(s[i]))
                    ++i;
            }
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (s[j] == u'+' || s[j] == u'-'))
                    ++j;
                if (j < n && isAsciiDigit(s[j])) {
                    i = j;
                    while (i < n && isAsciiDigit(s[i]))
                        ++i;
                }
            }
            push(Tok::Number, from);
        } else if (c == u'?' || ((c == u':' || c == u'$') && i + 1 < n && isWordStart(s[i + 1]))) {
            ++i;
            while (i < n && isWordChar(s[i]))
                ++i;
            push(Tok::Param, from);
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            push(Tok::Word, from);
        } else {
            ++i;
            push(Tok::Punct, from);
        }
    }
    return out;
}

// Groups by parentheses; false when they do not balance (SQLite will say so).
bool parse(const std::vector<Token> &tokens, Nodes &root)
{
    std::vector<Nodes *> stack{&root};
    std::vector<Node *> open;
    for (const Token &t : tokens) {
        if (t.kind == Tok::Punct && t.text == u"(") {
            Nodes &cur = *stack.back();
            cur.push_back(Node{t, true, {}, {}});
            open.push_back(&cur.back());
            stack.push_back(&cur.back().kids);
        } else if (t.kind == Tok::Punct && t.text == u")") {
            if (open.empty())
                return false;
            open.back()->close = t.text;
            open.pop_back();
            stack.pop_back();
        } else {
            stack.back()->push_back(Node{t, false, {}, {}});
        }
    }
    return open.empty();
}

bool significant(const Node &n)
{
    return n.group || (n.tok.kind != Tok::Space && n.tok.kind != Tok::Comment);
}

bool isWord(const Node &n, QStringView w)
{
    return !n.group && n.tok.kind == Tok::Word && n.tok.text.compare(w, Qt::CaseInsensitive) == 0;
}

bool isPunct(const Node &n, QStringView p)
{
    return !n.group && n.tok.kind == Tok::Punct && n.tok.text == p;
}

int nextSig(const Nodes &l, int i, int end)
{
    for (int j = i + 1; j < end; ++j)
        if (significant(l[j]))
            return j;
    return -1;
}

int prevSig(const Nodes &l, int i)
{
    for (int j = i - 1; j >= 0; --j)
        if (significant(l[j]))
            return j;
    return -1;
}

struct Range {
    int from;
    int to; // exclusive
};

// The range without leading and trailing blanks and comments.
Range trimmed(const Nodes &l, Range r)
{
    while (r.from < r.to && !significant(l[r.from]))
        ++r.from;
    while (r.to > r.from && !significant(l[r.to - 1]))
        --r.to;
    return r;
}

// The arguments of a call: its group's nodes split at top-level commas.
std::vector<Range> arguments(const Nodes &kids)
{
    std::vector<Range> args;
    int from = 0;
    for (int i = 0; i < int(kids.size()); ++i) {
        if (isPunct(kids[i], u",")) {
            args.push_back({from, i});
            from = i + 1;
        }
    }
    args.push_back({from, int(kids.size())});
    return args;
}

bool containsParam(const Nodes &l, Range r)
{
    for (int i = r.from; i < r.to; ++i) {
        if (l[i].group ? containsParam(l[i].kids, {0, int(l[i].kids.size())}) : l[i].tok.kind == Tok::Param)
            return true;
    }
    return false;
}

// A numeric literal, possibly signed: one number, or "-"/"+" and a number.
bool isNumberLiteral(const Nodes &l, Range r)
{
    r = trimmed(l, r);
    if (r.to - r.from == 1)
        return !l[r.from].group && l[r.from].tok.kind == Tok::Number;
    const int second = nextSig(l, r.from, r.to);
    return (isPunct(l[r.from], u"-") || isPunct(l[r.from], u"+")) && second == r.to - 1
        && !l[second].group && l[second].tok.kind == Tok::Number;
}

// An unsigned whole number written as digits only.
bool wholeNumber(const Node &n, QString *digits)
{
    if (n.group || n.tok.kind != Tok::Number)
        return false;
    for (QChar c : n.tok.text)
        if (!isAsciiDigit(c))
            return false;
    *digits = n.tok.text.toString();
    return true;
}

class Writer {
public:
    QString out;

    void range(const Nodes &l, Range r)
    {
        for (int i = r.from; i < r.to; ++i)
            i = node(l, i, r.to);
    }

private:
    // Writes l[i] (and whatever a rewrite takes with it); returns the last index used.
    int node(const Nodes &l, int i, int end)
    {
        const Node &n = l[i];
        if (n.group) {
            out += n.tok.text;
            range(n.kids, {0, int(n.kids.size())});
            out += n.close;
            return i;
        }
        if (n.tok.kind != Tok::Word) {
            out += n.tok.text;
            return i;
        }
        const int prev = prevSig(l, i);
        const bool qualified = prev >= 0 && isPunct(l[prev], u".");
        const int next = nextSig(l, i, end);
        const bool call = !qualified && next >= 0 && l[next].group;
        if (call && isWord(n, u"ISNULL")) {
            out += QStringLiteral("IFNULL");
            return i;
        }
        if (call && isWord(n, u"LEFT")) {
            if (int used = left(l, next); used >= 0)
                return used;
        }
        if (call && isWord(n, u"CONVERT")) {
            if (int used = convert(l, next); used >= 0)
                return used;
        }
        if (isWord(n, u"SELECT")) {
            if (int used = selectTop(l, i, end); used >= 0)
                return used;
        }
        if (isWord(n, u"CASE")) {
            if (int used = simpleCase(l, i, end); used >= 0)
                return used;
        }
        out += n.tok.text;
        return i;
    }

    // LEFT(s, n) -> SUBSTR(s, 1, n)
    int left(const Nodes &l, int g)
    {
        const Nodes &kids = l[g].kids;
        const std::vector<Range> args = arguments(kids);
        if (args.size() != 2)
            return -1;
        out += QStringLiteral("SUBSTR(");
        range(kids, args[0]);
        out += QStringLiteral(", 1,");
        range(kids, args[1]);
        out += u')';
        return g;
    }

    // CONVERT(varchar(n), x, 120) -> x as 'yyyy-mm-dd hh:mi:ss', cut to n (30 without a length).
    int convert(const Nodes &l, int g)
    {
        const Nodes &kids = l[g].kids;
        const std::vector<Range> args = arguments(kids);
        if (args.size() != 3)
            return -1;
        const Range type = trimmed(kids, args[0]);
        const Range style = trimmed(kids, args[2]);
        QString digits;
        if (style.to - style.from != 1 || !wholeNumber(kids[style.from], &digits) || digits.toInt() != 120)
            return -1;
        if (type.from == type.to || !isWord(kids[type.from], u"varchar"))
            return -1;
        QString length = QStringLiteral("30");
        const int lengthGroup = nextSig(kids, type.from, type.to);
        if (lengthGroup >= 0) {
            if (lengthGroup != type.to - 1 || !kids[lengthGroup].group)
                return -1;
            const Nodes &inner = kids[lengthGroup].kids;
            const Range len = trimmed(inner, {0, int(inner.size())});
            if (len.to - len.from != 1 || !wholeNumber(inner[len.from], &length))
                return -1;
        }
        out += QStringLiteral("SUBSTR(STRFTIME('%Y-%m-%d %H:%M:%S', ");
        range(kids, trimmed(kids, args[1]));
        out += QStringLiteral("), 1, ") + length + u')';
        return g;
    }

    // select [distinct|all] top n ... -> select [distinct|all] ... LIMIT n
    int selectTop(const Nodes &l, int sel, int end)
    {
        int top = nextSig(l, sel, end);
        if (top >= 0 && (isWord(l[top], u"DISTINCT") || isWord(l[top], u"ALL")))
            top = nextSig(l, top, end);
        if (top < 0 || !isWord(l[top], u"TOP"))
            return -1;
        const int count = nextSig(l, top, end);
        if (count < 0)
            return -1;
        QString n;
        if (l[count].group) {
            const Nodes &inner = l[count].kids;
            const Range r = trimmed(inner, {0, int(inner.size())});
            if (r.to - r.from != 1 || !wholeNumber(inner[r.from], &n))
                return -1;
        } else if (!wholeNumber(l[count], &n)) {
            return -1;
        }
        const int after = nextSig(l, count, end);
        if (after >= 0 && (isWord(l[after], u"PERCENT") || isWord(l[after], u"WITH")))
            return -1;
        // A later arm of a compound select cannot take a LIMIT of its own.
        for (int j = sel - 1; j >= 0 && !isPunct(l[j], u";"); --j)
            if (isWord(l[j], u"UNION") || isWord(l[j], u"EXCEPT") || isWord(l[j], u"INTERSECT"))
                return -1;
        // This select ends at the end of its group or statement, or where a compound continues.
        int stop = end;
        bool compound = false;
        for (int j = count + 1; j < end; ++j) {
            if (isPunct(l[j], u";")) {
                stop = j;
                break;
            }
            if (isWord(l[j], u"UNION") || isWord(l[j], u"EXCEPT") || isWord(l[j], u"INTERSECT")) {
                stop = j;
                compound = true;
                break;
            }
        }
        int rest = count + 1;
        while (rest < stop && !l[rest].group && l[rest].tok.kind == Tok::Space)
            ++rest;
        const Range body = trimmed(l, {rest, stop});
        if (compound)
            out += QStringLiteral("SELECT * FROM (");
        out += l[sel].tok.text;
        range(l, {sel + 1, top}); // the blank, and DISTINCT or ALL with theirs
        range(l, {body.from, body.to});
        out += QStringLiteral(" LIMIT ") + n;
        if (compound)
            out += u')';
        range(l, {body.to, stop});
        return stop - 1;
    }

    // case X when 2 then .. when '03' then .. end: SQL Server compares X with a
    // number as a number (converting X) and with a text as a text.
    int simpleCase(const Nodes &l, int cs, int end)
    {
        struct Clause {
            int when;
            int then;
            int stop; // next WHEN, ELSE or END
        };
        const int first = nextSig(l, cs, end);
        if (first < 0 || isWord(l[first], u"WHEN"))
            return -1;
        std::vector<Clause> clauses;
        int depth = 0;
        int elseAt = -1;
        int endAt = -1;
        int baseEnd = -1;
        for (int j = cs + 1; j < end && endAt < 0; ++j) {
            if (isWord(l[j], u"CASE")) {
                ++depth;
            } else if (isWord(l[j], u"END")) {
                if (depth == 0) {
                    endAt = j;
                    if (!clauses.empty() && clauses.back().stop < 0)
                        clauses.back().stop = j;
                } else {
                    --depth;
                }
            } else if (depth == 0 && elseAt < 0 && isWord(l[j], u"WHEN")) {
                if (baseEnd < 0)
                    baseEnd = j;
                if (!clauses.empty())
                    clauses.back().stop = j;
                clauses.push_back({j, -1, -1});
            } else if (depth == 0 && isWord(l[j], u"THEN") && !clauses.empty() && clauses.back().then < 0) {
                clauses.back().then = j;
            } else if (depth == 0 && isWord(l[j], u"ELSE") && elseAt < 0) {
                elseAt = j;
                if (!clauses.empty())
                    clauses.back().stop = j;
            }
        }
        if (endAt < 0 || clauses.empty())
            return -1;
        const Range base = trimmed(l, {cs + 1, baseEnd});
        bool anyNumber = false;
        for (const Clause &c : clauses) {
            if (c.then < 0 || c.stop < 0)
                return -1;
            anyNumber = anyNumber || isNumberLiteral(l, {c.when + 1, c.then});
        }
        // Only a base written once may be repeated; a parameter cannot be.
        if (!anyNumber || base.from == base.to || containsParam(l, base))
            return -1;
        out += l[cs].tok.text;
        for (const Clause &c : clauses) {
            const Range operand = trimmed(l, {c.when + 1, c.then});
            if (!out.endsWith(u' '))
                out += u' ';
            out += l[c.when].tok.text;
            out += u' ';
            const bool number = isNumberLiteral(l, operand);
            out += number ? QStringLiteral("CAST((") : QStringLiteral("(");
            range(l, base);
            out += number ? QStringLiteral(") AS NUMERIC) = (") : QStringLiteral(") = (");
            range(l, operand);
            out += QStringLiteral(") ");
            out += l[c.then].tok.text;
            range(l, {c.then + 1, c.stop});
        }
        range(l, {elseAt >= 0 ? elseAt : endAt, endAt});
        out += l[endAt].tok.text;
        return endAt;
    }
};

QString translateUncached(const QString &tsql)
{
    const std::vector<Token> tokens = tokenize(tsql);
    Nodes root;
    if (!parse(tokens, root))
        return tsql;
    Writer w;
    w.out.reserve(tsql.size() + 64);
    w.range(root, {0, int(root.size())});
    return w.out;
}

} // namespace

QString translateTsqlForSqlite(const QString &tsql)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    {
        QMutexLocker lock(&mutex);
        const auto it = cache.constFind(tsql);
        if (it != cache.constEnd())
            return *it;
    }
    const QString sqlite = translateUncached(tsql);
    QMutexLocker lock(&mutex);
    // The console's free statements must not make the table grow without end.
    if (cache.size() >= 512)
        cache.clear();
    cache.insert(tsql, sqlite);
    return sqlite;
}

std::optional<QString> sqliteQueryWithoutParameters(const QString &sqliteSql)
{
    const std::vector<Token> tokens = tokenize(sqliteSql);
    auto first = std::find_if(tokens.begin(), tokens.end(),
                              [](const Token &t) { return t.kind != Tok::Space && t.kind != Tok::Comment; });
    if (first == tokens.end() || first->kind != Tok::Word
        || (first->text.compare(u"SELECT", Qt::CaseInsensitive) != 0
            && first->text.compare(u"WITH", Qt::CaseInsensitive) != 0
            && first->text.compare(u"VALUES", Qt::CaseInsensitive) != 0))
        return std::nullopt;
    QString out;
    out.reserve(sqliteSql.size() + 16);
    for (const Token &t : tokens) {
        if (t.kind == Tok::Param)
            out += QStringLiteral("NULL");
        else if (t.kind == Tok::Punct && t.text == u";")
            break;
        else
            out += t.text;
    }
    return out;
}

} // namespace gongsa
