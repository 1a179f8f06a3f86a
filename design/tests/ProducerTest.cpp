// The random source and the design producers: exact draws and layouts for
// known seeds, hand-worked systematic and springer layouts, the rules every
// layout keeps, and the refusals.

#include "DesignErrors.h"
#include "DesignProducer.h"
#include "DesignProducerAlgos.h"
#include "DesignRandom.h"
#include "DesignTestUtil.h"
#include "FsDesign.h"

#include <gtest/gtest.h>

#include <set>

using namespace fennaro;
using fennaro::test::layoutText;

namespace {

// Replaces the random source's clock for one test.
class FakeRandomClock {
public:
    explicit FakeRandomClock(std::vector<std::uint32_t> values) : m_values(std::move(values))
    {
        TDesignRandom::setClock([this] {
            ++reads;
            const std::uint32_t v = m_values[std::min(m_next, m_values.size() - 1)];
            ++m_next;
            return v;
        });
    }
    ~FakeRandomClock() { TDesignRandom::setClock({}); }
    int reads = 0;

private:
    std::vector<std::uint32_t> m_values;
    size_t m_next = 0;
};

struct Params {
    int fak, gent, f1, f2, f3, f4, raek;
};

TDesignParams record(const Params& p, int seed)
{
    TDesignParams d;
    d.antFak = p.fak;
    d.antGent = p.gent;
    d.antLedF1 = p.f1;
    d.antLedF2 = p.f2;
    d.antLedF3 = p.f3;
    d.antLedF4 = p.f4;
    d.antRaek = p.raek;
    d.randomStart = seed;
    return d;
}

TParcObjList produce(TParcford method, const Params& p, int& seed)
{
    TParcObjList plots;
    int antParc = -1;
    auto producer = DesignProducer();
    TDesignParams d = record(p, seed);
    switch (method) {
    case TParcford::systema:
        antParc = producer->opretSystema(d, plots);
        break;
    case TParcford::springer:
        antParc = producer->opretSpringer(d, plots);
        break;
    case TParcford::randomfak1:
        antParc = producer->opretRandomFak1(d, plots);
        break;
    case TParcford::fuldRandom:
        antParc = producer->opretFuldRandom(d, plots);
        break;
    case TParcford::StripPlot:
        // strip plot: gent, vertical levels (f1), horizontal levels (f2), rows
        antParc = producer->OpretStripPlot(d, plots);
        break;
    default:
        ADD_FAILURE() << "not a client producer";
    }
    seed = d.randomStart;
    EXPECT_EQ(antParc, static_cast<int>(plots.size()));
    return plots;
}

QString reps(const TParcObjList& plots)
{
    QString s;
    for (const auto& p : plots)
        s += QString::number(p->GentNr());
    return s;
}

// Internal numbers 1..N in list order, plot numbers 1.. within each row.
void expectNumbering(const TParcObjList& plots)
{
    int row = 0, parc = 0;
    for (size_t i = 0; i < plots.size(); ++i) {
        const TParcObj& p = *plots[i];
        EXPECT_EQ(p.IntNr(), static_cast<int>(i) + 1);
        if (p.RkNr() != row) {
            EXPECT_EQ(p.RkNr(), row + 1);
            row = p.RkNr();
            parc = 0;
        }
        EXPECT_EQ(p.ParcNr(), ++parc) << "plot " << i;
        EXPECT_EQ(p.ParcTypeString(), ParcType::Alm);
    }
}

} // namespace

TEST(DesignRandom, DrawsMatchTheStoredGenerator)
{
    TDesignRandom r;
    r.setSeed(0);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(r.Random(10));
    EXPECT_EQ(got, (std::vector<int>{0, 0, 8, 2, 2}));

    r.setSeed(12345);
    got.clear();
    for (int i = 0; i < 5; ++i)
        got.push_back(r.Random(100));
    EXPECT_EQ(got, (std::vector<int>{38, 28, 7, 55, 63}));

    // A negative seed is the state read as a signed number.
    r.setSeed(-1);
    got.clear();
    for (int i = 0; i < 5; ++i)
        got.push_back(r.Random(1000));
    EXPECT_EQ(got, (std::vector<int>{968, 201, 519, 132, 874}));
    EXPECT_EQ(r.seed(), -540357928);
}

TEST(DesignRandom, ClockSeedIsNeverZero)
{
    FakeRandomClock clock({0, 0, 777});
    TDesignRandom r;
    EXPECT_EQ(r.Randomize(), 777);
    EXPECT_EQ(clock.reads, 3);
}

TEST(DesignRandom, ClockSeedIsReturnedAndReproducesTheLayout)
{
    TParcObjList first;
    int seed = 0;
    {
        FakeRandomClock clock({0, 4242});
        first = produce(TParcford::randomfak1, {1, 4, 6, 0, 0, 0, 4}, seed);
    }
    EXPECT_EQ(seed, 4242);
    int again = seed;
    const TParcObjList second = produce(TParcford::randomfak1, {1, 4, 6, 0, 0, 0, 4}, again);
    EXPECT_EQ(again, 4242);
    EXPECT_EQ(layoutText(second, 1), layoutText(first, 1));
}

TEST(SystematicProducer, HandWorkedLayouts)
{
    struct Case {
        Params p;
        const char* layout;
    };
    const Case cases[] = {
        // half-count shift with the odd-row correction
        {{1, 4, 6, 0, 0, 0, 4}, "1 2 3 4 5 6 / 4 5 6 1 2 3 / 6 1 2 3 4 5 / 3 4 5 6 1 2"},
        // two rows: the shift without the correction
        {{1, 4, 6, 0, 0, 0, 2}, "1 2 3 4 5 6 1 2 3 4 5 6 / 4 5 6 1 2 3 4 5 6 1 2 3"},
        {{1, 4, 4, 0, 0, 0, 4}, "1 2 3 4 / 3 4 1 2 / 4 1 2 3 / 2 3 4 1"},
        // the highest factor in use moves by half its count
        {{2, 2, 3, 2, 0, 0, 2}, "1.1 2.1 3.1 1.2 2.2 3.2 / 1.2 2.2 3.2 1.1 2.1 3.1"},
        {{3, 2, 2, 2, 2, 0, 2},
         "1.1.1 2.1.1 1.2.1 2.2.1 1.1.2 2.1.2 1.2.2 2.2.2 / 1.1.2 2.1.2 1.2.2 2.2.2 1.1.1 2.1.1 1.2.1 2.2.1"},
    };
    for (const Case& c : cases) {
        int seed = 99;
        const TParcObjList plots = produce(TParcford::systema, c.p, seed);
        EXPECT_EQ(layoutText(plots, c.p.fak), QString::fromLatin1(c.layout));
        EXPECT_EQ(seed, 99); // draws nothing
        expectNumbering(plots);
        for (const auto& p : plots)
            EXPECT_EQ(p->DelBlok(), 1);
    }
}

TEST(SpringerProducer, SquaresAreLatin)
{
    int seed = 0;
    EXPECT_EQ(layoutText(produce(TParcford::springer, {1, 4, 4, 0, 0, 0, 4}, seed), 1),
              QStringLiteral("1 2 3 4 / 3 4 1 2 / 4 1 2 3 / 2 3 4 1"));
    EXPECT_EQ(layoutText(produce(TParcford::springer, {1, 5, 5, 0, 0, 0, 5}, seed), 1),
              QStringLiteral("1 2 3 4 5 / 4 5 1 2 3 / 2 3 4 5 1 / 5 1 2 3 4 / 3 4 5 1 2"));
    for (int n = 3; n <= 9; ++n) {
        const TParcObjList plots = produce(TParcford::springer, {1, n, n, 0, 0, 0, n}, seed);
        ASSERT_EQ(static_cast<int>(plots.size()), n * n);
        expectNumbering(plots);
        for (int a = 0; a < n; ++a) {
            std::set<int> inRow, inColumn;
            for (int b = 0; b < n; ++b) {
                inRow.insert(plots[static_cast<size_t>(a * n + b)]->LF1());
                inColumn.insert(plots[static_cast<size_t>(b * n + a)]->LF1());
                EXPECT_EQ(plots[static_cast<size_t>(a * n + b)]->GentNr(), a + 1);
            }
            EXPECT_EQ(static_cast<int>(inRow.size()), n) << "size " << n << " row " << a;
            EXPECT_EQ(static_cast<int>(inColumn.size()), n) << "size " << n << " column " << a;
        }
    }
}

// Whole layouts for known seeds, worked out independently from the description
// of the draws; several of them need restarted attempts.
TEST(RandomizedProducers, KnownSeedsGiveKnownLayouts)
{
    struct Case {
        TParcford method;
        Params p;
        int seed;
        const char* layout;
    };
    const Case cases[] = {
        {TParcford::randomfak1, {1, 4, 6, 0, 0, 0, 4}, 12345, "3 2 1 4 6 5 / 4 3 6 5 2 1 / 5 2 3 1 6 4 / 6 5 1 4 3 2"},
        {TParcford::randomfak1, {2, 2, 3, 2, 0, 0, 2}, 777, "3.1 2.1 1.1 3.2 2.2 1.2 / 2.2 1.2 3.2 2.1 1.1 3.1"},
        {TParcford::randomfak1,
         {3, 2, 3, 2, 2, 0, 2},
         42,
         "1.1.1 3.1.1 2.1.1 3.2.1 2.2.1 1.2.1 3.1.2 2.1.2 1.1.2 3.2.2 2.2.2 1.2.2 / "
         "2.1.2 1.1.2 3.1.2 1.2.2 3.2.2 2.2.2 1.1.1 3.1.1 2.1.1 1.2.1 3.2.1 2.2.1"},
        {TParcford::randomfak1,
         {3, 2, 3, 2, 2, 0, 2},
         1,
         "1.1.1 3.1.1 2.1.1 3.2.1 2.2.1 1.2.1 2.1.2 1.1.2 3.1.2 1.2.2 3.2.2 2.2.2 / "
         "2.1.2 1.1.2 3.1.2 2.2.2 1.2.2 3.2.2 1.1.1 3.1.1 2.1.1 3.2.1 2.2.1 1.2.1"},
        {TParcford::randomfak1, {1, 4, 5, 0, 0, 0, 4}, -7, "4 2 3 1 5 / 5 4 2 3 1 / 1 5 4 2 3 / 4 1 5 3 2"},
        {TParcford::fuldRandom, {2, 2, 3, 2, 0, 0, 2}, 99, "1.1 3.1 3.2 2.1 1.2 2.2 / 2.2 1.1 3.1 3.2 2.1 1.2"},
        {TParcford::fuldRandom, {1, 4, 4, 0, 0, 0, 4}, 2024, "3 2 1 4 / 1 3 4 2 / 4 1 2 3 / 3 2 1 4"},
        {TParcford::fuldRandom,
         {3, 2, 2, 2, 2, 0, 2},
         31337,
         "1.1.1 1.1.2 2.2.2 1.2.1 1.2.2 2.2.1 2.1.1 2.1.2 / 2.1.1 1.1.1 2.1.2 1.1.2 1.2.1 1.2.2 2.2.1 2.2.2"},
        {TParcford::StripPlot,
         {2, 2, 3, 4, 0, 0, 8},
         5,
         "1.1 2.1 3.1 / 1.2 2.2 3.2 / 1.3 2.3 3.3 / 1.4 2.4 3.4 / 2.4 1.4 3.4 / 2.1 1.1 3.1 / 2.2 1.2 3.2 / "
         "2.3 1.3 3.3"},
        {TParcford::StripPlot,
         {2, 2, 3, 4, 0, 0, 4},
         5,
         "1.1 2.1 3.1 2.4 1.4 3.4 / 1.2 2.2 3.2 2.1 1.1 3.1 / 1.3 2.3 3.3 2.2 1.2 3.2 / 1.4 2.4 3.4 2.3 1.3 3.3"},
        {TParcford::StripPlot,
         {2, 3, 2, 3, 0, 0, 3},
         -100,
         "2.1 1.1 2.3 1.3 1.2 2.2 / 2.2 1.2 2.1 1.1 1.3 2.3 / 2.3 1.3 2.2 1.2 1.1 2.1"},
    };
    for (const Case& c : cases) {
        int seed = c.seed;
        const TParcObjList plots = produce(c.method, c.p, seed);
        const int fak = c.method == TParcford::StripPlot ? 2 : c.p.fak;
        EXPECT_EQ(layoutText(plots, fak), QString::fromLatin1(c.layout)) << "seed " << c.seed;
        EXPECT_EQ(seed, c.seed);
        expectNumbering(plots);
    }
}

TEST(RandomizedProducers, EveryBlockHoldsEachLevelOnce)
{
    const Params layouts[] = {{1, 4, 6, 0, 0, 0, 4}, {1, 6, 4, 0, 0, 0, 3}, {2, 4, 3, 4, 0, 0, 2},
                              {3, 2, 3, 2, 2, 0, 2}, {4, 2, 2, 2, 2, 2, 1}, {2, 3, 5, 2, 0, 0, 3}};
    for (const Params& p : layouts)
        for (int seed = 1; seed <= 40; ++seed) {
            int s = seed;
            const TParcObjList plots = produce(TParcford::randomfak1, p, s);
            ASSERT_EQ(plots.size() % static_cast<size_t>(p.f1), 0u);
            for (size_t b = 0; b < plots.size(); b += static_cast<size_t>(p.f1)) {
                std::set<int> levels;
                for (size_t i = b; i < b + static_cast<size_t>(p.f1); ++i) {
                    const TParcObj& x = *plots[i];
                    levels.insert(x.LF1());
                    // one block: same replicate and other levels, one row
                    EXPECT_EQ(x.GentNr(), plots[b]->GentNr());
                    EXPECT_EQ(x.RkNr(), plots[b]->RkNr());
                    EXPECT_TRUE(x.LF2() == plots[b]->LF2() && x.LF3() == plots[b]->LF3() && x.LF4() == plots[b]->LF4());
                }
                EXPECT_EQ(static_cast<int>(levels.size()), p.f1) << "seed " << seed;
                EXPECT_GE(*levels.begin(), 1);
                EXPECT_LE(*levels.rbegin(), p.f1);
            }
            // The last plot of a row never repeats the level above it: the
            // end-of-row exchange sees to that.
            const size_t perRow = plots.size() / static_cast<size_t>(p.raek);
            for (size_t i = 2 * perRow - 1; i < plots.size(); i += perRow)
                EXPECT_NE(plots[i]->LF1(), plots[i - perRow]->LF1()) << "seed " << seed;
        }
}

TEST(RandomizedProducers, FullRandomPlacesEachCombinationOncePerReplicate)
{
    const Params layouts[] = {{2, 2, 3, 2, 0, 0, 2}, {2, 2, 3, 2, 0, 0, 1}, {3, 4, 2, 3, 2, 0, 2}};
    for (const Params& p : layouts)
        for (int seed = 1; seed <= 30; ++seed) {
            int s = seed;
            const TParcObjList plots = produce(TParcford::fuldRandom, p, s);
            const int perRep = p.f1 * p.f2 * (p.fak >= 3 ? p.f3 : 1);
            ASSERT_EQ(static_cast<int>(plots.size()), perRep * p.gent);
            for (int g = 0; g < p.gent; ++g) {
                std::set<std::tuple<int, int, int, int>> combos;
                for (int i = g * perRep; i < (g + 1) * perRep; ++i) {
                    const TParcObj& x = *plots[static_cast<size_t>(i)];
                    EXPECT_EQ(x.GentNr(), g + 1);
                    combos.insert({x.LF1(), x.LF2(), x.LF3(), x.LF4()});
                }
                EXPECT_EQ(static_cast<int>(combos.size()), perRep) << "seed " << seed;
            }
        }
}

TEST(RandomizedProducers, HopelessLayoutIsRefusedAfterTheAttemptCap)
{
    // Three factors whose blocks end mid-row: nearly every attempt ends with a
    // plot that can only repeat the level above it.
    TParcObjList plots;
    TDesignProducerRandomFak1 p(3, 4, 3, 6, 6, 0, 4, plots);
    p.RandomStart = 1;
    try {
        p.ExecuteDesignProducerAlgo();
        FAIL() << "a layout was made";
    } catch (const EFsDesignError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("1000 forsøg"))) << e.what();
    }
    EXPECT_EQ(p.attemptsUsed, MaxRandomAttempts + 1);
    EXPECT_TRUE(plots.empty());

    // Through the producer interface nothing is left in the list either.
    TDesignParams d = record({3, 4, 3, 6, 6, 0, 4}, 1);
    TParcObjList viaInterface;
    EXPECT_THROW(DesignProducer()->opretRandomFak1(d, viaInterface), EFsDesignError);
    EXPECT_TRUE(viaInterface.empty());
}

TEST(RandomizedProducers, RowEndAtABlockStartHasNothingToExchange)
{
    // Blocks of two in rows of three (the rules refuse this; the algorithm must
    // still not index an empty block list). Several of these seeds reach a row
    // end at a block start whose level repeats the one above.
    for (int seed = 1; seed <= 60; ++seed) {
        TParcObjList plots;
        TDesignProducerRandomFak1 p(2, 2, 2, 3, 0, 0, 4, plots);
        p.RandomStart = seed;
        ASSERT_NO_THROW(p.ExecuteDesignProducerAlgo()) << "seed " << seed;
        ASSERT_EQ(plots.size(), 12u);
        for (size_t b = 0; b < 12; b += 2)
            EXPECT_NE(plots[b]->LF1(), plots[b + 1]->LF1());
    }
}

TEST(StripPlotProducer, ColumnsAndRowsKeepTheirLevels)
{
    int seed = 31;
    const TParcObjList plots = produce(TParcford::StripPlot, {2, 2, 3, 4, 0, 0, 8}, seed);
    EXPECT_EQ(reps(plots), QStringLiteral("111111111111222222222222"));
    for (const auto& p : plots) {
        EXPECT_EQ(p->DelBlok(), 0);
        // replicate 1 in rows 1-4 with order 1..4, replicate 2 in rows 5-8 with 4,1,2,3
        const int expectedHorz = p->GentNr() == 1 ? p->RkNr() : (p->RkNr() - 5 + 3) % 4 + 1;
        EXPECT_EQ(p->LF2(), expectedHorz);
    }
    for (int g = 1; g <= 2; ++g)
        for (int col = 1; col <= 3; ++col) {
            std::set<int> levels;
            for (const auto& p : plots)
                if (p->GentNr() == g && p->ParcNr() == col) levels.insert(p->LF1());
            EXPECT_EQ(levels.size(), 1u); // one vertical level down a column
        }
    int sideBySide = 31;
    const TParcObjList wide = produce(TParcford::StripPlot, {2, 2, 3, 4, 0, 0, 4}, sideBySide);
    EXPECT_EQ(reps(wide), QStringLiteral("111222111222111222111222"));
}

TEST(StripPlotProducer, RowCountsThatFitNoLayoutAreRefused)
{
    struct Case {
        int gent, vert, horz, rows;
        const char* message;
    };
    const Case cases[] = {
        {2, 3, 4, 3,
         "Strip plot-designet kan ikke lægges ud, når antal rækker er 3: med 2 gentagelser og 4 led i faktor 2 "
         "skal antal rækker være 4 (gentagelserne side om side) eller 8 (hver gentagelse i sine egne rækker)."},
        // 9 rows for 2 replicates of 4 rows would leave rows short
        {2, 3, 4, 9,
         "Strip plot-designet kan ikke lægges ud, når antal rækker er 9: med 2 gentagelser og 4 led i faktor 2 "
         "skal antal rækker være 4 (gentagelserne side om side) eller 8 (hver gentagelse i sine egne rækker)."},
        {1, 3, 4, 2,
         "Strip plot-designet kan ikke lægges ud, når antal rækker er 2: med én gentagelse og 4 led i faktor 2 "
         "skal antal rækker være 4."},
        {0, 3, 4, 4, "Antal gentagelser skal være mindst 1"},
        {2, 3, 4, 0, "Antal rækker skal være mindst 1"},
        {2, 0, 4, 4, "Mindst 1 led i faktor 1 og 2 krævet"},
    };
    for (const Case& c : cases) {
        TParcObjList plots;
        TDesignParams d = record({2, c.gent, c.vert, c.horz, 0, 0, c.rows}, 0);
        int& seed = d.randomStart;
        try {
            DesignProducer()->OpretStripPlot(d, plots);
            ADD_FAILURE() << "accepted " << c.rows << " rows";
        } catch (const EFsDesignErrorBase& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            // A refusal in words, which the windows show as it stands, not a broken precondition.
            EXPECT_EQ(dynamic_cast<const EFsDesignAssertion*>(&e), nullptr) << c.rows << " rows";
        }
        EXPECT_TRUE(plots.empty());
        EXPECT_EQ(seed, 0); // refused before any seed was drawn
    }
}

TEST(DesignProducer, RefusesAListThatIsNotEmpty)
{
    TParcObjList plots;
    plots.push_back(std::make_unique<TParcObj>());
    EXPECT_THROW(DesignProducer()->opretSystema(record({1, 2, 3, 0, 0, 0, 1}, 0), plots), EFsDesignAssertion);
    EXPECT_EQ(plots.size(), 1u);
}

TEST(DesignProducer, LibraryLayoutsNeedTheLibraryCaller)
{
    TParcList list;
    list.setParcford(TParcford::alphafak1);
    list.setAntFak(1);
    list.setAntGent(2);
    list.setAntLedF1(12);
    list.setAntRaek(2);
    list.setAntLedDelblok(4);
    EXPECT_THROW(list.makeDesign(), EFsDesignError);

    struct Recorder : ILibraryDesignProducer {
        int opretAlphaFak1(TDesignParams& d, TParcObjList& plots) override
        {
            got = {d.antGent, d.antLedF1, d.antDelBlok, d.antLedDelblok, d.latinized ? 1 : 0};
            for (int i = 1; i <= d.antGent * d.antLedF1; ++i) {
                auto p = std::make_unique<TParcObj>();
                p->setIntNr(i);
                p->setLF1((i - 1) % d.antLedF1 + 1);
                p->SetAlmParcType();
                plots.push_back(std::move(p));
            }
            d.randomStart = 555;
            d.logfil = QStringLiteral("/tmp/x.log");
            return static_cast<int>(plots.size());
        }
        int opretRowColFak1(TDesignParams&, TParcObjList&) override { return 0; }
        std::vector<int> got;
    } recorder;
    TDesignProducer::setLibraryProducer(&recorder);
    list.setLatinized(true);
    list.makeDesign();
    TDesignProducer::setLibraryProducer(nullptr);
    EXPECT_EQ(recorder.got, (std::vector<int>{2, 12, 3, 4, 1}));
    EXPECT_EQ(list.antParc(), 24);
    EXPECT_EQ(list.randomStart(), 555);
    EXPECT_EQ(list.logfil(), QStringLiteral("/tmp/x.log"));
    EXPECT_EQ(list.ParcObj(23).UdenVaernNr(), 24);
}

// Shapes the design rules refuse are still produced as the layouts define them:
// a stored design of such a shape must come out again.
TEST(Producers, ShapesOutsideTheDesignRulesAreProduced)
{
    struct Case {
        TParcford method;
        Params p;
        const char* layout;
    };
    const Case cases[] = {
        // 4 replicates in 8 rows: two plots a row, the half-count shift per row.
        {TParcford::systema, {1, 4, 4, 0, 0, 0, 8}, "1 2 / 1 2 / 4 1 / 4 1 / 3 4 / 3 4 / 2 3 / 2 3"},
        // Jump with F1 = R = 6 in 3 rows: two levels back per row, one more in the middle row.
        {TParcford::springer,
         {1, 6, 6, 0, 0, 0, 3},
         "1 2 3 4 5 6 1 2 3 4 5 6 / 5 6 1 2 3 4 5 6 1 2 3 4 / 2 3 4 5 6 1 2 3 4 5 6 1"},
    };
    for (const Case& c : cases) {
        int seed = 5;
        const TParcObjList plots = produce(c.method, c.p, seed);
        EXPECT_EQ(layoutText(plots, 1), QString::fromLatin1(c.layout));
        expectNumbering(plots);
        EXPECT_EQ(seed, 5);
    }
    // The randomized layouts of the same shapes keep their block rule.
    for (int seed0 = 1; seed0 <= 20; ++seed0) {
        int seed = seed0;
        const TParcObjList plots = produce(TParcford::randomfak1, {1, 4, 4, 0, 0, 0, 8}, seed);
        ASSERT_EQ(plots.size(), 16u);
        for (int rep = 0; rep < 4; ++rep) {
            std::set<int> levels;
            for (int j = 0; j < 4; ++j)
                levels.insert(plots[static_cast<size_t>(rep * 4 + j)]->LF1());
            EXPECT_EQ(levels.size(), 4u) << "seed " << seed0 << " replicate " << rep;
        }
    }
}

TEST(Producers, OnlyShapesThatCannotBeLaidOutAreRefused)
{
    struct Case {
        TParcford method;
        Params p;
    };
    const Case cases[] = {
        {TParcford::systema, {1, 4, 6, 0, 0, 0, 0}},    // no rows
        {TParcford::randomfak1, {1, 0, 6, 0, 0, 0, 2}}, // no replicates
        {TParcford::fuldRandom, {1, 2, 3, 0, 0, 0, 7}}, // more rows than plots
        {TParcford::systema, {3, 2, 3, 0, 2, 0, 2}},    // factor 2 without levels marks no runs
        {TParcford::springer, {1, 2, 3, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        int seed = 3;
        EXPECT_THROW(produce(c.method, c.p, seed), EFsDesignError);
    }
}

// Whatever a trial or plan holds, every producer ends: with a layout, or with a
// message. Levels of a factor the type does not use once made the factor-1
// randomization draw for ever.
TEST(Producers, EveryShapeEndsWithALayoutOrAMessage)
{
    struct Case {
        TParcford method;
        Params p;
        const char* message; // nullptr: a layout is made
    };
    const Case cases[] = {
        {TParcford::randomfak1, {1, 4, 4, 2, 0, 0, 4}, "For mange led i faktor 2, 3 eller 4"},
        {TParcford::randomfak1, {1, 3, 6, 3, 0, 0, 1}, "For mange led i faktor 2, 3 eller 4"},
        {TParcford::randomfak1, {2, 4, 3, 2, 2, 0, 2}, nullptr}, // blocks end with factor 1's levels
        {TParcford::randomfak1, {3, 2, 2, 2, 2, 3, 2}, nullptr},
        {TParcford::randomfak1, {1, 4, 4, 1, 1, 1, 4}, nullptr},
        {TParcford::randomfak1, {2, 2, 3, 2, 0, 0, 2}, nullptr},
        {TParcford::fuldRandom, {1, 4, 4, 2, 0, 0, 4}, nullptr}, // unused factors are not counted here
        {TParcford::fuldRandom, {2, 2, 3, 2, 0, 0, 1}, nullptr},
        {TParcford::systema, {1, 2, 4, 2, 0, 0, 2}, nullptr},
        {TParcford::springer, {2, 4, 4, 3, 0, 0, 4}, nullptr},
        {TParcford::StripPlot, {2, 2, 3, 4, 0, 0, 8}, nullptr},
    };
    for (const Case& c : cases) {
        for (int seed0 : {1, 7, 99}) {
            int seed = seed0;
            if (c.message) {
                try {
                    produce(c.method, c.p, seed);
                    ADD_FAILURE() << "a layout was made: " << c.message;
                } catch (const EFsDesignError& e) {
                    EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
                }
            } else {
                EXPECT_FALSE(produce(c.method, c.p, seed).empty()) << int(c.method) << " seed " << seed0;
            }
        }
    }
    // The class itself, without the producer's rule check, ends its draws with a message.
    TParcObjList plots;
    TDesignProducerRandomFak1 p(1, 4, 4, 2, 0, 0, 4, plots);
    p.RandomStart = 5;
    EXPECT_THROW(p.ExecuteDesignProducerAlgo(), EFsDesignError);
    EXPECT_TRUE(plots.empty());

    // Through the plot list, as the design page makes its default design.
    TParcList list;
    list.setParcford(TParcford::randomfak1);
    list.setAntFak(1);
    list.setAntGent(4);
    list.setAntLedF1(4);
    list.setAntLedF2(2);
    list.setAntLedF3(0);
    list.setAntLedF4(0);
    list.setAntRaek(4);
    EXPECT_THROW(list.makeDesign(), EFsDesignError);
    EXPECT_EQ(list.Count(), 0);
}
