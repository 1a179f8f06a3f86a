/*
 * Scans a command text with one shared idea of comments, quotes and ":name" markers.
 * sqlMarkerNames walks the text left to right and asks sqlSkipLength first at each position, so a
 * colon inside a comment or quote is jumped over; only after that does it try sqlMarkerLength.
 * Words are stepped over whole, so a letter N inside an identifier is never taken for the start of
 * an N'...' string.
 */
#include "CommandText.h"

namespace fennaro::remote {
namespace {
bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}
// Up to and including the first `close` from `from`; -1 when it never comes.
qsizetype through(QStringView text, qsizetype start, qsizetype from, QStringView close)
{
    const qsizetype end = text.indexOf(close, from);
    return end < 0 ? -1 : end + close.size() - start;
}
} // namespace

qsizetype sqlSkipLength(QStringView text, qsizetype i)
{
    const qsizetype n = text.size();
    if (i >= n) return 0;
    const QChar c = text[i];
    const QChar next = i + 1 < n ? text[i + 1] : QChar();
    if (c == u'-' && next == u'-') {
        // The newline itself is left out; e.g. "a -- x\nb" at i 2 gives 4.
        const qsizetype end = text.indexOf(u'\n', i);
        return end < 0 ? n - i : end - i;
    }
    if (c == u'/' && next == u'*') return through(text, i, i + 2, u"*/");
    if (c == u'"') return through(text, i, i + 1, u"\"");
    if (c == u'[') return through(text, i, i + 1, u"]");
    if (c == u'\'' || ((c == u'N' || c == u'n') && next == u'\'')) {
        // Two quotes in a row are an escaped quote and do not close the string, so 'it''s' is one
        // part of length 7.
        qsizetype j = c == u'\'' ? i + 1 : i + 2;
        while (j < n) {
            if (text[j] == u'\'') {
                if (j + 1 < n && text[j + 1] == u'\'') {
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        return -1;
    }
    return 0;
}

qsizetype sqlMarkerLength(QStringView text, qsizetype i)
{
    const qsizetype n = text.size();
    if (i >= n || text[i] != u':') return 0;
    // The second colon of "::" is no marker, and the first colon fails the name-start test below.
    if (i > 0 && text[i - 1] == u':') return 0;
    if (i + 1 >= n || !isNameStart(text[i + 1])) return 0;
    qsizetype j = i + 2;
    while (j < n && isNameChar(text[j]))
        ++j;
    return j - i;
}

QStringList sqlMarkerNames(QStringView text)
{
    QStringList names;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skip = sqlSkipLength(text, i);
        if (skip < 0) break; // an unclosed comment or quote holds no markers
        if (skip > 0) {
            i += skip;
            continue;
        }
        if (const qsizetype m = sqlMarkerLength(text, i)) {
            const QString name = text.mid(i + 1, m - 1).toString();
            // Names are compared without case in a linear scan, and the first spelling seen is the
            // one kept.
            bool seen = false;
            for (const QString& s : names)
                seen = seen || s.compare(name, Qt::CaseInsensitive) == 0;
            if (!seen) names.append(name);
            i += m;
            continue;
        }
        // A word that merely contains an "N'" is no string start: step over words whole.
        if (isNameChar(text[i])) {
            while (i < n && isNameChar(text[i]))
                ++i;
            continue;
        }
        ++i;
    }
    return names;
}

} // namespace fennaro::remote
