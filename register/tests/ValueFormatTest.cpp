// The register's formatting and checking rules: measurement values, the Tirna
// rounding, the stored day numbers of date measurements, the measured area,
// terminal numbers and the ploughing year.

#include "ValueFormat.h"
#include "DomainClasses.h"
#include "Exceptions.h"
#include "TdtmCommon.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace fennaro;

namespace {
struct LocaleScope {
    QLocale saved;
    explicit LocaleScope(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(saved); }
};
} // namespace

TEST(FormatVaerdi, DecimalsAreTheLeastShownAndNegativeValuesJudgedBySize)
{
    LocaleScope c(QLocale::c());
    struct Case {
        double v;
        int dec;
        const char* expected;
    } cases[] = {
        {0.0004, 2, "0.0004"}, {12.345, 1, "12.345"},   {12.5, 2, "12.50"},
        {0, 2, "0.00"},        {-0.0004, 2, "-0.0004"}, {-12.345, 1, "-12.345"},
        {-12.5, 2, "-12.50"},  {-3, 0, "-3"},           {1234567.5, 0, "1234567.5"},
        {0.000001, 0, "1E-6"}, {-0.000001, 0, "-1E-6"}, {0.0000015, 2, "1.5E-6"},
        {0.000001, 2, "0.00"}, {0.1 + 0.2, 1, "0.3"},   {1e16, 0, "10000000000000000"},
        {-7.25, 4, "-7.2500"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(FormatVaerdi(k.v, k.dec, false).toStdString(), k.expected) << k.v << " dec " << k.dec;
}

TEST(FormatVaerdi, TirnaRoundsBySize)
{
    LocaleScope c(QLocale::c());
    struct Case {
        double v;
        const char* expected;
    } cases[] = {{0.05, "0.05"}, {0.5, "0.5"}, {5.4, "5"},       {0.005, "0"},   {0.094, "0.09"}, {0.095, "0.1"},
                 {0.94, "0.9"},  {0.95, "1"},  {-0.05, "-0.05"}, {-0.5, "-0.5"}, {-5.4, "-5"},    {-0.005, "-0"}};
    for (const Case& k : cases) {
        EXPECT_EQ(FormatTirna(k.v).toStdString(), k.expected) << k.v;
        EXPECT_EQ(FormatVaerdi(k.v, 3, true).toStdString(), k.expected) << k.v;
    }
}

TEST(FormatVaerdi, UsesTheLocalDecimalSeparator)
{
    LocaleScope da(QLocale(QLocale::Danish, QLocale::Denmark));
    EXPECT_EQ(FormatVaerdi(12.5, 2, false), QStringLiteral("12,50"));
    EXPECT_EQ(FormatVaerdi(-0.0004, 2, false), QStringLiteral("-0,0004"));
    EXPECT_EQ(FormatTirna(0.05), QStringLiteral("0,05"));
}

TEST(DayNumbers, CountFromNineteenSixty)
{
    struct Case {
        QDate date;
        int day;
    } cases[] = {{QDate(2022, 12, 21), 23000},
                 {QDate(1960, 1, 1), 0},
                 {QDate(1959, 12, 31), -1},
                 {QDate(2000, 1, 1), 14610},
                 {QDate(2024, 2, 29), 23435}};
    for (const Case& k : cases) {
        EXPECT_EQ(dayNumberFromDate(k.date), k.day) << k.date.toString().toStdString();
        EXPECT_EQ(dateFromDayNumber(k.day), k.date);
        EXPECT_EQ(oleDayFromDate(k.date), k.day + kDayNumberOffset);
    }
    EXPECT_EQ(dateFromOleDay(44916.4), QDate(2022, 12, 21));
}

TEST(MeasurementText, DatesShowAndParseAsDayNumbers)
{
    LocaleScope da(QLocale(QLocale::Danish, QLocale::Denmark));
    TMp mp;
    mp.DateField = true;
    const QString shown = measurementText(mp, 23000.0);
    EXPECT_EQ(shown, QLocale().toString(QDate(2022, 12, 21), QLocale::ShortFormat));
    EXPECT_EQ(measurementValueFromText(mp, shown).toString(), QStringLiteral("23000"));
    EXPECT_EQ(measurementValueFromText(mp, QStringLiteral("01.01.1960")).toString(), QStringLiteral("0"));
    EXPECT_TRUE(measurementText(mp, QVariant()).isEmpty());
    EXPECT_TRUE(measurementValueFromText(mp, QStringLiteral("  ")).isNull());
    try {
        measurementValueFromText(mp, QStringLiteral("32.13.2022"));
        FAIL() << "no error for a date that is not one";
    } catch (const EAbortWithUserMessage& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Ikke en gyldig dato. Dato indtastes som dd.mm.åååå.")))
            << e.message().toStdString();
    }
}

TEST(MeasurementText, NumbersWithinMinAndMax)
{
    LocaleScope c(QLocale::c());
    TMp mp;
    mp.Min = -40;
    mp.Max = 50;
    mp.Dec = 1;
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"-40", true}, {"50", true}, {"-40.5", false}, {"50.01", false}, {"0", true}, {"-12.25", true}};
    for (const Case& k : cases) {
        if (k.ok) {
            EXPECT_EQ(measurementValueFromText(mp, QLatin1String(k.text)).toString(), QLatin1String(k.text));
        } else {
            try {
                measurementValueFromText(mp, QLatin1String(k.text));
                ADD_FAILURE() << k.text << " accepted";
            } catch (const EAbortWithUserMessage& e) {
                EXPECT_EQ(e.message(),
                          QStringLiteral("Indtastning skal være et gyldigt tal mellem -40 og 50\r\rTryk evt. "
                                         "ESC, for at annullere indtasting."));
            }
        }
    }
    EXPECT_THROW(measurementValueFromText(mp, QStringLiteral("abc")), EConvertError);
    EXPECT_EQ(measurementText(mp, -12.25), QStringLiteral("-12.25"));
    mp.TirnaRegel = true;
    EXPECT_EQ(measurementText(mp, 0.05), QStringLiteral("0.05"));
}

TEST(FieldChecks, MeasuredAreaTerminalNumberAndPloughingYear)
{
    LocaleScope c(QLocale::c());
    EXPECT_NO_THROW(checkMaalflad(QStringLiteral("1000"), true));
    EXPECT_NO_THROW(checkMaalflad(QStringLiteral("0"), true));
    EXPECT_THROW(checkMaalflad(QStringLiteral("1000.5"), true), EAbortWithUserMessage);
    EXPECT_THROW(checkMaalflad(QStringLiteral("-1"), true), EAbortWithUserMessage);
    EXPECT_THROW(checkMaalflad(QStringLiteral("x"), true), EAbortWithUserMessage);
    EXPECT_THROW(checkMaalflad(QString(), true), EAbortWithUserMessage);
    EXPECT_NO_THROW(checkMaalflad(QStringLiteral("anything"), false));

    for (int nr : {1, 50, 99})
        EXPECT_NO_THROW(checkTerminalNr(nr)) << nr;
    for (int nr : {-1, 0, 100})
        EXPECT_THROW(checkTerminalNr(nr), EAbortWithUserMessage) << nr;

    EXPECT_EQ(plovAar(QStringLiteral("2024"), QStringLiteral("10")), QStringLiteral("2023"));
    EXPECT_EQ(plovAar(QStringLiteral("2024"), QStringLiteral("8")), QStringLiteral("2023"));
    EXPECT_EQ(plovAar(QStringLiteral("2024"), QStringLiteral("7")), QStringLiteral("2024"));
    EXPECT_EQ(plovAar(QStringLiteral("2024"), QString()), QString());
}
