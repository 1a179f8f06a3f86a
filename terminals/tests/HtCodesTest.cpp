/*
 * Pins down the codes the handheld terminal's files use by checking exact outputs of the HtCodes
 * functions. These cover a plan and serial number packed into a hex file name and read back, days
 * as 16-bit codes and as server day numbers, and the level, measurement-time, conversion,
 * plot-type, treatment-name, norm and value-text codes. Where a value cannot be coded, the tests
 * check either that an HtFileError is thrown or that the no-value marker comes back, with a log
 * line when a sink is given.
 */
#include "HtCodes.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace fennaro::terminals;

// The name is the plan as eight hex digits, a point, and the serial as at least three hex digits:
// 123456 is 0x1E240, giving 0001E240, and serial 10 gives 00A. Reading back trims " 42 " and pads
// the plan to nine decimal digits and the serial to three, so it returns as 000000042 and 010.
TEST(HtFileNames, PlanAndSerialToHexAndBack)
{
    struct Case {
        const char* plan;
        const char* lbnr;
        const char* name;
        const char* plan9;
        const char* lb3;
    };
    const Case cases[] = {
        {"123456", "1", "0001E240.001", "000123456", "001"},
        {"0", "0", "00000000.000", "000000000", "000"},
        {"999999999", "999", "3B9AC9FF.3E7", "999999999", "999"},
        {" 42 ", "10", "0000002A.00A", "000000042", "010"},
        // Serial numbers above 999 keep all their digits both ways.
        {"123456", "1000", "0001E240.3E8", "000123456", "1000"},
        {"123456", "4095", "0001E240.FFF", "000123456", "4095"},
        {"123456", "4096", "0001E240.1000", "000123456", "4096"},
        {"123456", "65535", "0001E240.FFFF", "000123456", "65535"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetHexFileName(QString::fromUtf8(c.plan), QString::fromUtf8(c.lbnr)), QString::fromUtf8(c.name))
            << c.plan;
        // Each hex part is turned back into decimal text, so the serial 1000 (hex) returns as
        // 4096, kept whole because it already has more than three digits.
        const PlanLbNr back = GetPlanLbNrFromHex(QString::fromUtf8(c.name));
        EXPECT_EQ(back.plannr, QString::fromUtf8(c.plan9));
        EXPECT_EQ(back.lbnr, QString::fromUtf8(c.lb3));
    }
    // Lower-case hex from the terminal reads the same.
    EXPECT_EQ(GetPlanLbNrFromHex(QStringLiteral("0001e240.00a")).lbnr, QStringLiteral("010"));
}

TEST(HtFileNames, NumbersThatCannotComeBackAreRefused)
{
    // Each pair is a plan and a serial that cannot be coded: not a number, an empty serial, a plan
    // of ten digits, or a negative part.
    const char* bad[][2] = {{"abc", "1"}, {"1", ""}, {"1000000000", "1"}, {"1", "-1"}, {"-1", "1"}};
    for (const auto& b : bad)
        EXPECT_THROW(GetHexFileName(QString::fromUtf8(b[0]), QString::fromUtf8(b[1])), HtFileError)
            << b[0] << " " << b[1];
}

TEST(HtFileNames, NamesThatAreNotHexOrTooLongAreRefused)
{
    const char* bad[] = {
        "0001E240",                  // no serial number
        "0001E240.",                 // empty serial number
        ".001",                      // empty plan number
        "0001G240.001",              // not hex
        "0001E240.001.bak",          // a second point
        "0001E240.8000000000000000", // serial beyond a 64-bit integer
        "3B9ACA00.001",              // plan 1 000 000 000 has ten digits
        "FFFFFFFFFFFFFFFFF.001",
        "\u0660\u0660\u0660\u0661E240.001", // Arabic-Indic digits are digits, but not hex digits
        "0001E240.\u0661\u0662",
        "\uff10\uff10\uff10\uff11E240.001", // full-width digits
        "",
    };
    for (const char* name : bad) {
        try {
            GetPlanLbNrFromHex(QString::fromUtf8(name));
            ADD_FAILURE() << "accepted " << name;
        } catch (const HtFileError& e) {
            // The refusal carries the rejected name unchanged as its first argument, so the text
            // shown can quote it as the terminal gave it.
            ASSERT_FALSE(e.text().args.isEmpty()) << e.what();
            EXPECT_EQ(e.text().args.first().literal, QString::fromUtf8(name)) << e.what();
        }
    }
}

// The codes give every month 31 days and every year 372, from 1 January 1900 as 0: 2018-05-17 is
// 118·372 + 4·31 + 16 = 44036, and 65535 lands on 2076-03-02.
TEST(HtDates, CodesBothWays)
{
    struct Case {
        QDate date;
        quint16 code;
    };
    const Case cases[] = {
        {QDate(2018, 5, 17), 44036}, {QDate(1900, 1, 2), 1},     {QDate(1900, 2, 1), 31},
        {QDate(1901, 1, 1), 372},    {QDate(2076, 3, 2), 65535}, {QDate(2000, 12, 31), 100 * 372 + 11 * 31 + 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtGetDate(c.date), c.code) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(htDateFromCode(c.code), c.date) << c.code;
    }
    EXPECT_EQ(htLastDate(), QDate(2076, 3, 2));
}

TEST(HtDates, NoDateAndDatesOutsideTheCodes)
{
    QStringList log;
    const HtLog sink = [&](const HtText& line) { log << line.debugText(); };
    // An invalid date and 1 January 1900 both give kHtNoDate without a log line; only days outside
    // the codes are logged.
    EXPECT_EQ(HtGetDate(QDate(), sink), kHtNoDate);
    EXPECT_EQ(HtGetDate(QDate(1900, 1, 1), sink), kHtNoDate); // its code is the marker
    EXPECT_TRUE(log.isEmpty());
    // Past the last code: no date (not the low 16 bits of a later day), and a log line.
    EXPECT_EQ(HtGetDate(QDate(2076, 3, 3), sink), kHtNoDate);
    EXPECT_EQ(HtGetDate(QDate(2100, 1, 1), sink), kHtNoDate);
    EXPECT_EQ(HtGetDate(QDate(1899, 12, 31), sink), kHtNoDate);
    // One log line for each of 2076-03-03, 2100-01-01 and 1899-12-31.
    EXPECT_EQ(log.size(), 3);
    // Reading: 0 and codes of days that do not exist are no date.
    EXPECT_FALSE(htDateFromCode(0).isValid());
    // Because every month has 31 code slots, 1 February 2018 plus 29 is a code for 30 February, a
    // day that exists only in the coding.
    EXPECT_FALSE(htDateFromCode(HtGetDate(QDate(2018, 2, 1)) + 29).isValid()); // 30 February
    // ... and such a day is kept as the terminal meant it, to be refused by name; a real day
    // and no date have no such text.
    EXPECT_EQ(htImpossibleDateText(HtGetDate(QDate(2018, 2, 1)) + 29), u"30.02.2018");
    EXPECT_EQ(htImpossibleDateText(HtGetDate(QDate(2026, 4, 1)) + 30), u"31.04.2026");
    EXPECT_TRUE(htImpossibleDateText(HtGetDate(QDate(2026, 2, 28))).isEmpty());
    EXPECT_TRUE(htImpossibleDateText(kHtNoDate).isEmpty());
    EXPECT_TRUE(GetDateFromHT(0).isEmpty());
    // A code shows in the locale's short date format, and 0 shows as empty text.
    EXPECT_EQ(GetDateFromHT(44036), QLocale().toString(QDate(2018, 5, 17), QLocale::ShortFormat));
}

// Server day numbers count from 1 January 1960 as 0, so 2018-05-17 is day 21321, which htValueOut
// turns into terminal code 44036 when the conversion is kKonvDate.
TEST(HtDates, ServerDayNumbersAndDateValues)
{
    EXPECT_EQ(dateFromServerDay(0), QDate(1960, 1, 1));
    EXPECT_EQ(dateFromServerDay(21321), QDate(2018, 5, 17));
    EXPECT_EQ(serverDayFromDate(QDate(2018, 5, 17)), 21321);
    // A date value goes out as its terminal code and reads back as the day number.
    EXPECT_EQ(htValueOut(21321.0, kKonvDate), 44036.0f);
    EXPECT_EQ(FormatDateHT(44036.0f), QStringLiteral("21321"));
    EXPECT_EQ(FormatDateHT(44035.6f), QStringLiteral("21321"));            // nearest whole code
    EXPECT_EQ(FormatDateHT(44036.0f + 65536.0f), QStringLiteral("21321")); // low 16 bits
    // -1, 0 and the code of a day that does not exist all show as empty text.
    EXPECT_TRUE(FormatDateHT(-1.0f).isEmpty());
    EXPECT_TRUE(FormatDateHT(0.0f).isEmpty());
    EXPECT_TRUE(FormatDateHT(float(HtGetDate(QDate(2018, 2, 1)) + 29)).isEmpty());
    // A missing value goes out as -1 whatever the conversion; a value with a non-date conversion
    // goes out unchanged.
    EXPECT_EQ(htValueOut(std::nullopt, kKonvDate), -1.0f);
    EXPECT_EQ(htValueOut(std::nullopt, 0), -1.0f);
    EXPECT_EQ(htValueOut(12.5, 1), 12.5f);
    QStringList log;
    EXPECT_EQ(htValueOut(50000.0, kKonvDate, [&](const HtText& l) { log << l.debugText(); }), -1.0f); // year 2096
    EXPECT_EQ(log.size(), 1);
}

TEST(HtCodes, LevelsTimesConversionAndPlotTypes)
{
    // Levels are Forsøg 0, Led 1, Parcel 2, and levelName undoes each of them; any other text,
    // empty included, gives -1.
    EXPECT_EQ(levelCode(QStringLiteral("Forsøg")), 0);
    EXPECT_EQ(levelCode(QStringLiteral("Led")), 1);
    EXPECT_EQ(levelCode(QStringLiteral("Parcel")), 2);
    EXPECT_EQ(levelCode(QStringLiteral("X")), -1);
    EXPECT_EQ(levelCode(QString()), -1);
    for (quint8 c = 0; c < 3; ++c)
        EXPECT_EQ(levelCode(levelName(c)), c);

    // A measurement time is a letter and a two-digit number; an unreadable number gives 0 when the
    // second argument is false and throws when it is true.
    EXPECT_EQ(splitMaaltid(QStringLiteral("A01"), true).tidStat, 'A');
    EXPECT_EQ(splitMaaltid(QStringLiteral("A01"), true).tid, 1);
    EXPECT_EQ(splitMaaltid(QStringLiteral("H12"), true).tid, 12);
    EXPECT_EQ(splitMaaltid(QStringLiteral("Hxx"), false).tid, 0);
    EXPECT_THROW(splitMaaltid(QStringLiteral("Hxx"), true), HtFileError);
    EXPECT_EQ(joinMaaltid('A', 1), QStringLiteral("A01"));
    EXPECT_EQ(joinMaaltid('B', 12), QStringLiteral("B12"));

    // Conversion kind is 2 for "dato", 1 for "5.2", and 0 for "5.1" and for no value.
    EXPECT_EQ(GetKonvType(QStringLiteral("dato")), 2);
    EXPECT_EQ(GetKonvType(QStringLiteral("5.2")), 1);
    EXPECT_EQ(GetKonvType(QStringLiteral("5.1")), 0);
    EXPECT_EQ(GetKonvType(std::nullopt), 0);

    struct PType {
        const char* type;
        quint8 code;
        bool guard;
    };
    // Only upper-case ALM and MÅLER get codes 1 and 2; VÆRN and VÆRNX are guard plots with code 3;
    // VÆR, empty text, ALMX and lower-case alm fall to 4.
    const PType types[] = {{"ALM", 1, false}, {"MÅLER", 2, false}, {"VÆRN", 3, true},  {"VÆRNX", 3, true},
                           {"VÆR", 4, false}, {"", 4, false},      {"ALMX", 4, false}, {"alm", 4, false}};
    for (const PType& t : types) {
        EXPECT_EQ(HtParcType(QString::fromUtf8(t.type)), t.code) << t.type;
        EXPECT_EQ(isGuardPlotType(QString::fromUtf8(t.type)), t.guard) << t.type;
    }
}

TEST(HtCodes, TreatmentNames)
{
    struct Case {
        int lf1, lf2, lf3, lf4;
        const char* name;
    };
    // The name runs LF4, LF3, LF2, LF1: LF4 as a lower-case letter (1 a, 26 z), LF3 as a Roman
    // numeral, LF2 as a capital letter, LF1 as a number, each left out when 0, so 3,2,2,1 gives
    // aIIB3. An LF3 of 7 empties the whole name.
    const Case cases[] = {
        {2, 1, 0, 0, "A2"}, {3, 2, 2, 1, "aIIB3"}, {0, 0, 0, 0, ""},      {12, 3, 3, 2, "bIIIC12"},
        {0, 0, 6, 0, "VI"}, {0, 0, 7, 0, ""},      {1, 0, 4, 26, "zIV1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeLedName(c.lf1, c.lf2, c.lf3, c.lf4), QString::fromUtf8(c.name)) << c.name;
}

TEST(HtCodes, NormGroupsAndScales)
{
    // Groups 0 and 10, outside 1 to 8, give 0.
    const int groups[][2] = {{1, 5}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 4}, {7, 4}, {8, 5}, {0, 0}, {10, 0}};
    for (const auto& g : groups)
        EXPECT_EQ(norm07GroupCode(g[0]), g[1]) << g[0];
    // The scale is read from the two digits after the leading 08: 080131 gives 1, 081231 gives 12,
    // and letters there throw.
    EXPECT_EQ(norm08Scale(QStringLiteral("080131")), 1);
    EXPECT_EQ(norm08Scale(QStringLiteral("081231")), 12);
    EXPECT_THROW(norm08Scale(QStringLiteral("08xx31")), HtFileError);
}

TEST(HtCodes, ValueTexts)
{
    // -1 is the no-value marker and shows as empty; other values show in the locale with up to
    // seven significant digits, so 1234567 keeps every digit.
    EXPECT_TRUE(FormatFloatHT(-1.0f).isEmpty());
    EXPECT_EQ(FormatFloatHT(12.5f), QLocale().toString(12.5, 'g', 7));
    EXPECT_EQ(FormatFloatHT(1234567.0f), QStringLiteral("1234567"));
    // A measuring area of 0 and a stage of 255 show as empty text.
    EXPECT_TRUE(FormatMaalfladHT(0.0f).isEmpty());
    EXPECT_FALSE(FormatMaalfladHT(2.0f).isEmpty());
    EXPECT_TRUE(FormatStadiumHT(255).isEmpty());
    EXPECT_EQ(FormatStadiumHT(31), QStringLiteral("31"));
    // Parameter numbers show as six digits with leading zeros.
    EXPECT_EQ(formatLsnnr(7), QStringLiteral("000007"));
    EXPECT_EQ(formatLsnnr(70123), QStringLiteral("070123"));
}
