// The register's formatting and checking rules: measurement values, the Tirna
// rounding, the stored day numbers of date measurements, the measured area,
// terminal numbers and the ploughing year.

#include "ValueFormat.h"
#include "ClientDataSet.h"
#include "DomainClasses.h"
#include "ExceptProcessor.h"
#include "Exceptions.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"
#include "TypedDate.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace fennaro;

namespace {
// Holds the default locale for the length of one test. The member `saved` is built before the
// constructor body runs, so it copies the old default before the new one is set. The destructor
// puts the old default back, so a test's locale never leaks into the tests after it.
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
    // On failure, the value and its decimals are printed, so the failing row can be told apart.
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
        // With its third argument true, FormatVaerdi gives the same text as FormatTirna, whatever
        // decimals are passed.
        EXPECT_EQ(FormatVaerdi(k.v, 3, true).toStdString(), k.expected) << k.v;
    }
}

TEST(FormatVaerdi, UsesTheLocalDecimalSeparator)
{
    // Under a Danish locale the decimal separator is a comma, in the plain format and in the Tirna
    // format alike.
    LocaleScope da(QLocale(QLocale::Danish, QLocale::Denmark));
    EXPECT_EQ(FormatVaerdi(12.5, 2, false), QStringLiteral("12,50"));
    EXPECT_EQ(FormatVaerdi(-0.0004, 2, false), QStringLiteral("-0,0004"));
    EXPECT_EQ(FormatTirna(0.05), QStringLiteral("0,05"));
}

// Day numbers count from 1960-01-01 as 0, and earlier dates are negative. For 2000-01-01: 40 years
// × 365 days + 10 leap days = 14610.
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
        // The OLE day is the day number moved by a fixed offset, for every date in the table.
        EXPECT_EQ(oleDayFromDate(k.date), k.day + kDayNumberOffset);
    }
    // A fractional OLE day gives the date of its whole day; the 0.4 of a day is dropped.
    EXPECT_EQ(dateFromOleDay(44916.4), QDate(2022, 12, 21));
}

// A date measurement stores a day number but shows and reads a date text. An empty value shows as
// empty text, and blank text reads as null.
TEST(MeasurementText, DatesShowAndParseAsDayNumbers)
{
    LocaleScope da(QLocale(QLocale::Danish, QLocale::Denmark));
    TMp mp;
    mp.DateField = true;
    const QString shown = measurementText(mp, 23000.0);
    EXPECT_EQ(shown, dataset::typedDateText(QDate(2022, 12, 21))); // as every date field shows it
    EXPECT_EQ(measurementValueFromText(mp, shown).toString(), QStringLiteral("23000"));
    EXPECT_EQ(measurementValueFromText(mp, QStringLiteral("01.01.1960")).toString(), QStringLiteral("0"));
    EXPECT_TRUE(measurementText(mp, QVariant()).isEmpty());
    EXPECT_TRUE(measurementValueFromText(mp, QStringLiteral("  ")).isNull());
    // FAIL returns from the test, so a missing throw stops the check here.
    try {
        measurementValueFromText(mp, QStringLiteral("32.13.2022"));
        FAIL() << "no error for a date that is not one";
    } catch (const EAbortWithUserMessage& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Ikke en gyldig dato. Dato indtastes som dd.mm.åååå.")))
            << e.message().toStdString();
    }
}

// Min and Max are inclusive bounds: -40 and 50 pass, -40.5 and 50.01 are refused. Dec = 1 does not
// refuse -12.25, since decimals are only the fewest shown.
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
    // Text that is no number at all throws EConvertError rather than the range message.
    EXPECT_THROW(measurementValueFromText(mp, QStringLiteral("abc")), EConvertError);
    EXPECT_EQ(measurementText(mp, -12.25), QStringLiteral("-12.25"));
    // With TirnaRegel set, the text is Tirna-rounded; 0.05 stays 0.05.
    mp.TirnaRegel = true;
    EXPECT_EQ(measurementText(mp, 0.05), QStringLiteral("0.05"));
}

TEST(FieldChecks, MeasuredAreaTerminalNumberAndPloughingYear)
{
    LocaleScope c(QLocale::c());
    EXPECT_EQ(maalfladValue(QStringLiteral("1000"), true).toDouble(), 1000);
    EXPECT_EQ(maalfladValue(QStringLiteral("0"), true).toDouble(), 0);
    EXPECT_EQ(maalfladValue(QStringLiteral("1500.5"), false).toDouble(), 1500.5);
    EXPECT_TRUE(maalfladValue(QString(), false).isNull());

    // Terminal numbers 1 to 99 pass; 0, negatives and 100 throw a user message.
    for (int nr : {1, 50, 99})
        EXPECT_NO_THROW(checkTerminalNr(nr)) << nr;
    for (int nr : {-1, 0, 100})
        EXPECT_THROW(checkTerminalNr(nr), EAbortWithUserMessage) << nr;

    // Months 8 and 10 give the year before, month 7 gives the same year, and an empty month gives
    // an empty year.
    EXPECT_EQ(plovAar(QStringLiteral("2024"), QStringLiteral("10")), QStringLiteral("2023"));
    EXPECT_EQ(plovAar(QStringLiteral("2024"), QStringLiteral("8")), QStringLiteral("2023"));
    EXPECT_EQ(plovAar(QStringLiteral("2024"), QStringLiteral("7")), QStringLiteral("2024"));
    EXPECT_EQ(plovAar(QStringLiteral("2024"), QString()), QString());
}

// Every text a person types into the register's typed fields, and what the person reads: a
// refused text is a plain message, never the crash dialog, and the field keeps its value.
TEST(TypedInputs, EachRefusalIsAPlainMessageAndTheFieldKeepsItsValue)
{
    // Danish, so "1500,5" reads as 1500.5 and "12.5.1" is not a number.
    LocaleScope c(QLocale(QLocale::Danish, QLocale::Denmark)); // as a Danish user types
    // Cleared so that state left by earlier tests cannot change the action processCurrentException
    // chooses.
    ExceptHandling::reset();
    ScriptedPrompt prompt;
    // Every message shown goes to the scripted prompt and is recorded in prompt.asked.
    ScopedServices services(&prompt);

    ClientDataSet ds(QStringLiteral("cdTyped"));
    dataset::Field& area = ds.addField(QStringLiteral("MAALFLAD"), remote::FieldType::Float);
    dataset::Field& required = ds.addField(QStringLiteral("MAALFLAD_REQ"), remote::FieldType::Float);
    dataset::Field& value = ds.addField(QStringLiteral("VAERDI"), remote::FieldType::Float);
    dataset::Field& date = ds.addField(QStringLiteral("DATOVAERDI"), remote::FieldType::Float);
    dataset::Field& nr = ds.addField(QStringLiteral("nr"), remote::FieldType::Integer);
    dataset::Field& dato = ds.addField(QStringLiteral("DATO"), remote::FieldType::DateTime);
    ds.createDataSet();
    // The onSetText hooks make setText go through the register's own parsing instead of the
    // field's plain conversion.
    area.onSetText = setMaalfladText;
    required.setRequired(true);
    required.onSetText = setMaalfladText;
    TMp number;
    number.Min = 0;
    number.Max = 100;
    TMp dateMp;
    dateMp.DateField = true;
    value.setDisplayLabel(QStringLiteral("Parcel - Kerneudbytte, hkg/ha")); // the column's title
    // The field's display label is passed, so a refusal names the column it came from.
    value.onSetText = [&](dataset::Field& f, const QString& t) {
        f.setValue(measurementValueFromText(number, t, f.displayLabel()));
    };
    date.setDisplayLabel(QStringLiteral("Forsøg - Aksningsdato"));
    date.onSetText = [&](dataset::Field& f, const QString& t) {
        f.setValue(measurementValueFromText(dateMp, t, f.displayLabel()));
    };
    // onValidate runs only on a converted value, so "abc" is refused earlier, by the field's own
    // integer conversion with its English message.
    nr.onValidate = [](dataset::Field&, const QVariant& v) { checkTerminalNr(v.toInt()); };
    // Each field gets a valid value first, so every refusal can be checked against a known value
    // kept.
    ds.append();
    for (dataset::Field* f : {&area, &required, &value, &nr})
        f->setValue(5);
    dato.setValue(QDateTime(QDate(2025, 1, 2), QTime(0, 0)));

    // The required area refuses "1000,5" and "-1", which the area without the rule accepts or
    // never sees; an empty required area gets the separate missing-value message.
    const QString areaRefused = QString::fromUtf8(kMaalfladUgyldig);
    const QString dateRefused = QStringLiteral(
        "\"%1\" er ikke en gyldig dato i feltet \"Forsøg - Aksningsdato\". Dato indtastes som dd.mm.åååå.\r"
        "Evt. forkortet: dd.mm.");
    struct Case {
        dataset::Field* field;
        const char* typed;
        QString message;
    } cases[] = {
        {&area, "abc", areaRefused},
        {&area, "12,5x", areaRefused},
        {&required, "abc", areaRefused},
        {&required, "1000,5", areaRefused},
        {&required, "-1", areaRefused},
        {&required, "", QString::fromUtf8(kMaalfladMangler)},
        {&value, "abc", QStringLiteral("\"abc\" er ikke et gyldigt tal i feltet \"Parcel - Kerneudbytte, hkg/ha\".")},
        {&value, "1e", QStringLiteral("\"1e\" er ikke et gyldigt tal i feltet \"Parcel - Kerneudbytte, hkg/ha\".")},
        {&value, "12.5.1",
         QStringLiteral("\"12.5.1\" er ikke et gyldigt tal i feltet \"Parcel - Kerneudbytte, hkg/ha\".")},
        {&value, "101",
         QStringLiteral("Parcel - Kerneudbytte, hkg/ha: Indtastning skal være et gyldigt tal mellem 0 og 100\r\rTryk "
                        "evt. ESC, for at annullere indtasting.")},
        {&value, "99999999999999999999",
         QStringLiteral("Parcel - Kerneudbytte, hkg/ha: Indtastning skal være et gyldigt tal mellem 0 og 100\r\rTryk "
                        "evt. ESC, for at annullere indtasting.")},
        {&date, "31.02.2024", dateRefused.arg(QStringLiteral("31.02.2024"))},
        {&date, "i går", dateRefused.arg(QStringLiteral("i går"))},
        {&nr, "abc", QStringLiteral("'abc' is not a valid integer value for field 'nr'")},
        {&nr, "100", QStringLiteral("Terminalnummer skal ligge mellem 1 og 99")},
        {&dato, "2025-13-45", QStringLiteral("'2025-13-45' is not a valid date value for field 'DATO'")},
    };
    for (const Case& k : cases) {
        // Emptied per case, so the count of exactly one message belongs to this typed text alone.
        prompt.asked.clear();
        const QVariant before = k.field->value();
        ExceptAction action = ExceptAction::Nothing;
        try {
            // A throw is expected here; `continue` after ADD_FAILURE skips the checks that assume
            // one.
            k.field->setText(QString::fromUtf8(k.typed));
            ADD_FAILURE() << k.field->fieldName().toStdString() << " took " << k.typed;
            continue;
        } catch (...) {
            // Any exception goes to the program's one handler, which shows the message and returns
            // the action it chose.
            action = processCurrentException();
        }
        EXPECT_EQ(action, ExceptAction::Message) << k.typed;
        ASSERT_EQ(prompt.asked.size(), 1) << k.typed;
        EXPECT_EQ(prompt.asked[0].text, k.message) << k.typed;
        // The required area typed empty is the one case the rule clears.
        if (k.field == &required && QByteArray(k.typed).isEmpty())
            EXPECT_TRUE(k.field->isNull());
        else
            EXPECT_EQ(k.field->value(), before) << k.typed;
    }
    // What is good goes in.
    area.setText(QStringLiteral("1500,5"));
    // The comma form accepted, with no Required rule on this field.
    EXPECT_EQ(area.asFloat(), 1500.5);
    value.setText(QStringLiteral("100"));
    // 100 equals Max and is accepted, shown without decimals.
    EXPECT_EQ(value.asString(), QStringLiteral("100"));
}

TEST(StadiumDato, ThePlannedDateMovedByWholeWeeks)
{
    // A date moves by seven days per week: 2025-01-03 minus 14 days is 2024-12-20, and zero weeks
    // leaves it as is.
    EXPECT_EQ(stadiumDato(QDate(2025, 9, 20), 1), QDate(2025, 9, 27));
    EXPECT_EQ(stadiumDato(QDate(2025, 1, 3), -2), QDate(2024, 12, 20));
    EXPECT_EQ(stadiumDato(QDate(2025, 1, 3), 0), QDate(2025, 1, 3));
    // An invalid date, and 1900-01-01 as well, gives no date.
    EXPECT_FALSE(stadiumDato(QDate(), 3).isValid());
    EXPECT_FALSE(stadiumDato(QDate(1900, 1, 1), 3).isValid());
}
