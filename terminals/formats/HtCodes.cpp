/*
 * Converts between database values and the codes inside the terminal files. These are per-trial
 * file names in hex and back, a 16-bit date code built from 372-code years of 31-code months,
 * level, measurement-time, plot-type and group codes, treatment names, and the texts made from the
 * floats a terminal returns. Bad input throws HtFileError with a key and its values. A date the
 * code cannot carry becomes the no-date code and is reported through htLog instead. The float -1.0
 * is the no-value marker that htValueOut writes and that FormatFloatHT and FormatDateHT turn into
 * an empty text.
 */
#include "HtCodes.h"

#include "HtCodePage.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace fennaro::terminals {

namespace {

constexpr qint64 kMaxPlannr = 999'999'999; // nine digits in the temporary data
// Serial numbers take as many hex digits as they need (three at least); the
// reader takes them all back, up to what a 64-bit integer holds.
constexpr qint64 kMaxLbnr = std::numeric_limits<qint64>::max();

qint64 decimalOrThrow(const QString& text)
{
    // Surrounding spaces are allowed; anything else that is not a whole decimal number, an empty
    // text included, throws IkkeHeltal.
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok) throw HtFileError(HtKey::IkkeHeltal, {text});
    return v;
}

} // namespace

QString GetHexFileName(const QString& plannr, const QString& lbnr)
{
    const qint64 plan = decimalOrThrow(plannr);
    const qint64 serial = decimalOrThrow(lbnr);
    if (plan < 0 || plan > kMaxPlannr) throw HtFileError(HtKey::PlannrForLangt, {QString::number(plan)});
    if (serial < 0) throw HtFileError(HtKey::LbnrNegativt, {QString::number(serial)});
    // Plan 123 and serial 5 give "0000007B.005"; serial 4096 gives "0000007B.1000", since
    // rightJustified pads but never cuts.
    return QStringLiteral("%1.%2").arg(QString::number(plan, 16).toUpper().rightJustified(8, QLatin1Char('0')),
                                       QString::number(serial, 16).toUpper().rightJustified(3, QLatin1Char('0')));
}

PlanLbNr GetPlanLbNrFromHex(const QString& fName)
{
    const qsizetype dot = fName.indexOf(QLatin1Char('.'));
    const QString planHex = dot < 0 ? fName : fName.left(dot);
    const QString lbHex = dot < 0 ? QString() : fName.mid(dot + 1);
    const auto isHex = [](const QString& s) {
        // More than 16 hex digits cannot fit in 64 bits, so such a name is refused as not a file
        // name.
        if (s.isEmpty() || s.size() > 16) return false;
        for (QChar c : s)
            if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) &&
                !(c >= QLatin1Char('A') && c <= QLatin1Char('F')) && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')))
                return false;
        return true;
    };
    if (!isHex(planHex) || !isHex(lbHex)) throw HtFileError(HtKey::IkkeFilnavn, {fName});
    bool planOk = false, serialOk = false;
    const quint64 plan = planHex.toULongLong(&planOk, 16);
    const quint64 serial = lbHex.toULongLong(&serialOk, 16);
    // The plan must fit nine decimal digits and the serial a signed 64-bit integer; "0000007B.005"
    // comes back as "000000123" and "005".
    if (!planOk || !serialOk || plan > quint64(kMaxPlannr) || serial > quint64(kMaxLbnr))
        throw HtFileError(HtKey::FilnavnIntetForsoeg, {fName, QString::number(plan), QString::number(serial)});
    return {QString::number(plan).rightJustified(9, QLatin1Char('0')),
            QString::number(serial).rightJustified(3, QLatin1Char('0'))};
}

QDate htFirstDate()
{
    return QDate(1900, 1, 2);
}
QDate htLastDate()
{
    return QDate(2076, 3, 2);
}

quint16 HtGetDate(const QDate& date, const HtLog& log)
{
    if (!date.isValid()) return kHtNoDate;
    // No log entry is written here, unlike for the out-of-range dates below.
    if (date == QDate(1900, 1, 1)) return kHtNoDate; // its code is the "no date" marker
    if (date < htFirstDate() || date > htLastDate()) {
        const QLocale l;
        htLog(log, {HtKey::DatoUdenfor,
                    {l.toString(date, QLocale::ShortFormat), l.toString(htFirstDate(), QLocale::ShortFormat),
                     l.toString(htLastDate(), QLocale::ShortFormat)}});
        return kHtNoDate;
    }
    // Each year takes 372 codes and each month 31, whatever its true length: 15 March 2024 is
    // 124*372 + 2*31 + 14 = 46204, and 2 March 2076 reaches 65535, the largest quint16.
    return quint16((date.year() - 1900) * 372 + (date.month() - 1) * 31 + (date.day() - 1));
}

QDate htDateFromCode(quint16 code)
{
    if (code == kHtNoDate) return {};
    // This reverses HtGetDate. The month always comes out as 1 to 12 and the day as 1 to 31, so a
    // day the month lacks fails isValid and gives a null date.
    const int year = code / 372 + 1900;
    const int month = (code % 372) / 31 + 1;
    const int day = code % 372 % 31 + 1;
    const QDate d(year, month, day);
    return d.isValid() ? d : QDate();
}

QString htImpossibleDateText(quint16 code)
{
    if (code == kHtNoDate || htDateFromCode(code).isValid()) return {};
    // The same split as in htDateFromCode, printed as dd.mm.yyyy without any check.
    const int year = code / 372 + 1900;
    const int month = (code % 372) / 31 + 1;
    const int day = code % 372 % 31 + 1;
    return QStringLiteral("%1.%2.%3").arg(day, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(year);
}

QString GetDateFromHT(quint16 code)
{
    const QDate d = htDateFromCode(code);
    return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString();
}

QDate dateFromServerDay(qint64 dayNumber)
{
    return QDate(1960, 1, 1).addDays(dayNumber);
}
qint64 serverDayFromDate(const QDate& date)
{
    return QDate(1960, 1, 1).daysTo(date);
}

int levelCode(const QString& niveau)
{
    if (niveau.isEmpty()) return -1;
    // Only the first character counts, and case matters: F gives 0, L 1, P 2, so "Parcel" gives 2
    // and "parcel" gives -1.
    const qsizetype pos = QStringLiteral("FLP").indexOf(niveau.at(0));
    return pos < 0 ? -1 : int(pos);
}

QString levelName(quint8 code)
{
    switch (code) {
    case LevelForsoeg:
        return QStringLiteral("Forsøg");
    case LevelLed:
        return QStringLiteral("Led");
    case LevelParcel:
        return QStringLiteral("Parcel");
    default:
        return {};
    }
}

MaaltidCode splitMaaltid(const QString& maaltid, bool strict)
{
    MaaltidCode code;
    if (maaltid.isEmpty()) {
        if (strict) throw HtFileError(HtKey::MaaltidUdenKode);
        return code;
    }
    // The first character is stored as one OEM byte, the form the terminal files hold.
    code.tidStat = toOem(maaltid.left(1)).at(0);
    bool ok = false;
    // Characters two and three are the number: "A05" gives 5. When not strict, "A" with no number,
    // or a number outside 0 to 255, leaves tid at 0.
    const int n = maaltid.mid(1, 2).toInt(&ok);
    if (ok && n >= 0 && n <= 255)
        code.tid = quint8(n);
    else if (strict)
        throw HtFileError(HtKey::FeltIkkeHeltal, {HtKey::FeltMaaltid, maaltid, maaltid.mid(1, 2)});
    return code;
}

QString joinMaaltid(char tidStat, quint8 tid)
{
    // Padding to two digits never cuts, so 5 gives "A05" and 123 gives "A123".
    return fromOem(QByteArray(1, tidStat)) + QString::number(tid).rightJustified(2, QLatin1Char('0'));
}

quint8 GetKonvType(const std::optional<QString>& formater)
{
    if (!formater) return 0;
    const QString f = formater->trimmed();
    if (f == QLatin1String("dato")) return 2;
    if (f == QLatin1String("5.2")) return 1;
    return 0;
}

namespace {
QString firstFour(const QString& s)
{
    // Only the first four characters count, with trailing spaces dropped: "MÅLER" is compared as
    // "MÅLE" and "ALM " as "ALM".
    QString t = s.left(4);
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}
} // namespace

quint8 HtParcType(const QString& pType)
{
    const QString t = firstFour(pType);
    if (t.isEmpty()) return 4;
    if (t == QLatin1String("ALM")) return 1;
    if (t == QStringLiteral("MÅLE")) return 2;
    if (t == QStringLiteral("VÆRN")) return 3;
    return 4;
}

bool isGuardPlotType(const QString& pType)
{
    return firstFour(pType) == QStringLiteral("VÆRN");
}

QString MakeLedName(int lf1, int lf2, int lf3, int lf4)
{
    static const char* const roman[] = {"I", "II", "III", "IV", "V", "VI"};
    QString name;
    // The name runs from LF4 down to LF1, and a factor of 0 or below is left out (LF3 also when
    // above 6): LF1 3, LF2 2, LF3 4 and LF4 1 give "aIVB3".
    if (lf4 > 0) name += QChar(char16_t(96 + lf4));
    if (lf3 >= 1 && lf3 <= 6) name += QLatin1String(roman[lf3 - 1]);
    if (lf2 > 0) name += QChar(char16_t(64 + lf2));
    if (lf1 > 0) name += QString::number(lf1);
    return name;
}

quint8 norm07GroupCode(int grp)
{
    switch (grp) {
    case 2:
        return 1;
    case 3:
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
    case 7:
        return 4;
    case 1:
    case 8:
        return 5;
    default:
        return 0;
    }
}

quint8 norm08Scale(const QString& lsnnr)
{
    bool ok = false;
    // The third and fourth characters are read as a number, so "0312" gives 12; anything that is
    // not a number from 0 to 255 throws.
    const int n = lsnnr.mid(2, 2).toInt(&ok);
    if (!ok || n < 0 || n > 255)
        throw HtFileError(HtKey::FeltIkkeHeltal, {HtKey::FeltStadiekode, lsnnr, lsnnr.mid(2, 2)});
    return quint8(n);
}

namespace {
QLocale userLocale()
{
    QLocale l;
    // Without group separators, 1234.5 prints as one unbroken number in any locale; only the
    // decimal sign follows the user.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}
} // namespace

QString FormatFloatHT(float value)
{
    // Not a finite number is no measurement either.
    if (value == -1.0f || !std::isfinite(value)) return {};
    return userLocale().toString(double(value), 'g', 7);
}

QString FormatDateHT(float value)
{
    // Values beyond 1e15 are refused before llround, so the rounding stays within a 64-bit
    // integer; the low 16 bits are then read as a date code.
    if (value == -1.0f || !std::isfinite(value) || std::fabs(value) > 1e15f) return {};
    const auto code = quint16(qint64(std::llround(double(value))) & 0xFFFF);
    const QDate d = htDateFromCode(code);
    // The text is a server day number, not a formatted date: the code for 1 January 1960 gives
    // "0".
    return d.isValid() ? QString::number(serverDayFromDate(d)) : QString();
}

QString FormatMaalfladHT(float value)
{
    if (value == 0.0f || !std::isfinite(value)) return {};
    return userLocale().toString(double(value), 'g', 7);
}

QString FormatStadiumHT(quint8 stadium)
{
    return stadium == 255 ? QString() : QString::number(stadium);
}

QString formatLsnnr(qint32 lsnnr)
{
    return QString::number(lsnnr).rightJustified(6, QLatin1Char('0'));
}

float htValueOut(const std::optional<double>& vaerdi, quint8 konvType, const HtLog& log)
{
    if (!vaerdi) return -1.0f;
    if (konvType == kKonvDate) {
        // A day number outside ±1e7, or one that is not finite, is logged as not a date and goes
        // out as no value.
        if (!std::isfinite(*vaerdi) || std::fabs(*vaerdi) > 1e7) {
            htLog(log, {HtKey::DagIkkeDato, {QLocale().toString(*vaerdi, 'g', 15)}});
            return -1.0f;
        }
        const quint16 code = HtGetDate(dateFromServerDay(std::llround(*vaerdi)), log);
        // HtGetDate has already logged an out-of-range date, and every code up to 65535 is exact
        // in a float.
        return code == kHtNoDate ? -1.0f : float(code);
    }
    return float(*vaerdi);
}

} // namespace fennaro::terminals
