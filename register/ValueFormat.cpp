/*
 * Turns stored measurement values into grid text and typed text back into stored values, refusing
 * bad input. Dates are stored as day numbers counted from 1960-01-01 and converted through QDate.
 * Numbers are shown through FormatVaerdi and localDecimals, so the locale's decimal point appears.
 * Refusals are thrown as EAbortWithUserMessage or EConvertError, with texts fetched through
 * dtmMainText, which falls back to the Danish defaults when no translation service is set. The
 * remaining functions check the measured area and terminal numbers and derive the ploughing year.
 */
#include "ValueFormat.h"
#include "TypedDate.h"

#include "ClientDataSet.h"
#include "DomainClasses.h"
#include "Exceptions.h"
#include "FoundationWiring.h"
#include "TdtmCommon.h"

#include <QLocale>
#include <cmath>

namespace fennaro {

namespace {
// Day 0 of stored date measurements and day 0 of date-time values; 1960-01-01 lies 21916 days
// after the second.
const QDate kDayZero(1960, 1, 1);
const QDate kOleZero(1899, 12, 30);

// Replaces the '.' that QString::number writes with the locale's decimal point, so 2.5 becomes
// "2,5" under a locale that uses a comma.
QString localDecimals(QString s)
{
    const QString point = QLocale().decimalPoint();
    if (point != u".") s.replace(u'.', point);
    return s;
}

// Fixed notation; a negative decimal count is treated as 0.
QString fixed(double v, int decimals)
{
    return QString::number(v, 'f', qMax(0, decimals));
}

// General notation: at most 15 significant digits without trailing zeros; fixed notation
// for sizes from 0.00001 up to 15 digits before the point, scientific otherwise.
QString general(double v)
{
    // Zero, infinities and NaN go straight to QString::number, so log10 never sees them.
    if (v == 0 || !std::isfinite(v)) return QString::number(v);
    const double a = std::fabs(v);
    if (a >= 0.00001 && a < 1e15) {
        // exponent is the position of the leading digit, so 14 − exponent decimals give 15
        // significant digits. For example, 123.456 gets 12 decimals, "123.456000000000", trimmed
        // to "123.456". From 1e14 up the count is 0 and no point is written.
        const int exponent = int(std::floor(std::log10(a)));
        QString s = fixed(v, 14 - exponent);
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.')) s.chop(1);
        }
        return s;
    }
    // Qt writes a form like "1.23400000000000E+15". The mantissa loses its trailing zeros and the
    // exponent is rewritten through toInt without plus sign or leading zeros, giving "1.234E15".
    QString s = QString::number(v, 'E', 14);
    const qsizetype e = s.indexOf(u'E');
    QString mantissa = s.left(e);
    const int exp = s.mid(e + 1).toInt();
    if (mantissa.contains(u'.')) {
        while (mantissa.endsWith(u'0'))
            mantissa.chop(1);
        if (mantissa.endsWith(u'.')) mantissa.chop(1);
    }
    return mantissa + QStringLiteral("E") + QString::number(exp);
}

// The first non-letter of the short date format, such as '-' for "dd-MM-yyyy"; also '-' when the
// format holds only letters.
QChar dateSeparator()
{
    for (const QChar c : QLocale().dateFormat(QLocale::ShortFormat))
        if (!c.isLetter()) return c;
    return u'-';
}
} // namespace

// Days from kDayZero: 1960-01-02 is 1, and dates before 1960 are negative.
int dayNumberFromDate(const QDate& date)
{
    return int(kDayZero.daysTo(date));
}
// Floors a fractional day number, so 1.7 is day 1 and −0.5 is 1959-12-31.
QDate dateFromDayNumber(double dayNumber)
{
    return kDayZero.addDays(qint64(std::floor(dayNumber)));
}
int oleDayFromDate(const QDate& date)
{
    return int(kOleZero.daysTo(date));
}
// Adding 0.5 before flooring rounds to the nearest day: 21916.5 gives 1960-01-02.
QDate dateFromOleDay(double day)
{
    return kOleZero.addDays(qint64(std::floor(day + 0.5)));
}

// ugeFlyt counts whole weeks, and a negative value moves earlier: −2 gives the date 14 days before
// the planned date.
QDate stadiumDato(const QDate& planDato, int ugeFlyt)
{
    if (!planDato.isValid() || oleDayFromDate(planDato) <= 1000) return QDate();
    return planDato.addDays(7 * qint64(ugeFlyt));
}

// Decimals by size: from 0.01 up to 0.095 keeps 2 (0.05 shows "0.05"), from 0.095 up to 0.95 keeps
// 1 (0.5 shows "0.5"), and any other size keeps 0, so 3.7 shows "4" and 0.004 shows "0".
QString FormatTirna(double vaerdi)
{
    const double a = std::fabs(vaerdi);
    int decimals = 0;
    if (a >= 0.01 && a < 0.095)
        decimals = 2;
    else if (a >= 0.095 && a < 0.95)
        decimals = 1;
    return localDecimals(fixed(vaerdi, decimals));
}

// The longer of the two texts wins. With 2.5 and dec 2, "2.50" beats "2.5"; with 2.1234 and dec 1,
// "2.1234" beats "2.1".
QString FormatVaerdi(double vaerdi, int dec, bool tirnaRegel)
{
    if (tirnaRegel) return FormatTirna(vaerdi);
    const QString f = fixed(vaerdi, dec);
    const QString g = general(vaerdi);
    return localDecimals(g.size() > f.size() ? g : f);
}

// Without a translation service, a default of "_" stands for the key itself.
QString dtmMainText(const QString& key, const QString& def)
{
    if (dtmCommon && dtmCommon->translate) return dtmCommon->translate(QStringLiteral("dtmMain"), key, def);
    return def == u"_" ? key : def;
}

QString measurementText(const TMp& mp, const QVariant& value)
{
    // A null value or a string of blanks has no text.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return QString();
    if (mp.DateField) return dataset::typedDateText(dateFromDayNumber(value.toDouble()));
    return FormatVaerdi(value.toDouble(), mp.Dec, mp.TirnaRegel);
}

QVariant measurementValueFromText(const TMp& mp, const QString& typed, const QString& fieldLabel)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) return QVariant();
    const QLocale locale;
    if (mp.DateField) {
        // As the date fields take it, else as the locale writes it.
        const dataset::TypedDate typedDate = dataset::parseTypedDate(text);
        QDate d = typedDate.ok ? typedDate.date : locale.toDate(text, QLocale::ShortFormat);
        // Fallback with day, month and four-digit year around the locale's separator, such as
        // "5-3-2024".
        if (!d.isValid()) d = locale.toDate(text, QStringLiteral("d%1M%1yyyy").arg(dateSeparator()));
        if (!d.isValid()) {
            // Shortened: day and month of this year.
            const QDate dm = QDate::fromString(text + dateSeparator() + QStringLiteral("2000"),
                                               QStringLiteral("d%1M%1yyyy").arg(dateSeparator()));
            // 2000 is a leap year, so a typed 29 February parses. Moved into a current year
            // without that day, the QDate is invalid and the text is refused below.
            if (dm.isValid()) d = QDate(QDate::currentDate().year(), dm.month(), dm.day());
        }
        if (!d.isValid()) {
            const QChar s = dateSeparator();
            const QString plain =
                dtmMainText(QStringLiteral("string.ugyldigMaaleDato"), QString::fromUtf8(kUgyldigMaaleDato)).arg(s);
            // Named and in the session's language as every refused date, where the column is known; the
            // shortened form this field also takes is the plain message's second line.
            if (!fieldLabel.trimmed().isEmpty()) {
                QString named = fieldValueMessage(fieldLabel.simplified(), text, dataset::FieldValueError::Kind::Date);
                const QString shortened = plain.section(u'\r', 1).trimmed();
                if (!shortened.isEmpty()) named += u'\r' + shortened;
                throw EAbortWithUserMessage(named);
            }
            throw EAbortWithUserMessage(plain);
        }
        // Stored as the text of the day number, not as a date.
        return QString::number(dayNumberFromDate(d));
    }
    bool ok = false;
    const double v = locale.toDouble(text, &ok);
    if (!ok) throw EConvertError(notANumberMessage(text, fieldLabel));
    // Both bounds are inclusive.
    if (v < mp.Min || v > mp.Max) {
        // Named by its column where it is known, as every other refused value is.
        const QString field = fieldLabel.simplified();
        throw EAbortWithUserMessage(
            (field.isEmpty() ? QString() : field + QStringLiteral(": ")) +
            dtmMainText(QStringLiteral("string.OutOfRangeExceptionMessageBegin"),
                        QStringLiteral("Indtastning skal være et gyldigt tal mellem")) +
            u' ' + QString::number(mp.Min) + u' ' +
            dtmMainText(QStringLiteral("string.OutOfRangeExceptionMessageMiddle"), QStringLiteral("og")) + u' ' +
            QString::number(mp.Max) + QStringLiteral("\r\r") +
            dtmMainText(QStringLiteral("string.OutOfRangeExceptionMessageEnd"),
                        QStringLiteral("Tryk evt. ESC, for at annullere indtasting.")));
    }
    // The trimmed text is returned, not the parsed number, so the stored value keeps what was
    // typed.
    return text;
}

QString notANumberMessage(const QString& text, const QString& fieldLabel)
{
    // Named as every other refused field value is.
    if (!fieldLabel.trimmed().isEmpty())
        return fieldValueMessage(fieldLabel.simplified(), text.trimmed(), dataset::FieldValueError::Kind::Number);
    // Without a label, the fallback message puts the trimmed text into %1.
    return dtmMainText(QStringLiteral("string.ikkeEtTal"), QStringLiteral("\"%1\" er ikke et gyldigt tal."))
        .arg(text.trimmed());
}

QVariant maalfladValue(const QString& typed, bool required)
{
    const QString text = typed.trimmed();
    // An empty text is null when the area is optional. The 0..1000 check (inclusive) applies only
    // when the area is required, so an optional area may be negative or above 1000.
    if (text.isEmpty()) {
        if (required)
            throw EAbortWithUserMessage(
                dtmMainText(QStringLiteral("string.fejlMaalefladeMangler"), QString::fromUtf8(kMaalfladMangler)));
        return QVariant();
    }
    bool ok = false;
    const double v = QLocale().toDouble(text, &ok);
    // A text that is no number is refused whether the area is required or not: the float
    // field would otherwise keep 0 for it.
    if (!ok || (required && (v < 0 || v > 1000)))
        throw EAbortWithUserMessage(
            dtmMainText(QStringLiteral("string.fejlMaalefladeUgyldig"), QString::fromUtf8(kMaalfladUgyldig)));
    return v;
}

void setMaalfladText(dataset::Field& f, const QString& text)
{
    // Because the field is cleared first, a required area typed empty leaves the field empty when
    // maalfladValue throws.
    if (f.required() && text.trimmed().isEmpty()) f.clear();
    f.setValue(maalfladValue(text, f.required()));
}

void checkTerminalNr(int nr)
{
    // Accepts 1..99; 0 and 100 are refused.
    if (nr <= 0 || nr >= 100)
        throw EAbortWithUserMessage(
            dtmMainText(QStringLiteral("string.terminalNrGraenser"), QString::fromUtf8(kTerminalNrGraenser)));
}

QString plovAar(const QString& aar, const QString& plovtid)
{
    // A blank ploughing time, or an aar that is no number, gives an empty text.
    if (plovtid.trimmed().isEmpty()) return QString();
    bool ok = false;
    const int year = aar.trimmed().toInt(&ok);
    if (!ok) return QString();
    // A ploughing time above 7 moves to the year before: aar "2024" with plovtid "9" gives "2023",
    // and with "3" gives "2024". A time that is no number counts as 0 and keeps the year.
    return QString::number(plovtid.trimmed().toInt() > 7 ? year - 1 : year);
}

} // namespace fennaro
