/*
 * Implements a field of a ClientDataSet. Its value is read from and written to the owning data
 * set, and the field converts incoming values to its FieldType and formats values as text. convert
 * checks kind, range and sign, and throws FieldValueError naming the field as the window shows it.
 * formatValue gives the edit text, or the shown text when the display format applies, and the
 * onGetText and onSetText hooks can override either direction. Captions come from the field's own
 * label, then an installed caption source, then the name; window captions come from a separate
 * installed source.
 */
#include "Field.h"

#include "ClientDataSet.h"
#include "DataSetError.h"
#include "ShownCaption.h"
#include "TypedDate.h"

#include <QLocale>
#include <cmath>
#include <limits>
#include <type_traits>

namespace fennaro::dataset {
namespace {
// Uses the current locale without group separators, so 1234567 stays one run of digits.
QLocale plainLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

Field::CaptionSource& captionSource()
{
    static Field::CaptionSource source;
    return source;
}

// The value as a person would have typed it: a number in full, never in exponent form.
QString typedForm(const QVariant& v)
{
    // Uses the C locale with the shortest round-trip digits in fixed notation, so 1e20 is written
    // out in full rather than in exponent form.
    const int t = v.typeId();
    if ((t == QMetaType::Double || t == QMetaType::Float) && std::isfinite(v.toDouble()))
        return QLocale::c().toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    return v.toString();
}

[[noreturn]] void badValue(const Field& f, const QVariant& v, FieldValueError::Kind kind)
{
    throw FieldValueError(shownCaption(f), typedForm(v), kind);
}

// Digits with a sign at most: a whole number, however long.
bool allDigits(const QString& s)
{
    // A sign alone or empty text is not a number: "-" makes i equal the size, so the function
    // returns false.
    qsizetype i = (s.startsWith(u'-') || s.startsWith(u'+')) ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (!s.at(i).isDigit()) return false;
    return true;
}

// Beyond 2^53 a float no longer holds every whole number: 20 nines would be kept as 1E+20.
constexpr double kLargestExact = 9007199254740992.0;

// A number is refused rather than kept other than typed, and an amount is never below zero.
template <typename N> N checkedAmount(const Field& f, const QVariant& v, N n)
{
    if constexpr (std::is_floating_point_v<N>) {
        if (!std::isfinite(n)) badValue(f, v, FieldValueError::Kind::Number);
        // kLargestExact is 2^53; a larger double is refused as TooLarge rather than stored
        // rounded.
        if (std::fabs(n) > kLargestExact) badValue(f, v, FieldValueError::Kind::TooLarge);
    } else {
        // An integer field holds 32 bits, as its column does; a larger whole number is a large-int field's.
        if (f.dataType() == FieldType::Integer &&
            (n > std::numeric_limits<qint32>::max() || n < std::numeric_limits<qint32>::min()))
            badValue(f, v, FieldValueError::Kind::TooLarge);
    }
    // The sign is checked after the range, so a negative amount that is also too large reports
    // TooLarge.
    if (f.isNotNegative() && n < 0) badValue(f, v, FieldValueError::Kind::Negative);
    return n;
}

// "0.00", "#,##0.0", "0.###", with text before and after.
QString formatNumber(double d, const QString& fmt)
{
    // Only the part before the first semicolon is used.
    const QString section = fmt.section(u';', 0, 0);
    qsizetype first = -1, last = -1;
    // first and last bracket the placeholder characters; everything outside them is kept as
    // literal text.
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            if (first < 0) first = i;
            last = i;
        }
    }
    // A format with no placeholders is pure text and is returned without the number.
    if (first < 0) return section;
    const QString pattern = section.mid(first, last - first + 1);
    const qsizetype dot = pattern.indexOf(u'.');
    int maxDec = 0, minDec = 0;
    // After the dot, each 0 is a digit that is always shown and each # is an optional one: "0.0#"
    // gives minDec 1 and maxDec 2.
    if (dot >= 0) {
        for (qsizetype i = dot + 1; i < pattern.size(); ++i) {
            if (pattern[i] == u'0')
                ++minDec, ++maxDec;
            else if (pattern[i] == u'#')
                ++maxDec;
        }
    }
    // Grouping is switched on only when a comma appears before the dot, or anywhere in the pattern
    // if there is no dot.
    const bool group = pattern.left(dot < 0 ? pattern.size() : dot).contains(u',');
    QLocale l;
    if (!group) l.setNumberOptions(QLocale::OmitGroupSeparator);
    QString s = l.toString(d, 'f', maxDec);
    // Trailing zeros are removed only down to minDec. With "0.0#", 2.00 becomes 2.0; with "0.##",
    // 2.00 loses both zeros and then the bare separator, giving 2, while 100 keeps its own zeros.
    if (maxDec > minDec) {
        const QChar sep = l.decimalPoint().at(0);
        int strip = maxDec - minDec;
        while (strip > 0 && s.endsWith(u'0')) {
            s.chop(1);
            --strip;
        }
        if (s.endsWith(sep) && minDec == 0) s.chop(1);
    }
    // Example in a locale with a dot: "Total 0.00 kr" with 3.5 gives "Total 3.50 kr".
    return section.left(first) + s + section.mid(last + 1);
}

// Classic date and time patterns (dd-mm-yyyy hh:nn:ss) as Qt patterns.
QString qtDateFormat(const QString& f)
{
    QString out;
    bool afterHour = false;
    // Each run of one letter, ignoring case, is translated as a whole.
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i].toLower();
        qsizetype run = 1;
        while (i + run < f.size() && f[i + run].toLower() == c)
            ++run;
        // A quoted run becomes a Qt literal with inner single quotes doubled; an unclosed quote
        // runs to the end of the format.
        if (f[i] == u'\'' || f[i] == u'"') {
            const qsizetype end = f.indexOf(f[i], i + 1);
            const QString lit = f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
            out += u'\'' + QString(lit).replace(u'\'', QStringLiteral("''")) + u'\'';
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
        switch (c.unicode()) {
        case 'y':
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        // m means minutes only when it directly follows an hour run, with at most spaces, colons
        // or dots between, and is at most two long; otherwise it means months. So dd-mm-yyyy
        // becomes dd-MM-yyyy, and hh:mm stays hh:mm.
        case 'm':
            out += afterHour && run <= 2 ? QString(run, u'm') : QString(run, u'M');
            afterHour = false;
            break;
        case 'n':
            out += QString(qMin<qsizetype>(run, 2), u'm');
            break;
        case 'd':
            out += QString(qMin<qsizetype>(run, 4), u'd');
            break;
        // The hour case skips the reset at the end of the loop, so afterHour stays set for the
        // following runs.
        case 'h':
            out += QString(qMin<qsizetype>(run, 2), u'h');
            afterHour = true;
            i += run;
            continue;
        case 's':
            out += QString(qMin<qsizetype>(run, 2), u's');
            break;
        case 'z':
            out += QStringLiteral("zzz");
            break;
        // Other letters are quoted so that Qt does not read them as fields; punctuation passes
        // through unchanged.
        default:
            if (c.isLetter())
                out += u'\'' + f.mid(i, run) + u'\'';
            else
                out += f.mid(i, run);
        }
        // Space, colon and dot keep afterHour; any other run clears it.
        if (c != u' ' && c != u':' && c != u'.') afterHour = afterHour && c == u'h';
        i += run;
    }
    return out;
}

QDateTime parseDateTime(const QString& s)
{
    // Order matters: ISO forms first, then the locale's short and long forms, then fixed day-first
    // patterns using -, . or /, with dates tried before date-times. A date alone becomes the start
    // of its day, and an invalid result means nothing matched.
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (dt.isValid()) return dt;
    const QDate isoDate = QDate::fromString(s, Qt::ISODate);
    if (isoDate.isValid()) return isoDate.startOfDay();
    const QLocale l;
    for (QLocale::FormatType t : {QLocale::ShortFormat, QLocale::LongFormat}) {
        dt = l.toDateTime(s, t);
        if (dt.isValid()) return dt;
        const QDate d = l.toDate(s, t);
        if (d.isValid()) return d.startOfDay();
    }
    for (const char* f : {"dd-MM-yyyy", "d-M-yyyy", "dd.MM.yyyy", "d.M.yyyy", "dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(s, QLatin1String(f));
        if (d.isValid()) return d.startOfDay();
    }
    for (const char* f : {"dd-MM-yyyy hh:mm:ss", "dd-MM-yyyy hh:mm", "dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm"}) {
        dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid()) return dt;
    }
    return {};
}
} // namespace

Field::Field(ClientDataSet* dataSet, const QString& name, FieldType type, int size, FieldKind kind)
    : m_dataSet(dataSet), m_name(name), m_type(type), m_size(size), m_kind(kind)
{
}

void Field::setLookup(const QString& keyFields, ClientDataSet* lookupDataSet, const QString& lookupKeyFields,
                      const QString& lookupResultField)
{
    m_keyFields = keyFields;
    m_lookupDataSet = lookupDataSet;
    m_lookupKeyFields = lookupKeyFields;
    m_lookupResultField = lookupResultField;
}

QVariant Field::value() const
{
    // The value is held by the owning data set, not by the field.
    return m_dataSet->fieldValue(*this);
}
bool Field::isNull() const
{
    return value().isNull();
}
QString Field::asString() const
{
    const QVariant v = value();
    // Text types return their raw value; every other type goes through the edit format, not the
    // display format.
    if (m_type == FieldType::String || m_type == FieldType::Memo || m_type == FieldType::Blob) return v.toString();
    return formatValue(v, false);
}
int Field::asInteger() const
{
    return value().toInt();
}
qint64 Field::asLargeInt() const
{
    return value().toLongLong();
}
double Field::asFloat() const
{
    return value().toDouble();
}
bool Field::asBoolean() const
{
    return value().toBool();
}
QByteArray Field::asBytes() const
{
    return value().toByteArray();
}

// A QDate value is widened to midnight of that day; asDate then keeps only the date part.
QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    return v.toDateTime();
}

QDate Field::asDate() const
{
    return asDateTime().date();
}

QVariant Field::oldValue() const
{
    return m_dataSet->fieldOldValue(*this);
}

void Field::setValue(const QVariant& value)
{
    m_dataSet->setFieldValue(*this, value);
}

QVariant Field::convert(const QVariant& v) const
{
    // Null stays null for every type, and blank text also gives null in the number, boolean, date
    // and time branches.
    if (v.isNull()) return QVariant();
    const int t = v.typeId();
    switch (m_type) {
    case FieldType::String:
    case FieldType::Memo:
        if (t == QMetaType::QString) return v;
        if (t == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
        if (t == QMetaType::QDateTime) return v.toDateTime().toString(Qt::ISODate);
        return v.toString();
    case FieldType::Integer:
    case FieldType::LargeInt: {
        // Floats are rounded to the nearest whole number. Beyond about 9.2e18 a value would not
        // fit in a qint64, so it is refused as TooLarge first.
        if (t == QMetaType::Double || t == QMetaType::Float) {
            const double d = v.toDouble();
            if (!std::isfinite(d)) badValue(*this, v, FieldValueError::Kind::WholeNumber);
            if (std::fabs(d) > 9.2e18) badValue(*this, v, FieldValueError::Kind::TooLarge);
            return checkedAmount(*this, v, qint64(std::llround(d)));
        }
        if (t == QMetaType::Bool) return qint64(v.toBool() ? 1 : 0);
        if (t == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            bool ok = false;
            const qint64 i = s.toLongLong(&ok);
            if (!ok)
                badValue(*this, v, allDigits(s) ? FieldValueError::Kind::TooLarge : FieldValueError::Kind::WholeNumber);
            return checkedAmount(*this, v, i);
        }
        bool ok = false;
        // Any other type must convert to qint64, or it is refused.
        const qint64 i = v.toLongLong(&ok);
        if (!ok) badValue(*this, v, FieldValueError::Kind::WholeNumber);
        return checkedAmount(*this, v, i);
    }
    case FieldType::Float: {
        if (t == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            bool ok = false;
            // The session locale is tried first, so a local decimal comma is accepted; the plain
            // form with a dot is the fallback.
            double d = QLocale().toDouble(s, &ok);
            if (!ok) d = s.toDouble(&ok);
            if (!ok) badValue(*this, v, allDigits(s) ? FieldValueError::Kind::TooLarge : FieldValueError::Kind::Number);
            return checkedAmount(*this, v, d);
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) badValue(*this, v, FieldValueError::Kind::Number);
        return checkedAmount(*this, v, d);
    }
    case FieldType::Boolean: {
        if (t == QMetaType::Bool) return v;
        if (t == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            if (s.isEmpty()) return QVariant();
            // The words are compared after trimming and lowering the case, so "Yes" and " JA "
            // both give true.
            if (s == u"true" || s == u"1" || s == u"ja" || s == u"yes") return true;
            if (s == u"false" || s == u"0" || s == u"nej" || s == u"no") return false;
            // badValue never returns, so unrecognised text does not reach the numeric path below.
            badValue(*this, v, FieldValueError::Kind::Boolean);
        }
        // Any other type counts as true when its numeric value is nonzero.
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) badValue(*this, v, FieldValueError::Kind::Boolean);
        return d != 0;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        QDateTime dt;
        if (t == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (t == QMetaType::QDate)
            dt = v.toDate().startOfDay();
        else if (t == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            dt = parseDateTime(s);
        }
        // A type other than QDateTime, QDate or text leaves dt invalid, so it is refused as a Date
        // error.
        if (!dt.isValid()) badValue(*this, v, FieldValueError::Kind::Date);
        // Only years 1 to 9999 have a text form that reads back: a date outside
        // them could be saved to a local file that then would not load at all.
        if (dt.date().year() < 1 || dt.date().year() > 9999) badValue(*this, v, FieldValueError::Kind::Date);
        // A Date field drops the time, so 2025-03-01 14:30 is stored as 2025-03-01 00:00.
        if (m_type == FieldType::Date && dt.time() != QTime(0, 0)) dt = dt.date().startOfDay();
        return dt;
    }
    case FieldType::Time: {
        if (t == QMetaType::QTime) return v;
        if (t == QMetaType::QDateTime) return v.toDateTime().time();
        QTime tm;
        if (t == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            // The formats are tried from the most precise down; H:mm accepts a one-digit hour such
            // as 9:05.
            for (const char* f : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm", "H:mm"}) {
                tm = QTime::fromString(s, QLatin1String(f));
                if (tm.isValid()) break;
            }
        }
        // A type other than QTime, QDateTime or text leaves tm invalid, so it is refused.
        if (!tm.isValid()) badValue(*this, v, FieldValueError::Kind::Time);
        return tm;
    }
    case FieldType::Blob:
        if (t == QMetaType::QByteArray) return v;
        // Text becomes its UTF-8 bytes; any other type is refused as Binary.
        if (t == QMetaType::QString) return v.toString().toUtf8();
        badValue(*this, v, FieldValueError::Kind::Binary);
    }
    return v;
}

QString Field::formatValue(const QVariant& v, bool display) const
{
    if (v.isNull()) return QString();
    // The display format applies only when display is true; the edit form ignores it.
    const QString fmt = display ? m_displayFormat : QString();
    switch (m_type) {
    case FieldType::String:
    case FieldType::Memo:
        return v.toString();
    case FieldType::Integer:
    case FieldType::LargeInt:
        // With a format, whole numbers go through formatNumber as doubles; without one they are
        // plain digits.
        if (!fmt.isEmpty()) return formatNumber(v.toDouble(), fmt);
        return QString::number(v.toLongLong());
    case FieldType::Float:
        if (!fmt.isEmpty()) return formatNumber(v.toDouble(), fmt);
        // Without a format, a float is written with 15 significant digits in 'g' form, without
        // grouping.
        return plainLocale().toString(v.toDouble(), 'g', 15);
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
    case FieldType::DateTime: {
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        // A display format is translated from the classic pattern letters before Qt formats the
        // value.
        if (!fmt.isEmpty()) return dt.toString(qtDateFormat(fmt));
        // One format in every window: the one the date fields show and take.
        if (m_type == FieldType::Date) return typedDateText(dt.date());
        return typedDateTimeText(dt);
    }
    case FieldType::Time:
        if (!fmt.isEmpty()) return v.toTime().toString(qtDateFormat(fmt));
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    }
    return v.toString();
}

QString Field::displayText() const
{
    QString text = formatValue(value(), true);
    // onGetText may change the text in place; the bool tells it whether the display or the edit
    // form is being asked for.
    if (onGetText) onGetText(*this, text, true);
    return text;
}

QString Field::text() const
{
    QString text = formatValue(value(), false);
    if (onGetText) onGetText(*this, text, false);
    return text;
}

void Field::setText(const QString& text)
{
    // An onSetText handler replaces the default path entirely, so the value changes only if the
    // handler sets it.
    if (onSetText) {
        onSetText(*this, text);
        return;
    }
    // Empty text clears a non-text field to null, but stays an empty string in String and Memo
    // fields.
    setValue(text.isEmpty() && m_type != FieldType::String && m_type != FieldType::Memo ? QVariant() : QVariant(text));
}

QString Field::caption() const
{
    // The order is the field's own label, then a non-empty caption from the installed source
    // looked up by name, then the name itself.
    if (!m_displayLabel.isEmpty()) return m_displayLabel;
    if (captionSource()) {
        const QString kept = captionSource()(m_name);
        if (!kept.isEmpty()) return kept;
    }
    return m_name;
}

void Field::setCaptionSource(CaptionSource source)
{
    captionSource() = std::move(source);
}

namespace {
ShownCaptionSource& shownCaptionSource()
{
    static ShownCaptionSource source;
    return source;
}
} // namespace

QString shownCaption(const Field& f)
{
    // A non-empty caption from the installed window source wins; otherwise the field's own caption
    // is used, so error messages still name the field.
    if (shownCaptionSource()) {
        const QString shown = shownCaptionSource()(f);
        if (!shown.isEmpty()) return shown;
    }
    return f.caption();
}

QString windowCaption(const Field& f)
{
    // Unlike shownCaption, there is no fallback: the result is empty when no source is installed
    // or the source returns nothing.
    return shownCaptionSource() ? shownCaptionSource()(f) : QString();
}

void setShownCaptionSource(ShownCaptionSource source)
{
    shownCaptionSource() = std::move(source);
}

} // namespace fennaro::dataset
