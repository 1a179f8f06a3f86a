/*
 * Checks the where-clause strings built from a year, a norm code and a group, and the labels built
 * from numbered parts. The first test compares each builder's result with one exact string, then
 * checks where a blank code starts to count. The second checks getLednavn over four parts and
 * getLednavnFaktor over one part with its style.
 */
#include "NormFilters.h"

#include <gtest/gtest.h>

using namespace fennaro;

TEST(NormFilters, FilterTextsByYearNormAndGroup)
{
    // got is what a builder returned and expected is the whole text it must equal, so a stray
    // space or clause fails the row.
    struct Case {
        QString got;
        const char* expected;
    };
    const QString y = QStringLiteral("startaar<=2017 and slutaar>=2017");
    // Group -1 adds no grp clause but 0 adds one, so only a negative group means none; the norm
    // code is quoted, and afgrSort doubles a single quote, so K'X becomes K''X. A missing or
    // non-numeric year such as "20x7" empties the whole filter.
    const Case cases[] = {
        {normfilters::norm07(QStringLiteral("2017"), -1), "startaar<=2017 and slutaar>=2017"},
        {normfilters::norm07(QStringLiteral("2017"), 0), "startaar<=2017 and slutaar>=2017 and grp=0"},
        {normfilters::norm03_06(QStringLiteral("2017"), QStringLiteral("03"), -1),
         "startaar<=2017 and slutaar>=2017 and norm='03'"},
        {normfilters::norm03_06(QStringLiteral("2017"), QStringLiteral("05"), 12),
         "startaar<=2017 and slutaar>=2017 and norm='05' and grp=12"},
        // A code of at most two blanks is no code: only the year stays.
        {normfilters::norm03_06(QStringLiteral("2017"), QStringLiteral("  "), 3), "startaar<=2017 and slutaar>=2017"},
        {normfilters::norm03_06(QStringLiteral("2017"), QString(), 3), "startaar<=2017 and slutaar>=2017"},
        {normfilters::afgrSort(QStringLiteral("2020"), QStringLiteral("K'X")),
         "startaar<=2020 and slutaar>=2020 and progrbet='K''X'"},
        // No year: nothing to set.
        {normfilters::norm07(QString(), 1), ""},
        {normfilters::norm03_06(QString(), QStringLiteral("03"), 1), ""},
        {normfilters::afgrSort(QStringLiteral("20x7"), QStringLiteral("A")), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.expected));
    // Taken with the "  " row above: one or two blanks count as no code, but three blanks already
    // count as a given code.
    EXPECT_FALSE(normfilters::normCodeGiven(QStringLiteral(" ")));
    EXPECT_TRUE(normfilters::normCodeGiven(QStringLiteral("   ")));
}

TEST(NormFilters, TreatmentLabels)
{
    struct Case {
        int lf4, lf3, lf2, lf1;
        const char* expected;
    };
    // The parts read lf4, lf3, lf2, lf1 from left to right, so {1,2,3,4} gives a, II, C, 4. Zero
    // parts are dropped. A Roman value of 7 empties the whole label while 6 still gives VI, and
    // negative parts give nothing.
    const Case cases[] = {{0, 0, 0, 3, "3"}, {0, 0, 2, 3, "B3"}, {1, 2, 3, 4, "aIIC4"}, {0, 0, 0, 0, ""},
                          {0, 7, 0, 0, ""},  {0, 6, 0, 0, "VI"}, {-1, -1, -1, -1, ""},  {2, 4, 0, 10, "bIV10"}};
    for (const Case& c : cases)
        EXPECT_EQ(getLednavn(c.lf4, c.lf3, c.lf2, c.lf1), QString::fromLatin1(c.expected))
            << c.lf4 << c.lf3 << c.lf2 << c.lf1;

    struct Factor {
        int faknr, lednr;
        const char* expected;
    };
    // faknr picks the style: 1 is a plain number, 2 an upper letter, 3 a Roman numeral (7 again
    // gives nothing), 4 a lower letter. 5 and 0 give no label.
    const Factor factors[] = {{1, 12, "12"}, {2, 1, "A"}, {3, 3, "III"}, {3, 7, ""},
                              {4, 2, "b"},   {5, 1, ""},  {0, 1, ""}};
    for (const Factor& f : factors)
        EXPECT_EQ(getLednavnFaktor(f.faknr, f.lednr), QString::fromLatin1(f.expected)) << f.faknr << "/" << f.lednr;
}
