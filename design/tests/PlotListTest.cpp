// The plot record and the plot list: guard plots and guard rows, removals and
// renumbering, route numbers, numbers without guards, the rules of each design
// method, and storing a list in the trial's plot dataset.

#include "DesignErrors.h"
#include "DesignTestUtil.h"
#include "FsDesign.h"

#include <gtest/gtest.h>

using namespace fennaro;
using fennaro::test::layoutText;
using fennaro::test::MemoryPlotDataSet;

namespace {

// Sets the six common parameters; levels of factors 3 and 4, seed and mini-block size are left to
// the caller.
void setParams(TParcList& l, TParcford method, int fak, int gent, int f1, int f2, int raek)
{
    l.setParcford(method);
    l.setAntFak(fak);
    l.setAntGent(gent);
    l.setAntLedF1(f1);
    l.setAntLedF2(f2);
    l.setAntRaek(raek);
}

// "G" for a guard plot, else the level of factor 1; with plot and internal
// numbers: "G:1:1 1:2:2 ...".
QString plotsText(const TParcList& l)
{
    QStringList parts;
    for (int i = 0; i < l.Count(); ++i) {
        const TParcObj& p = l.ParcObj(i);
        // Only type VÆRN shows as "G"; a VÆRN_A plot shows its level of factor 1, which is 0 in
        // these tests.
        const QString what = p.ParcTypeString() == ParcType::Vaern ? QStringLiteral("G") : QString::number(p.LF1());
        parts << QStringLiteral("%1:%2:%3").arg(what).arg(p.ParcNr()).arg(p.IntNr());
    }
    return parts.join(QLatin1Char(' '));
}

// "G" or the level of factor 1, row by row.
QString rowsText(const TParcList& l)
{
    // Rows are found the same way as in layoutText: a new row wherever RkNr changes.
    QStringList rows, row;
    int current = -1;
    for (int i = 0; i < l.Count(); ++i) {
        const TParcObj& p = l.ParcObj(i);
        if (current != -1 && p.RkNr() != current) {
            rows << row.join(QLatin1Char(' '));
            row.clear();
        }
        current = p.RkNr();
        row << (p.ParcTypeString() == ParcType::Vaern ? QStringLiteral("G") : QString::number(p.LF1()));
    }
    rows << row.join(QLatin1Char(' '));
    return rows.join(QStringLiteral(" / "));
}

// Every row numbers its plots 1.. and the list numbers them 1.. internally.
void expectConsecutive(const TParcList& l)
{
    // row starts at -1 so the first plot opens a row; parc restarts at every row change.
    int row = -1, parc = 0;
    for (int i = 0; i < l.Count(); ++i) {
        const TParcObj& p = l.ParcObj(i);
        EXPECT_EQ(p.IntNr(), i + 1);
        if (p.RkNr() != row) {
            row = p.RkNr();
            parc = 0;
        }
        EXPECT_EQ(p.ParcNr(), ++parc) << "plot " << i;
    }
    EXPECT_EQ(l.antParc(), l.Count());
}

// Builds an unnumbered plot: IntNr, mini-block and the other levels keep their defaults, and the
// type is ordinary unless given.
std::unique_ptr<TParcObj> plot(int rk, int parc, int gent, int lf1, const QString& type = ParcType::Alm)
{
    auto p = std::make_unique<TParcObj>();
    p->setRkNr(rk);
    p->setParcNr(parc);
    p->setGentNr(gent);
    p->setLF1(lf1);
    p->setParcTypeString(type);
    return p;
}

} // namespace

TEST(ParcObj, PlotNumberAndNumberWithoutGuardsRefuseBadValues)
{
    // A fresh plot has no type and no number without guards.
    TParcObj p;
    EXPECT_EQ(p.ParcTypeString(), QString());
    EXPECT_FALSE(p.UdenVaernNrDefined());
    EXPECT_EQ(p.UdenVaernNrString(), QString());
    // 9999 is the highest plot number accepted; 10000 and -1 are refused below and the number
    // stays 9999.
    p.setParcNr(9999);
    EXPECT_EQ(p.ParcNr(), 9999);
    struct Case {
        int value;
        const char* message;
    } cases[] = {{10000, "SetParcNr, value > 10000"}, {-1, "SetParcNr, value < 0"}};
    for (const Case& c : cases) {
        try {
            p.setParcNr(c.value);
            ADD_FAILURE() << c.value;
        } catch (const EFsDesignAssertion& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
        EXPECT_EQ(p.ParcNr(), 9999);
    }
    // Reading the number without guards before it is set throws, rather than giving a value.
    EXPECT_THROW(p.UdenVaernNr(), EFsDesignAssertion);
    try {
        // 0 is refused with an assertion and the number stays unset; 7 is then accepted.
        p.setUdenVaernNr(0);
        ADD_FAILURE();
    } catch (const EFsDesignAssertion& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Forsøger at sætte \"uden værn nummer\" til 0 hvilket ikke er en "
                                              "gyldig værdi. Skal være mindst 1 eller blank."));
    }
    EXPECT_FALSE(p.UdenVaernNrDefined());
    p.setUdenVaernNr(7);
    EXPECT_EQ(p.UdenVaernNrString(), QStringLiteral("7"));
    // Clearing the defined flag makes the text blank again.
    p.setUdenVaernNrDefined(false);
    EXPECT_EQ(p.UdenVaernNrString(), QString());
}

// The design code picks the method and the split-plot flag matters only for code 2: "Nej" gives
// randomfak1, "Ja" gives fuldRandom; code 0 gives the third argument.
TEST(PlotList, DesignTypeCodesSelectTheMethod)
{
    struct Case {
        int kode;
        const char* split;
        TParcford expected;
    } cases[] = {{4, "Nej", TParcford::systema},    {3, "Nej", TParcford::springer}, {2, "Nej", TParcford::randomfak1},
                 {2, "Ja", TParcford::fuldRandom},  {1, "Ja", TParcford::alphafak1}, {6, "Nej", TParcford::StripPlot},
                 {5, "Nej", TParcford::rowcolfak1}, {0, "Ja", TParcford::rowcolfak1}};
    for (const Case& c : cases)
        EXPECT_EQ(parcfordFromKode(c.kode, QString::fromLatin1(c.split), TParcford::rowcolfak1), c.expected) << c.kode;
}

// Each case is run through checkLegal for its message, then, unless accepted or an alpha or
// strip-plot case, through makeDesign.
TEST(PlotList, RulesOfEachDesignMethod)
{
    struct Case {
        TParcford method;
        int fak, gent, f1, f2, f3, f4, raek;
        const char* message; // empty: accepted
    };
    // Rows must divide the replicates: 4 replicates in 3 rows and 2 replicates in 4 rows are
    // refused; a square design needs equal levels, replicates and rows, as 4, 4, 4 passes and 4,
    // 4, 2 does not; an alpha design passes with all zeros.
    const Case cases[] = {
        {TParcford::systema, 1, 4, 6, 0, 0, 0, 4, ""},
        {TParcford::systema, 1, 4, 6, 2, 0, 0, 4, "For mange led i faktor 2, 3 eller 4"},
        {TParcford::randomfak1, 2, 4, 6, 2, 0, 3, 4, "For mange led i faktor 3 eller 4"},
        {TParcford::fuldRandom, 3, 4, 6, 2, 2, 2, 4, "For mange led i faktor 4"},
        {TParcford::systema, 1, 4, 1, 0, 0, 0, 4, "Mindst 2 led i faktor 1 krævet"},
        {TParcford::systema, 2, 4, 3, 1, 0, 0, 4, "Mindst 2 led i faktor 1 og 2 krævet"},
        {TParcford::randomfak1, 3, 4, 3, 2, 0, 0, 4, "Mindst 2 led i faktor 1, 2 og 3 krævet"},
        {TParcford::fuldRandom, 4, 4, 3, 2, 2, 1, 4, "Mindst 2 led i faktor 1, 2, 3 og 4 krævet"},
        {TParcford::systema, 1, 4, 6, 0, 0, 0, 3, "Antal rækker skal \"gå op i\" antal gentagelser"},
        {TParcford::randomfak1, 1, 2, 6, 0, 0, 0, 4, "Antal rækker skal \"gå op i\" antal gentagelser"},
        {TParcford::systema, 1, 4, 6, 0, 0, 0, 0, "Antal rækker skal være mindst 1"},
        {TParcford::fuldRandom, 1, 0, 6, 0, 0, 0, 2, "Antal gentagelser skal være mindst 1"},
        {TParcford::randomfak1, 0, 4, 6, 0, 0, 0, 4, "Antal faktorer skal være fra 1 til 4"},
        {TParcford::systema, 5, 4, 6, 2, 2, 2, 4, "Antal faktorer skal være fra 1 til 4"},
        {TParcford::springer, 1, 4, 4, 0, 0, 0, 4, ""},
        {TParcford::springer, 2, 4, 4, 2, 0, 0, 4, "Kun en faktor er tilladt i kvadratforsøg"},
        {TParcford::springer, 1, 4, 4, 0, 2, 0, 4, "Kun en faktor er tilladt i kvadratforsøg"},
        {TParcford::springer, 1, 4, 4, 0, 0, 0, 2, "Antal led, antal gentagelser og antal rækker skal være det samme"},
        {TParcford::springer, 1, 0, 0, 0, 0, 0, 0, "Antal rækker skal være mindst 1"},
        {TParcford::alphafak1, 1, 0, 0, 0, 0, 0, 0, ""},
        {TParcford::StripPlot, 2, 2, 3, 4, 0, 0, 3, ""},
    };
    for (const Case& c : cases) {
        TParcList l;
        setParams(l, c.method, c.fak, c.gent, c.f1, c.f2, c.raek);
        l.setAntLedF3(c.f3);
        l.setAntLedF4(c.f4);
        const QString expected = QString::fromUtf8(c.message);
        try {
            l.checkLegal();
            EXPECT_TRUE(expected.isEmpty()) << c.message;
        } catch (const EFsDesignError& e) {
            EXPECT_EQ(e.message(), expected);
        }
        // The producers do not run the rule check: they refuse only the shapes that
        // would divide by zero (no rows, no replicates); the rest are produced.
        if (expected.isEmpty() || c.method == TParcford::alphafak1 || c.method == TParcford::StripPlot) continue;
        // A fixed seed, so each produced case is the same on every run.
        l.setRandomStart(17);
        // Only a row or replicate count below 1 is expected to stop the producer.
        const bool crashes = c.raek < 1 || c.gent < 1;
        try {
            // A refused design leaves the list empty with antParc 0, so no half-made list remains.
            l.makeDesign();
            EXPECT_FALSE(crashes) << "produced despite: " << c.message;
            EXPECT_GT(l.Count(), 0) << c.message;
            EXPECT_EQ(l.antParc(), l.Count());
        } catch (const EFsDesignError& e) {
            EXPECT_TRUE(crashes) << "refused: " << c.message << " with " << e.what();
            EXPECT_EQ(l.Count(), 0);
            EXPECT_EQ(l.antParc(), 0);
        }
    }
}

// Systematic layout, one row: 1 2 3 1 2 3; addVaernFoer puts a guard before each replicate and
// renumbers both the row and the internal numbers 1 to 8.
TEST(PlotList, GuardsBeforeEachGroup)
{
    // One row holding two replicates of three levels.
    TParcList l;
    setParams(l, TParcford::systema, 1, 2, 3, 0, 1);
    l.makeDesign();
    l.addVaernFoer();
    EXPECT_EQ(plotsText(l), QStringLiteral("G:1:1 1:2:2 2:3:3 3:4:4 G:5:5 1:6:6 2:7:7 3:8:8"));
    EXPECT_EQ(l.antParc(), 8);
    // The guard at index 4 opens replicate 2: it takes that replicate's number, mini-block 1 and
    // no levels.
    const TParcObj& g = l.ParcObj(4);
    EXPECT_EQ(g.GentNr(), 2);
    EXPECT_EQ(g.DelBlok(), 1);
    EXPECT_EQ(g.LF1() + g.LF2() + g.LF3() + g.LF4(), 0);
}

// All layouts are systematic, and each row after the first starts one level later (2 3 1). Code
// vkFoerOgEfterBlok puts a guard before and after each replicate, vkFoerBlok only before, the row
// codes put guards only at the row ends, and 0 puts none.
TEST(PlotList, GuardCodesOnKnownLayouts)
{
    struct Case {
        int fak, gent, f1, f2, raek, kode;
        const char* rows;
    };
    const Case cases[] = {
        // the ten plots of guard code 1 on one row of two replicates
        {1, 2, 3, 0, 1, vkFoerOgEfterBlok, "G 1 2 3 G G 1 2 3 G"},
        {1, 4, 3, 0, 2, vkFoerOgEfterBlok, "G 1 2 3 G G 1 2 3 G / G 2 3 1 G G 2 3 1 G"},
        {1, 4, 3, 0, 2, vkFoerBlok, "G 1 2 3 G 1 2 3 / G 2 3 1 G 2 3 1"},
        {2, 2, 2, 2, 2, vkFoerBlok, "G 1 2 G 1 2 / G 1 2 G 1 2"},
        {2, 2, 2, 2, 2, vkFoerOgEfterBlok, "G 1 2 G G 1 2 G / G 1 2 G G 1 2 G"},
        {1, 4, 3, 0, 2, vkFoerOgEfterRaekke, "G 1 2 3 1 2 3 G / G 2 3 1 2 3 1 G"},
        {1, 4, 3, 0, 2, vkFoerRaekke, "G 1 2 3 1 2 3 / G 2 3 1 2 3 1"},
        {1, 4, 3, 0, 2, 0, "1 2 3 1 2 3 / 2 3 1 2 3 1"},
    };
    for (const Case& c : cases) {
        TParcList l;
        setParams(l, TParcford::systema, c.fak, c.gent, c.f1, c.f2, c.raek);
        // Two replicates per row when 4 replicates share 2 rows, so a block code gives two guarded
        // groups per row.
        l.makeDesignWithGuards(c.kode);
        EXPECT_EQ(rowsText(l), QString::fromLatin1(c.rows)) << "guard code " << c.kode;
        expectConsecutive(l);
        // guards carry no number without guards; the other plots are numbered 1..
        int nr = 0;
        // The number without guards runs over the whole list, not per row, skipping every guard.
        for (int i = 0; i < l.Count(); ++i) {
            const TParcObj& p = l.ParcObj(i);
            if (p.isVaern())
                EXPECT_FALSE(p.UdenVaernNrDefined());
            else
                EXPECT_EQ(p.UdenVaernNr(), ++nr);
        }
    }
}

// Two rows: 1 2 / 2 1; addVaerneRaekke(2, false) puts a guard column after plot 2 of every row,
// true puts it before the given plot.
TEST(PlotList, GuardColumns)
{
    TParcList l;
    setParams(l, TParcford::systema, 1, 2, 2, 0, 2); // two rows of two plots
    l.makeDesign();
    l.addVaerneRaekke(2, false);
    EXPECT_EQ(plotsText(l), QStringLiteral("1:1:1 2:2:2 G:3:3 2:1:4 1:2:5 G:3:6"));
    EXPECT_EQ(l.antParc(), 6);
    // Guard plot numbers of the first row, padded to three digits and joined by ";".
    EXPECT_EQ(l.vaerneListe(), QStringLiteral("003"));
    l.addVaerneRaekke(1, true);
    EXPECT_EQ(plotsText(l), QStringLiteral("G:1:1 1:2:2 2:3:3 G:4:4 G:1:5 2:2:6 1:3:7 G:4:8"));
    EXPECT_EQ(l.vaerneListe(), QStringLiteral("001;004"));

    // Outside the rows: refused, the list unchanged.
    const QString before = plotsText(l);
    // 0 and 5 both fall outside rows of four plots; the message names the list's total of 8 plots.
    for (int nr : {0, 5}) {
        try {
            l.addVaerneRaekke(nr, true);
            ADD_FAILURE() << nr;
        } catch (const EFsDesignError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Du prøver at indsætte værn i en parcel udenfor forsøgets antal. "
                                                  "Forsøget har 8 parceller."));
        }
    }
    EXPECT_EQ(plotsText(l), before);

    // Removes the guard column at plot 4 from every row; the column at plot 1 stays and the rows
    // are renumbered.
    l.deleteVaerneRaekke(4);
    EXPECT_EQ(plotsText(l), QStringLiteral("G:1:1 1:2:2 2:3:3 G:1:4 2:2:5 1:3:6"));
    // Removes every guard column and renumbers, leaving the plain design and an empty guard list.
    l.removeVaerneRaekker();
    EXPECT_EQ(plotsText(l), QStringLiteral("1:1:1 2:2:2 2:1:3 1:2:4"));
    EXPECT_EQ(l.antParc(), 4);
    EXPECT_EQ(l.vaerneListe(), QString());
}

// Only the VÆRN guards of row 1 are listed: VÆRN_A at 4 and the row-2 guard at 5 are not. Padding
// makes text order match number order, so 12 added before 3 still gives "003;012".
TEST(PlotList, GuardListIsSortedAsText)
{
    TParcList l;
    l.setAntRaek(1);
    l.AddItem(plot(1, 12, 1, 0, ParcType::Vaern));
    l.AddItem(plot(1, 3, 1, 0, ParcType::Vaern));
    l.AddItem(plot(1, 4, 1, 0, ParcType::VaernA));
    l.AddItem(plot(2, 5, 1, 0, ParcType::Vaern));
    EXPECT_EQ(l.vaerneListe(), QStringLiteral("003;012"));
}

TEST(PlotList, EmptyAlphaPlotsAsGuardsOrRemoved)
{
    auto build = [](TParcList& l) {
        l.setAntRaek(1);
        l.AddItem(plot(1, 1, 1, 0, ParcType::Vaern)); // a guard: LF1 is 0 too
        l.AddItem(plot(1, 2, 1, 1));
        l.AddItem(plot(1, 3, 1, 0));
        l.AddItem(plot(1, 4, 1, 2));
        l.AddItem(plot(1, 5, 1, 0, ParcType::Fejl));
    };
    TParcList kept;
    build(kept);
    // Each plot with level 0 that is not already a guard becomes VÆRN_A, the error plot at 5 among
    // them; the VÆRN guard keeps its type.
    kept.addVaernTommeLed();
    QStringList types;
    for (int i = 0; i < kept.Count(); ++i)
        types << kept.ParcObj(i).ParcTypeString();
    EXPECT_EQ(types.join(QLatin1Char(',')), QStringLiteral("VÆRN,ALM,VÆRN_A,ALM,VÆRN_A"));
    // Plots 2 and 4 get 1 and 2, while the VÆRN_A plot between them gets none, so the three texts
    // join to "12".
    kept.SetAllParcelsUdenVaernNr();
    EXPECT_EQ(kept.ParcObj(1).UdenVaernNrString() + kept.ParcObj(2).UdenVaernNrString() +
                  kept.ParcObj(3).UdenVaernNrString(),
              QStringLiteral("12"));
    // Removes only VÆRN plots; the VÆRN_A plots remain and show their level 0.
    kept.removeVaerneRaekker(); // VÆRN_A stays
    EXPECT_EQ(plotsText(kept), QStringLiteral("1:1:1 0:2:2 2:3:3 0:4:4"));

    TParcList removed;
    build(removed);
    // Drops every plot with level 0 except the guard, the error plot included, and renumbers to 3
    // plots.
    removed.removeTommeLed(); // the guard stays
    EXPECT_EQ(plotsText(removed), QStringLiteral("G:1:1 1:2:2 2:3:3"));
    EXPECT_EQ(removed.antParc(), 3);
}

// Error plots are counted with the ordinary ones, while both guard types get no number: ",1,2,,3".
TEST(PlotList, NumbersWithoutGuardsCountErrorPlots)
{
    TParcList l;
    l.setAntRaek(1);
    const QString types[] = {ParcType::Vaern, ParcType::Alm, ParcType::Fejl, ParcType::VaernA, ParcType::Alm};
    for (int i = 0; i < 5; ++i)
        l.AddItem(plot(1, i + 1, 1, 1, types[i]));
    l.SetAllParcelsUdenVaernNr();
    QStringList nrs;
    for (int i = 0; i < l.Count(); ++i)
        nrs << l.ParcObj(i).UdenVaernNrString();
    EXPECT_EQ(nrs.join(QLatin1Char(',')), QStringLiteral(",1,2,,3"));
}

// Route number is base times replicate plus place in the replicate: 3 replicates of 20 (60 plots)
// use base 100, so 101, 201..220, 301..320; 3 of 40 (120 plots) use 1000, giving 2001 and 3040.
TEST(PlotList, RouteNumbers)
{
    struct Case {
        int gent, perGent;
        int firstOfSecond, lastOfLast;
    } cases[] = {{3, 20, 201, 320}, {3, 40, 2001, 3040}, {2, 50, 201, 250}, {1, 101, 0, 1101}};
    for (const Case& c : cases) {
        TParcList l;
        l.setAntRaek(1);
        for (int g = 1; g <= c.gent; ++g)
            for (int i = 0; i < c.perGent; ++i)
                l.AddItem(plot(1, 1, g, 1));
        l.SetAllParcelsRuteNr();
        // Base 100 holds up to 100 plots in all; above that, base 1000.
        const int base = c.gent * c.perGent > 100 ? 1000 : 100;
        EXPECT_EQ(l.ParcObj(0).RuteNr(), base + 1);
        // A single replicate has no second one to check.
        if (c.gent > 1) {
            EXPECT_EQ(l.ParcObj(c.perGent).RuteNr(), c.firstOfSecond);
        }
        EXPECT_EQ(l.ParcObj(l.Count() - 1).RuteNr(), c.lastOfLast);
    }

    // Strip plots keep 100 per replicate, counted in internal-number order.
    TParcList strip;
    // 2 replicates of 12 by 12 levels give 288 plots, 144 per replicate, yet replicate 1 runs
    // 101..244 and replicate 2 runs 201..344.
    setParams(strip, TParcford::StripPlot, 2, 2, 12, 12, 12);
    strip.setRandomStart(3);
    strip.makeDesign();
    ASSERT_EQ(strip.Count(), 288);
    strip.SetAllParcelsRuteNr();
    for (int i = 0; i < strip.Count(); ++i) {
        const TParcObj& p = strip.ParcObj(i);
        int smaller = 0;
        for (int j = 0; j < strip.Count(); ++j)
            if (strip.ParcObj(j).GentNr() == p.GentNr() && strip.ParcObj(j).IntNr() < p.IntNr()) ++smaller;
        // smaller counts the plots of the same replicate with a lower internal number, so the
        // order is that of the internal numbers, not of the list.
        EXPECT_EQ(p.RuteNr(), 100 * p.GentNr() + 1 + smaller);
    }
}

// Shading is expected where row plus mini-block is even: row 1 blocks 1 1 2 2 give XX.., row 2
// blocks 1 2 2 3 give .XX.
TEST(PlotList, MiniBlockShading)
{
    TParcList l;
    const int rows[] = {1, 1, 1, 1, 2, 2, 2, 2};
    const int blocks[] = {1, 1, 2, 2, 1, 2, 2, 3};
    for (int i = 0; i < 8; ++i) {
        auto p = plot(rows[i], i % 4 + 1, 1, 1);
        p->setDelBlok(blocks[i]);
        l.AddItem(std::move(p));
    }
    l.updateDelblokInverse();
    QString shade;
    for (int i = 0; i < l.Count(); ++i)
        shade += l.ParcObj(i).DelBlokInverse() ? QLatin1Char('X') : QLatin1Char('.');
    EXPECT_EQ(shade, QStringLiteral("XX...XX."));
}

// Seven levels in mini-blocks of three give 3 mini-blocks; removing the empty eighth plot leaves 1
// 2 3 | 4 5 | 6 7.
TEST(PlotList, ShortenedMiniBlocksMoveToTheEnd)
{
    // One replicate of seven levels in mini-blocks of three; the empty plot of
    // mini-block 2 was removed.
    TParcList l;
    setParams(l, TParcford::alphafak1, 1, 1, 7, 0, 1);
    l.setAntLedDelblok(3);
    // Seven levels in mini-blocks of three round up to 3 mini-blocks.
    EXPECT_EQ(l.antDelblok(), 3);
    const int lf1[] = {1, 2, 3, 4, 5, 6, 7, 0};
    const int blocks[] = {1, 1, 1, 2, 2, 3, 3, 3};
    for (int i = 0; i < 8; ++i) {
        auto p = plot(1, i + 1, 1, lf1[i]);
        p->setIntNr(i + 1);
        p->setDelBlok(blocks[i]);
        l.AddItem(std::move(p));
    }
    // The plot is already at level 0; removeTommeLed then drops it.
    l.ParcObj(7).setLF1(0);
    l.removeTommeLed();
    ASSERT_EQ(l.Count(), 7);
    // now mini-block 3 is the short one: 1 2 3 | 4 5 | 6 7
    l.moveSmallBlockBottom();
    QStringList got;
    for (int i = 0; i < l.Count(); ++i)
        got << QStringLiteral("%1/%2").arg(l.ParcObj(i).LF1()).arg(l.ParcObj(i).DelBlok());
    // Nothing moves: both short mini-blocks already follow the full one.
    EXPECT_EQ(got.join(QLatin1Char(' ')), QStringLiteral("1/1 2/1 3/1 4/2 5/2 6/3 7/3"));

    TParcList l2;
    setParams(l2, TParcford::alphafak1, 1, 1, 8, 0, 1);
    l2.setAntLedDelblok(3);
    const int blocks2[] = {1, 1, 1, 2, 2, 3, 3, 3};
    for (int i = 0; i < 8; ++i) {
        auto p = plot(1, i + 1, 1, i + 1);
        p->setDelBlok(blocks2[i]);
        l2.AddItem(std::move(p));
    }
    // Mini-block 2 (4 5) is short and sits before a full one, so it moves to the end.
    l2.moveSmallBlockBottom();
    got.clear();
    for (int i = 0; i < l2.Count(); ++i)
        got << QStringLiteral("%1/%2:%3")
                   .arg(l2.ParcObj(i).LF1())
                   .arg(l2.ParcObj(i).DelBlok())
                   .arg(l2.ParcObj(i).ParcNr());
    // The moved plots take the last numbers and mini-block 3; the plots of the former block 3
    // become block 2 with numbers 4 to 6.
    EXPECT_EQ(got.join(QLatin1Char(' ')), QStringLiteral("1/1:1 2/1:2 3/1:3 6/2:4 7/2:5 8/2:6 4/3:7 5/3:8"));
}

TEST(PlotList, DerivedValues)
{
    TParcList l;
    l.setAntLedF1(10);
    // No mini-blocks until a mini-block size is set.
    EXPECT_EQ(l.antDelblok(), 0);
    l.setAntLedDelblok(4);
    // 10 levels in mini-blocks of 4 round up to 3.
    EXPECT_EQ(l.antDelblok(), 3);
    // Expected as levels over mini-block size over 60: 10 / 4 / 60.
    EXPECT_DOUBLE_EQ(l.stageTime(), 10 / 4.0 / 60.0);
}

TEST(PlotList, StoredAndReadBackThroughThePlotDataSet)
{
    TParcList l;
    setParams(l, TParcford::randomfak1, 2, 4, 3, 2, 2);
    l.setRandomStart(2026);
    l.makeDesignWithGuards(vkFoerOgEfterBlok);
    l.ParcObj(3).setParcTypeString(ParcType::Fejl);

    MemoryPlotDataSet ds;
    // an earlier design of the trial is replaced
    for (int i = 0; i < 3; ++i) {
        // Three rows of an earlier design, which saveToDataSet must replace.
        ds.append();
        ds.setFieldValue(QStringLiteral("intnr"), 900 + i);
        ds.post();
    }
    // Every row is written with the trial id; ids restart at 1.
    l.saveToDataSet(ds, 4711);
    ASSERT_EQ(static_cast<int>(ds.rows.size()), l.Count());
    EXPECT_EQ(ds.rows[0].value(QStringLiteral("kardex_id")).toInt(), 4711);
    EXPECT_EQ(ds.rows[0].value(QStringLiteral("id")).toInt(), 1);
    // The first plot is a guard, so its number without guards is stored as null.
    EXPECT_TRUE(ds.rows[0].value(QStringLiteral("udenvaernnr")).isNull()); // a guard

    TParcList back;
    back.loadFromDataSet(ds, false);
    ASSERT_EQ(back.Count(), l.Count());
    EXPECT_EQ(back.antParc(), l.Count());
    for (int i = 0; i < l.Count(); ++i) {
        const TParcObj& a = l.ParcObj(i);
        const TParcObj& b = back.ParcObj(i);
        EXPECT_EQ(b.IntNr(), a.IntNr());
        EXPECT_EQ(b.RuteNr(), a.RuteNr());
        EXPECT_EQ(b.RkNr(), a.RkNr());
        EXPECT_EQ(b.ParcNr(), a.ParcNr());
        EXPECT_EQ(b.GentNr(), a.GentNr());
        EXPECT_TRUE(b.sameLevels(a));
        EXPECT_EQ(b.DelBlok(), a.DelBlok());
        EXPECT_EQ(b.ParcTypeString(), a.ParcTypeString());
        EXPECT_EQ(b.UdenVaernNrString(), a.UdenVaernNrString());
    }
    TParcList skipRoute;
    // With true the route numbers are not read and stay 0.
    skipRoute.loadFromDataSet(ds, true);
    EXPECT_EQ(skipRoute.ParcObj(5).RuteNr(), 0);

    // A stored number-without-guards of 0 is refused.
    ds.rows[1][QStringLiteral("udenvaernnr")] = 0;
    TParcList bad;
    // A stored 0 is refused on load; the server-backed TClientPlotDataSet reads a stored 0 as
    // blank before the list sees it, this dataset does not.
    EXPECT_THROW(bad.loadFromDataSet(ds, false), EFsDesignAssertion);
}

// Plots 9998 and 9999; putting guards in front would push them to 9999 and 10000, which setParcNr
// refuses.
TEST(PlotList, GuardWalkFailureNamesTheIteration)
{
    // The plot numbers would pass 9999.
    TParcList l;
    setParams(l, TParcford::systema, 1, 1, 2, 0, 1);
    l.AddItem(plot(1, 9998, 1, 1));
    l.AddItem(plot(1, 9999, 1, 2));
    try {
        l.addVaernFoer();
        ADD_FAILURE();
    } catch (const EFsDesignError& e) {
        // The refusal is reported with the step of the guard walk it came from, 2 here.
        EXPECT_EQ(e.message(), QStringLiteral("Error 4356465 on iteration no = 2"));
    }
}
