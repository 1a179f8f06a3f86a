/*
 * Parses a filter text into a list of conditions, binds each condition to a field of a dataset,
 * and tests rows against those conditions. parse works on the text alone and throws at the first
 * thing it cannot read. bind must run after parse and before matches, because matches dereferences
 * the field pointer bind sets and compares against the value bind converts. A row passes only when
 * every condition holds.
 */
#include "FilterExpr.h"

#include "ClientDataSet.h"
#include "DataSetError.h"
#include "DataValues.h"

namespace fennaro::dataset {
namespace {
[[noreturn]] void fail(const QString& text, qsizetype pos, const QString& what)
{
    // Positions are counted from 0 inside the parser but reported from 1, so a failure at index 2
    // of "a ? 1" reads "position 3".
    throw DataSetError(QStringLiteral("Invalid filter \"%1\" at position %2: %3").arg(text).arg(pos + 1).arg(what));
}

void skipSpace(const QString& s, qsizetype& i)
{
    while (i < s.size() && s[i].isSpace())
        ++i;
}

bool isIdentChar(QChar c)
{
    // A '.' counts as part of a name, so "t.aar" is read as one name; a name may also start with a
    // digit.
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}
} // namespace

FilterExpr FilterExpr::parse(const QString& text)
{
    FilterExpr e;
    e.m_text = text;
    qsizetype i = 0;
    const qsizetype n = text.size();
    skipSpace(text, i);
    // A text of only spaces also ends here with no conditions, so isEmpty() is true and matches
    // passes every row.
    if (i == n) return e; // an empty filter lets every row through
    for (;;) {
        Condition c;
        skipSpace(text, i);
        // field name, plain or in brackets
        if (i < n && text[i] == u'[') {
            // Brackets allow names with spaces or other signs; the inner text is trimmed, so "[]"
            // or "[ ]" gives an empty name, which is refused just below.
            const qsizetype close = text.indexOf(u']', i + 1);
            if (close < 0) fail(text, i, QStringLiteral("missing ]"));
            c.fieldName = text.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
        } else {
            const qsizetype start = i;
            while (i < n && isIdentChar(text[i]))
                ++i;
            c.fieldName = text.mid(start, i - start);
        }
        if (c.fieldName.isEmpty()) fail(text, i, QStringLiteral("a field name was expected"));
        skipSpace(text, i);
        // operator
        if (i >= n) fail(text, i, QStringLiteral("an operator was expected"));
        const QChar o = text[i];
        const QChar o2 = i + 1 < n ? text[i + 1] : QChar();
        // The two-character operators are tried before a lone '<' or '>'; otherwise "<=" would
        // read as '<' followed by a value starting with '='.
        if (o == u'<' && o2 == u'>') {
            c.op = Op::Ne;
            i += 2;
        } else if (o == u'<' && o2 == u'=') {
            c.op = Op::Le;
            i += 2;
        } else if (o == u'>' && o2 == u'=') {
            c.op = Op::Ge;
            i += 2;
        } else if (o == u'<') {
            c.op = Op::Lt;
            ++i;
        } else if (o == u'>') {
            c.op = Op::Gt;
            ++i;
        } else if (o == u'=') {
            c.op = Op::Eq;
            ++i;
        } else {
            fail(text, i, QStringLiteral("an operator (= <> < > <= >=) was expected"));
        }
        skipSpace(text, i);
        // value
        if (i >= n) fail(text, i, QStringLiteral("a value was expected"));
        if (text[i] == u'\'') {
            QString s;
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == u'\'') {
                    // Inside quotes a doubled quote stands for one quote: 'it''s' gives it's.
                    if (i + 1 < n && text[i + 1] == u'\'') {
                        s += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                s += text[i++];
            }
            if (!closed) fail(text, i, QStringLiteral("the quoted text is not closed"));
            c.literal = s;
        } else {
            const qsizetype start = i;
            // An unquoted value runs to the next space or ')', so "aar>=2020and" reads the value
            // "2020and" and fails as not a number.
            while (i < n && !text[i].isSpace() && text[i] != u')')
                ++i;
            const QString word = text.mid(start, i - start);
            if (word.compare(u"null", Qt::CaseInsensitive) == 0) {
                if (c.op != Op::Eq && c.op != Op::Ne) fail(text, start, QStringLiteral("null only goes with = and <>"));
                c.literal = QVariant();
            } else if (word.compare(u"true", Qt::CaseInsensitive) == 0 ||
                       word.compare(u"false", Qt::CaseInsensitive) == 0) {
                c.literal = word.compare(u"true", Qt::CaseInsensitive) == 0;
            } else {
                bool ok = false;
                const qint64 iv = word.toLongLong(&ok);
                if (ok) {
                    c.literal = iv;
                } else {
                    const double d = word.toDouble(&ok);
                    if (!ok)
                        fail(text, start,
                             QStringLiteral("'%1' is not a number, a quoted text, true, false or null").arg(word));
                    c.literal = d;
                }
                // Only numeric literals set this flag; true, false and null leave it false, and
                // bind uses it to decide whether to convert.
                c.numberLiteral = true;
            }
        }
        e.m_conditions.push_back(c);
        skipSpace(text, i);
        if (i == n) break;
        const qsizetype start = i;
        while (i < n && text[i].isLetter())
            ++i;
        // After a condition only "and", in any case and followed by a space, may come: "a=1 and"
        // fails because nothing follows, and "or" is refused.
        if (text.mid(start, i - start).compare(u"and", Qt::CaseInsensitive) != 0 || i == n || !text[i].isSpace())
            fail(text, start, QStringLiteral("\"and\" or the end was expected"));
    }
    return e;
}

void FilterExpr::bind(const ClientDataSet& ds)
{
    for (Condition& c : m_conditions) {
        // An unknown name stops the bind with both the filter text and the name in the message.
        c.field = ds.findField(c.fieldName);
        if (!c.field)
            throw DataSetError(QStringLiteral("Filter \"%1\": field '%2' not found").arg(m_text, c.fieldName));
        c.bound = c.literal;
        // A null literal needs no conversion; bound stays null and matches treats it as the "=
        // null" or "<> null" test.
        if (c.literal.isNull()) continue;
        const FieldType t = c.field->dataType();
        const bool textField = t == FieldType::String || t == FieldType::Memo;
        // A number against a text field compares as a number where the text is one,
        // and against a number field as it stands (grp>1.5 is not grp>2).
        const bool numberField = t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Float;
        if (c.numberLiteral && (textField || numberField)) continue;
        try {
            // Other literals take the field's type, for example a quoted date against a date
            // field; a conversion error is rethrown with the whole filter text in front of it.
            c.bound = c.field->convert(c.literal);
        } catch (const DataSetError& e) {
            throw DataSetError(QStringLiteral("Filter \"%1\": %2").arg(m_text, e.message()));
        }
    }
}

bool FilterExpr::matches(const ClientDataSet& ds, int row, Qt::CaseSensitivity cs) const
{
    for (const Condition& c : m_conditions) {
        const QVariant v = ds.rowValue(row, *c.field);
        bool isNull = v.isNull();
        // Because of this, "navn = null" also matches rows whose text is "", and "navn <> null"
        // leaves them out.
        if (!isNull && v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isEmpty())
            isNull = true; // an empty text counts as null, and null as an empty text
        if (c.bound.isNull()) {
            // Eq passes only null values and Ne only non-null ones.
            if ((c.op == Op::Eq) != isNull) return false;
            continue;
        }
        int r;
        if (isNull) {
            // A null value is compared only with a text literal, and then as the empty text, so
            // "navn < 'a'" matches a null name. "aar>=2020" never matches a null aar, because its
            // bound is a number.
            if (c.bound.typeId() != QMetaType::QString) return false;
            r = QString().compare(c.bound.toString(), cs);
        } else {
            // The caller's case sensitivity is passed on; the sign of r is all the switch below
            // reads.
            r = compareValues(v, c.bound, cs);
        }
        bool ok = false;
        switch (c.op) {
        case Op::Eq:
            ok = r == 0;
            break;
        case Op::Ne:
            ok = r != 0;
            break;
        case Op::Lt:
            ok = r < 0;
            break;
        case Op::Gt:
            ok = r > 0;
            break;
        case Op::Le:
            ok = r <= 0;
            break;
        case Op::Ge:
            ok = r >= 0;
            break;
        }
        // The first failing condition ends the check, and later conditions are not read.
        if (!ok) return false;
    }
    return true;
}

} // namespace fennaro::dataset
