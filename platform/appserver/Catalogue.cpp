/*
 * Turns statement texts into token lists that the catalogue can compare, and lists the markers of
 * server SQL. tokenizeSql scans left to right and skips white space and comments by way of the
 * shared remote helpers. It emits lower-cased words, markers, numbers, quoted strings and
 * punctuation, and fails the whole text on anything it cannot close or read. sqlShape joins the
 * tokens with single spaces and puts '?' in place of every value, so two texts that differ only in
 * spacing, case of words or values give the same shape.
 */
#include "Catalogue.h"

#include "CommandText.h"

namespace fennaro::appserver {
namespace {

bool isWordStart(QChar c)
{
    // '@' and '#' may open a word, so a name such as @x is one Word token rather than punctuation
    // followed by a word.
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

// Decides whether a '-' is subtraction or a sign. After a value, a word or ')' it is an operator,
// so "a-1" gives a, '-', 1, while "= -1" gives '=' and the number -1.
bool endsValue(const QList<SqlToken>& tokens)
{
    if (tokens.isEmpty()) return false;
    const SqlToken& t = tokens.last();
    if (t.isValue()) return true;
    if (t.kind == SqlToken::Kind::Word) return true;
    return t.kind == SqlToken::Kind::Punct && t.text == u")";
}

} // namespace

bool tokenizeSql(const QString& text, QList<SqlToken>* tokens)
{
    tokens->clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // sqlSkipLength is asked only at '-' or '/'. Zero means no comment starts here, and a
        // negative length means an unclosed comment, which fails the whole text.
        if ((c == u'-' || c == u'/') && remote::sqlSkipLength(text, i) != 0) {
            const qsizetype comment = remote::sqlSkipLength(text, i);
            if (comment < 0) return false;
            i += comment;
            continue;
        }
        SqlToken t;
        // An N or n prefix is read as a plain string. A doubled quote inside stands for one quote,
        // so 'it''s' gives the value it's.
        if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && text.at(i + 1) == u'\'')) {
            if (c != u'\'') ++i;
            QString value;
            ++i;
            bool closed = false;
            while (i < n) {
                if (text.at(i) == u'\'') {
                    if (i + 1 < n && text.at(i + 1) == u'\'') {
                        value.append(u'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value.append(text.at(i++));
            }
            if (!closed) return false;
            t.kind = SqlToken::Kind::String;
            t.value = value;
        } else if (c == u'"' || c == u'[') {
            // Quoted identifier: the same name as unquoted.
            const QChar close = c == u'"' ? u'"' : u']';
            // The first closing character ends the name, with no escape inside. Lower-casing it
            // makes "Name" and name the same word.
            const qsizetype end = text.indexOf(close, i + 1);
            if (end < 0) return false;
            t.kind = SqlToken::Kind::Word;
            t.text = text.mid(i + 1, end - i - 1).toLower();
            i = end + 1;
        } else if (const qsizetype marker = remote::sqlMarkerLength(text, i)) {
            t.kind = SqlToken::Kind::Param;
            t.text = text.mid(i + 1, marker - 1);
            i += marker;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && text.at(i + 1).isDigit()) ||
                   (c == u'-' && i + 1 < n && text.at(i + 1).isDigit() && !endsValue(*tokens))) {
            qsizetype j = i + 1;
            bool dot = c == u'.';
            // At most one dot is taken, and a second dot starts a new token. So "1.2.3" gives 1.2
            // and then .3.
            while (j < n && (text.at(j).isDigit() || (!dot && text.at(j) == u'.'))) {
                if (text.at(j) == u'.') dot = true;
                ++j;
            }
            const QString number = text.mid(i, j - i);
            t.kind = SqlToken::Kind::Number;
            bool ok = false;
            if (dot)
                t.value = number.toDouble(&ok);
            else
                t.value = number.toLongLong(&ok);
            // A text that does not convert, such as an integer too long for 64 bits, fails the
            // whole tokenising.
            if (!ok) return false;
            // "1abc" is not a number followed by a word.
            if (j < n && isWordChar(text.at(j))) return false;
            i = j;
        } else if (isWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(text.at(j)))
                ++j;
            t.kind = SqlToken::Kind::Word;
            t.text = text.mid(i, j - i).toLower();
            i = j;
        } else {
            // The two-character operators are matched first. Any other character becomes a
            // one-character punctuation token, so "<=" is one token but "< =" is two.
            static const QString twoChar[] = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                              QStringLiteral("!="), QStringLiteral("||")};
            t.kind = SqlToken::Kind::Punct;
            t.text = QString(c);
            for (const QString& op : twoChar) {
                if (text.mid(i, 2) == op) t.text = op;
            }
            i += t.text.size();
        }
        tokens->append(t);
    }
    return true;
}

QString sqlShape(const QList<SqlToken>& tokens, quint32 nullMask)
{
    QString shape;
    int nullIndex = 0;
    for (const SqlToken& t : tokens) {
        // Tokens are joined with single spaces, so the spacing of the original text never affects
        // the shape.
        if (!shape.isEmpty()) shape.append(u' ');
        if (t.isValue()) {
            shape.append(u'?');
        } else if (t.isNullWord()) {
            // Bit k of nullMask says whether the k-th null word counts as a value. For example,
            // with mask 2 the first null stays "null" and the second becomes '?'. Nulls past the
            // 32nd always stay words.
            const bool asValue = nullIndex < 32 && (nullMask & (1u << nullIndex));
            ++nullIndex;
            shape.append(asValue ? QStringLiteral("?") : t.text);
        } else {
            shape.append(t.text);
        }
    }
    return shape;
}

QStringList sqlParamNames(const QString& sql)
{
    // The shared marker rule: it reads any server SQL (numbers such as 1e-9 included), so a
    // statement never runs with its values silently left unbound.
    return remote::sqlMarkerNames(sql);
}

} // namespace fennaro::appserver
