/*
 * Builds the plot list of a field design from replicate, row and level counts. Most
 * TDesignProducer entry points check the shape, build a producer of their design type on the
 * caller's empty list and run its ExecuteDesignProducerAlgo. The producers then fill the list
 * through the template's shared counters IntNr, RkNr, ParcNr, GentNr and LF1..LF4. The randomized
 * producers seed or draw the generator first and hand the seed back through the parameters, so a
 * stored seed gives the same design again. Alpha and row-column designs go to a library producer
 * that must be set beforehand with setLibraryProducer.
 */
#include "DesignProducer.h"

#include "DesignErrors.h"
#include "DesignProducerAlgos.h"
#include "FsDesign.h"

#include <QLoggingCategory>

#include <algorithm>

namespace fennaro {

// Debug messages of the strip plot stay off unless logging rules enable this category; info
// messages, such as the strip-plot row rule, show by default.
Q_LOGGING_CATEGORY(lcDesignProducer, "fennaro.design.producer", QtInfoMsg)

namespace {

// One pointer for the whole program, kept in a function-local static so it is null until set;
// setLibraryProducer writes through the returned reference and the alpha and row-column entries
// read it.
ILibraryDesignProducer*& libraryProducer()
{
    static ILibraryDesignProducer* producer = nullptr;
    return producer;
}

// Levels run 1..F: a level pushed past its count comes round once.
void wrap(int& level, int count)
{
    // Subtracts only once, which is enough because the callers push a level at most one full count
    // past the top: with count 4, level 7 becomes 3. A count of 0 leaves an unused factor's 0
    // alone.
    if (level > count) level -= count;
}

// The layouts divide by the row and replicate counts and by the level counts
// of the factors in use, and the random layouts draw levels until a free one
// comes. Only shapes that would crash or never end are refused; the rules of
// the design methods are the windows' business, and stored designs of other
// shapes must be produced again as they were.
void checkShape(int aAntFak, int antGent, int f1, int f2, int f3, int f4, int antRaek, long long plots)
{
    // Rows and replicates below 1 are refused first because the layouts divide the plot count by
    // them.
    if (antRaek < 1) throw EFsDesignError(designRefusal("string.raekkerMindstEn", "Antal rækker skal være mindst 1"));
    if (antGent < 1)
        throw EFsDesignError(designRefusal("string.gentagelserMindstEn", "Antal gentagelser skal være mindst 1"));
    // Runs of the lower factors' levels mark where the higher factors advance.
    const int counts[4] = {f1, f2, f3, f4};
    // Only the factors below the highest in use are checked, since their level counts and products
    // are the moduli that advance the higher factors; the highest is no divisor. With one factor
    // nothing is checked here, and a factor 1 of 0 gives zero plots and is refused below as more
    // rows than plots.
    const int used = std::clamp(aAntFak, 1, 4);
    for (int k = 0; k + 1 < used; ++k)
        if (counts[k] < 1)
            throw EFsDesignError(
                designRefusal("string.faktorMindstEtLed", "Faktor %1 skal have mindst 1 led").arg(k + 1));
    // Beyond this the counts overflow and the list would not fit in memory.
    if (plots > 1000000)
        throw EFsDesignError(designRefusal("string.forMangeParceller", "For mange parceller (%1)").arg(plots));
    // Together with the minimums above, these keep plots per row and per replicate at 1 or more,
    // so the layouts' i % perRow and i % perRep never take a zero modulus. Zero plots always fail
    // here, since rows are at least 1.
    if (antRaek > plots)
        throw EFsDesignError(designRefusal("string.flereRaekkerEndParceller", "Flere rækker (%1) end parceller (%2)")
                                 .arg(antRaek)
                                 .arg(plots));
    if (antGent > plots)
        throw EFsDesignError(
            designRefusal("string.flereGentagelserEndParceller", "Flere gentagelser (%1) end parceller (%2)")
                .arg(antGent)
                .arg(plots));
}

// The plot count as the layouts compute it, without overflow: the systematic and
// factor-1 layouts count every factor with levels, the fully randomized one only
// the factors in use.
long long plotCount(bool factorsInUseOnly, int aAntFak, int antGent, int f1, int f2, int f3, int f4)
{
    // Example with 3 replicates and levels 4, 0, 2, 0: counting every factor gives 3*4*1*2*1 = 24,
    // as CalcParcelCount does; counting only the factors in use with two factors gives 3*4*0 = 0,
    // as the fully randomized layout does, and checkShape then refuses it.
    long long n = static_cast<long long>(antGent) * f1;
    const int more[3] = {f2, f3, f4};
    for (int k = 0; k < 3; ++k)
        if (!factorsInUseOnly || aAntFak >= k + 2) n *= factorsInUseOnly ? more[k] : std::max(more[k], 1);
    return n;
}

// The factor-count rule of the design check where breaking it leaves nothing to draw:
// with one factor a block is a whole replicate, and levels of the factors the type
// does not use make it longer than factor 1 has levels.
void checkFactorLevels(int aAntFak, int f2, int f3, int f4)
{
    // With one factor RandomFak1 clears its block list only at each replicate, and a replicate
    // holds f1 times the other counts of plots; with f1 = 3 and f2 = 2 the fourth plot finds all
    // three levels taken. This gives that case its own message before the layout starts.
    if (aAntFak <= 1 && (f2 > 1 || f3 > 1 || f4 > 1))
        throw EFsDesignError(designRefusal("string.forMangeLedF234", "For mange led i faktor 2, 3 eller 4"));
}

// A block that already holds every level (or key) has no free one left to draw.
QString blockFullMessage()
{
    // Thrown by the random layouts, after they clear the list, when the block list already holds
    // as many entries as there are levels or level keys; the draw loop could find no free one.
    return designRefusal("string.blokFuld",
                         "Designet kunne ikke randomiseres: en blok har flere parceller end der er forskellige "
                         "forsøgsled. Kontrollér antal faktorer og antal led.");
}

QString attemptsExhaustedMessage()
{
    // MaxRandomAttempts fills %1; the random layouts throw this, after clearing the list, once
    // their attempt count passes it.
    return designRefusal("string.randomiseringOpgivet",
                         "Designet kunne ikke randomiseres: efter %1 forsøg måtte en parcel stadig have samme "
                         "led som parcellen over sig. Vælg et andet antal rækker eller et andet startnummer.")
        .arg(MaxRandomAttempts);
}

} // namespace

// ---------------------------------------------------------------------------
// Template

TDesignProducerTemplate::TDesignProducerTemplate(int aFactorCount, int aReplicationCount, int aF1, int aF2, int aF3,
                                                 int aF4, int aRowCount, TParcObjList& aParcelResult)
    : fwFactorCount(aFactorCount), fwReplicationCount(aReplicationCount), fwFactor1LedCount(aF1),
      fwFactor2LedCount(aF2), fwFactor3LedCount(aF3), fwFactor4LedCount(aF4), fwRowCount(aRowCount),
      fwParcelResult(aParcelResult)
{
    // The producers append to the caller's list and read plots back by position (the plot above is
    // i minus the plots per row), so they must start from an empty list.
    if (!aParcelResult.empty())
        throw EFsDesignAssertion(QStringLiteral("Parcellisten skal være tom, før et design dannes"));
}

int TDesignProducerTemplate::CalcParcelCount() const
{
    // Factors without levels count as 1, but factor 1 and the replicates are multiplied as they
    // are: 2 replicates with levels 3, 0, 2, 0 give 3*1*2*1*2 = 12. It is int arithmetic; the
    // systematic and factor-1 entries run checkShape's limit of one million plots first.
    return fwFactor1LedCount * std::max(fwFactor2LedCount, 1) * std::max(fwFactor3LedCount, 1) *
           std::max(fwFactor4LedCount, 1) * fwReplicationCount;
}

void TDesignProducerTemplate::AddParcelResult()
{
    // Copies the template's current counters into a new plot owned by the list, always in
    // sub-block 1 and of the general plot type, so callers set IntNr, RkNr, ParcNr, GentNr and
    // LF1..LF4 first.
    auto p = std::make_unique<TParcObj>();
    p->setIntNr(IntNr);
    p->setRkNr(RkNr);
    p->setParcNr(ParcNr);
    p->setGentNr(GentNr);
    p->setLevels(LF1, LF2, LF3, LF4);
    p->setDelBlok(1);
    p->SetAlmParcType();
    fwParcelResult.push_back(std::move(p));
}

TFoundType TDesignProducerTemplate::FoundNeighbourRow(int level, int i, int antParcPrRk, bool aOnlyFirstFactor) const
{
    // The plot directly above plot i is one whole row earlier in the list; i is the position of
    // the plot not yet added, so in the first row there is none and the result is nej.
    const int k = i - antParcPrRk;
    if (k < 0 || k >= static_cast<int>(fwParcelResult.size())) return TFoundType::nej;
    const TParcObj& above = *fwParcelResult[static_cast<size_t>(k)];
    // Only LF1 is compared with the given level; the other factors, when compared, come from the
    // template's current LF2..LF4.
    bool match = above.LF1() == level;
    if (match && !aOnlyFirstFactor) match = above.LF2() == LF2 && above.LF3() == LF3 && above.LF4() == LF4;
    if (!match) return TFoundType::nej;
    // A previous plot numbered perRow - 1 makes plot i the last of its row (with 4 per row, the
    // previous is plot 3). The random layouts stop redrawing on inlastrow and swap with an earlier
    // plot of the block instead, while ja makes them draw again.
    if (i >= 1 && i - 1 < static_cast<int>(fwParcelResult.size()) &&
        fwParcelResult[static_cast<size_t>(i - 1)]->ParcNr() == antParcPrRk - 1)
        return TFoundType::inlastrow;
    return TFoundType::ja;
}

void TDesignProducerTemplate::SaveCell(int aOutCellIndex, int aReplicationIndex, int aRowIndex, int aParcIndex,
                                       int aFactor1Value, int aFactor2Value, int aFactor3Value, int aFactor4Value)
{
    // at() throws std::out_of_range for a cell past the list made by AddEmptyParcels; the indexes
    // are 0-based, the stored numbers 1-based.
    TParcObj& p = *fwParcelResult.at(static_cast<size_t>(aOutCellIndex));
    p.setGentNr(aReplicationIndex + 1);
    p.setRkNr(aRowIndex + 1);
    p.setParcNr(aParcIndex + 1);
    p.setLevels(aFactor1Value, aFactor2Value, aFactor3Value, aFactor4Value);
    p.SetAlmParcType();
}

void TDesignProducerTemplate::AddEmptyParcels()
{
    // Plots get IntNr 1..n and default values otherwise, so SaveCell can fill them by cell index
    // in any order.
    const int n = CalcParcelCount();
    for (int i = 1; i <= n; ++i) {
        auto p = std::make_unique<TParcObj>();
        p->setIntNr(i);
        fwParcelResult.push_back(std::move(p));
    }
}

void TDesignProducerTemplate::HandleRandom(int& randomStart)
{
    // A nonzero start seeds the generator; 0 draws a fresh seed, which is written back so the
    // caller can store it and produce the same design again.
    if (randomStart != 0)
        rng.setSeed(randomStart);
    else
        randomStart = rng.Randomize();
}

QString TDesignProducerTemplate::levelKey() const
{
    // Identifies a level combination in the block lists: levels 2, 1, 3, 0 give "2-1-3-0"; factors
    // out of use stay 0 in every key.
    return QStringLiteral("%1-%2-%3-%4").arg(LF1).arg(LF2).arg(LF3).arg(LF4);
}

void TDesignProducerTemplate::exchangeAtRowEnd(QStringList& blockList, int i, int antParcPrRk, bool aOnlyFirstFactor)
{
    // A row that ends where a block begins has nothing in the block to swap with.
    if (blockList.isEmpty()) return;
    // Entry j of the block list belongs to plot i - size + j, so entry size - a is the plot a
    // places back; a runs from 1 to the block size, so only plots of the current block are picked.
    do {
        const int size = static_cast<int>(blockList.size());
        const int a = rng.Random(size) + 1;
        // The chosen entry takes the current levels, and the caller appends the levels the current
        // plot ends with, so the block list keeps holding the block's levels.
        blockList[size - a] = aOnlyFirstFactor ? QString::number(LF1) : levelKey();
        TParcObj& other = *fwParcelResult.at(static_cast<size_t>(i - a));
        const int o1 = other.LF1(), o2 = other.LF2(), o3 = other.LF3(), o4 = other.LF4();
        // With factor 1 alone randomized, the other factors are the same across the block, so only
        // LF1 changes hands.
        if (aOnlyFirstFactor) {
            other.setLF1(LF1);
            LF1 = o1;
        } else {
            other.setLevels(LF1, LF2, LF3, LF4);
            LF1 = o1;
            LF2 = o2;
            LF3 = o3;
            LF4 = o4;
        }
    } while (FoundNeighbourRow(LF1, i, antParcPrRk, aOnlyFirstFactor) != TFoundType::nej);
}

// ---------------------------------------------------------------------------
// Systematic

void TDesignProducerSystemA::ExecuteDesignProducerAlgo()
{
    // The count includes factors with levels but not in use, so with one factor and f2 = 3 the
    // list runs factor 1's cycle over three times as many plots.
    const int n = CalcParcelCount();
    const int perRow = n / fwRowCount;
    const int perRep = n / fwReplicationCount;
    const int f1 = fwFactor1LedCount, f2 = fwFactor2LedCount, f3 = fwFactor3LedCount, f4 = fwFactor4LedCount;
    // All counters start at 0 and are raised before use, so the first plot gets IntNr 1, row 1,
    // plot 1, replicate 1 and level 1 of each factor in use.
    IntNr = RkNr = GentNr = ParcNr = LF1 = LF2 = LF3 = LF4 = 0;
    for (int i = 0; i < n; ++i) {
        ++IntNr;
        // Factor 2 steps every f1 plots, factor 3 every f1*f2 and factor 4 every f1*f2*f3, giving
        // the combinations in order; checkShape has made those lower counts at least 1. Factors
        // not in use stay 0.
        if (fwFactorCount > 3 && i % (f1 * f2 * f3) == 0) ++LF4;
        if (fwFactorCount > 2 && i % (f1 * f2) == 0) ++LF3;
        if (fwFactorCount > 1 && i % f1 == 0) ++LF2;
        ++LF1;
        if (i % perRow == 0) {
            ++RkNr;
            ParcNr = 0;
            if (i > 0) {
                // Each new row starts half way round the highest factor.
                int* levels[4] = {&LF1, &LF2, &LF3, &LF4};
                const int counts[4] = {f1, f2, f3, f4};
                // k is the highest factor in use; only its level is shifted, the lower factors
                // keep running.
                const int k = std::clamp(fwFactorCount, 1, 4) - 1;
                *levels[k] += counts[k] / 2;
                // Example with one factor, f1 = 4 and 3 rows of 4: at row 2 LF1 has become 5, plus
                // 2 is 7, wrapped to 3, so the row reads 3 4 1 2; at row 3 it is 3 + 2 = 5, less 1
                // for the odd row, so 4 1 2 3.
                if (counts[k] % 2 == 0 && fwRowCount > 2 && counts[k] > 2 && RkNr % 2 == 1) *levels[k] -= 1;
            }
        }
        ++ParcNr;
        if (i % perRep == 0) ++GentNr;
        wrap(LF1, f1);
        wrap(LF2, f2);
        wrap(LF3, f3);
        wrap(LF4, f4);
        AddParcelResult();
    }
}

// ---------------------------------------------------------------------------
// Springer

void TDesignProducerSpringer::ExecuteDesignProducerAlgo()
{
    const int f1 = fwFactor1LedCount;
    // Only factor 1 is laid out, whatever the other counts, and opretSpringer returns this same
    // count.
    const int n = fwReplicationCount * f1;
    const int perRow = n / fwRowCount;
    const int perRep = n / fwReplicationCount;
    IntNr = RkNr = GentNr = ParcNr = LF1 = LF2 = LF3 = LF4 = 0;
    for (int i = 0; i < n; ++i) {
        ++IntNr;
        ++LF1;
        if (i % perRow == 0) {
            ++RkNr;
            ParcNr = 0;
            // With more than one factor the rows simply continue factor 1's cycle.
            if (i > 0 && fwFactorCount == 1) {
                // Two levels back per row; the extra step in the middle row keeps an
                // even-sized square Latin.
                LF1 = LF1 + f1 - 2;
                // Example with f1 = 4 and 4 rows: rows begin at 1, 3, then 4 because row 3 takes
                // the extra step, then 2, giving 1234, 3412, 4123, 2341, where each column also
                // holds every level once; without the step row 3 would repeat row 1.
                if (f1 % 2 == 0 && fwRowCount > 2 && f1 >= fwRowCount && RkNr == fwRowCount / 2 + fwRowCount % 2 + 1)
                    LF1 -= 1;
            }
        }
        ++ParcNr;
        if (i % perRep == 0) ++GentNr;
        wrap(LF1, f1);
        AddParcelResult();
    }
}

// ---------------------------------------------------------------------------
// Factor 1 randomized within blocks

void TDesignProducerRandomFak1::ExecuteDesignProducerAlgo()
{
    // RandomStart goes in as the stored seed or 0 and comes out as the seed used.
    HandleRandom(RandomStart);
    const int n = CalcParcelCount();
    const int perRep = n / fwReplicationCount;
    AntParcPrRk = n / fwRowCount;
    const int p = AntParcPrRk;
    const int f1 = fwFactor1LedCount, f2 = fwFactor2LedCount, f3 = fwFactor3LedCount, f4 = fwFactor4LedCount;
    QStringList blockList;
    bool restart = false;
    // attemptsUsed counts whole layouts; each restart lays out the full design again from where
    // the generator stands.
    attemptsUsed = 0;
    do {
        // The generator is not seeded again, so a stored seed reproduces the restarts too.
        if (++attemptsUsed > MaxRandomAttempts) {
            // The list is cleared before each refusal, so a refused layout leaves no partial
            // design behind.
            fwParcelResult.clear();
            throw EFsDesignError(attemptsExhaustedMessage());
        }
        // LF1 is not reset, as it is drawn anew for each plot.
        IntNr = RkNr = GentNr = ParcNr = LF2 = LF3 = LF4 = 0;
        fwParcelResult.clear();
        restart = false;
        for (int i = 0; i < n && !restart; ++i) {
            ++IntNr;
            if (fwFactorCount > 3 && i % (f1 * f2 * f3) == 0) ++LF4;
            if (fwFactorCount > 2 && i % (f1 * f2) == 0) ++LF3;
            // With two or more factors a block is one run of f1 plots sharing LF2..LF4, and its
            // list of used LF1 values starts over; a new replicate also starts one, the only block
            // boundary with a single factor.
            if (fwFactorCount > 1 && i % f1 == 0) {
                ++LF2;
                blockList.clear();
            }
            if (i % perRep == 0) blockList.clear();

            if (blockList.size() >= f1) {
                fwParcelResult.clear();
                throw EFsDesignError(blockFullMessage());
            }
            int d = 0;
            // Draws until a level unused in the block comes up that either differs from the plot
            // above or sits at a row end. After 100 draws the next free level is taken even if it
            // repeats the plot above, and the whole layout is then redone.
            for (;;) {
                ++d;
                LF1 = rng.Random(f1) + 1;
                if (blockList.contains(QString::number(LF1))) continue;
                if (d > 100) break; // the first free level, even above an equal one
                if (FoundNeighbourRow(LF1, i, p, true) != TFoundType::ja) break;
            }
            if (d > 100) restart = true; // this plot is still placed
            // A repeat at a row end is resolved by swapping with an earlier plot of the block; LF1
            // then holds the swapped-in level, which is appended below.
            if (FoundNeighbourRow(LF1, i, p, true) == TFoundType::inlastrow) exchangeAtRowEnd(blockList, i, p, true);
            blockList.append(QString::number(LF1));

            if (i % p == 0) {
                ++RkNr;
                ParcNr = 0;
                // Rows start half way round the highest factor only when there are no more rows
                // than replicates and at least two factors, so k is 1 or more and the drawn LF1 is
                // never shifted; for an even count at least the row count the middle row adds one
                // step.
                if (i > 0 && fwRowCount <= fwReplicationCount && fwFactorCount >= 2) {
                    int* levels[4] = {&LF1, &LF2, &LF3, &LF4};
                    const int counts[4] = {f1, f2, f3, f4};
                    const int k = std::min(fwFactorCount, 4) - 1;
                    *levels[k] += counts[k] / 2;
                    if (counts[k] % 2 == 0 && fwRowCount > 2 && counts[k] >= fwRowCount &&
                        RkNr == fwRowCount / 2 + fwRowCount % 2 + 1)
                        *levels[k] += 1;
                }
            }
            ++ParcNr;
            if (i % perRep == 0) ++GentNr;
            // LF1 needs no wrap, as it is drawn within 1..f1.
            wrap(LF2, f2);
            wrap(LF3, f3);
            wrap(LF4, f4);
            AddParcelResult();
        }
    } while (restart);
}

// ---------------------------------------------------------------------------
// Fully randomized within the replicate

void TDesignProducerFuldRandom::ExecuteDesignProducerAlgo()
{
    HandleRandom(RandomStart);
    const int f1 = fwFactor1LedCount, f2 = fwFactor2LedCount, f3 = fwFactor3LedCount, f4 = fwFactor4LedCount;
    // Unlike CalcParcelCount, only the factors in use count, matching plotCount(true) in
    // opretFuldRandom; with two factors and f2 = 0 the count is 0, which checkShape has already
    // refused.
    const int n = fwReplicationCount * f1 * (fwFactorCount >= 2 ? f2 : 1) * (fwFactorCount >= 3 ? f3 : 1) *
                  (fwFactorCount >= 4 ? f4 : 1);
    const int p = n / fwRowCount;
    const int perRep = n / fwReplicationCount;
    QStringList blockList;
    bool restart = false;
    attemptsUsed = 0;
    do {
        if (++attemptsUsed > MaxRandomAttempts) {
            fwParcelResult.clear();
            throw EFsDesignError(attemptsExhaustedMessage());
        }
        IntNr = RkNr = GentNr = ParcNr = LF2 = LF3 = LF4 = 0;
        fwParcelResult.clear();
        restart = false;
        for (int i = 0; i < n && !restart; ++i) {
            ++IntNr;
            // The whole replicate is the block, and a replicate has exactly one plot per level
            // combination in use, so each key occurs once per replicate.
            if (i % perRep == 0) blockList.clear();
            if (blockList.size() >= perRep) {
                fwParcelResult.clear();
                throw EFsDesignError(blockFullMessage());
            }
            int d = 0;
            // Every factor in use is drawn on each try; FoundNeighbourRow compares all four here,
            // so the plot above counts as a repeat only if it matches in every factor.
            for (;;) {
                ++d;
                LF1 = rng.Random(f1) + 1;
                if (fwFactorCount > 1) LF2 = rng.Random(f2) + 1;
                if (fwFactorCount > 2) LF3 = rng.Random(f3) + 1;
                if (fwFactorCount > 3) LF4 = rng.Random(f4) + 1;
                if (blockList.contains(levelKey())) continue;
                if (d > 100) break;
                if (FoundNeighbourRow(LF1, i, p, false) != TFoundType::ja) break;
            }
            if (d > 100) restart = true;
            if (FoundNeighbourRow(LF1, i, p, false) == TFoundType::inlastrow) exchangeAtRowEnd(blockList, i, p, false);
            blockList.append(levelKey());
            // No row shift is needed, as all levels are drawn afresh for each plot.
            if (i % p == 0) {
                ++RkNr;
                ParcNr = 0;
            }
            ++ParcNr;
            if (i % perRep == 0) ++GentNr;
            AddParcelResult();
        }
    } while (restart);
}

// ---------------------------------------------------------------------------
// Strip plot

TDesignProducerStripPlot::TDesignProducerStripPlot(int aRepetitionCount, int aVertCount, int aHorzCount, int aRowCount,
                                                   TParcObjList& aParcelResult)
    : TDesignProducerTemplate(2, aRepetitionCount, aVertCount, aHorzCount, 0, 0, aRowCount, aParcelResult)
{
}

void TDesignProducerStripPlot::ExecuteDesignProducerAlgo()
{
    // Factor 1 holds the vertical levels and factor 2 the horizontal ones, as the constructor
    // passes them; this layout makes its own checks because OpretStripPlot calls no checkShape.
    const int v = fwFactor1LedCount, h = fwFactor2LedCount, r = fwReplicationCount, w = fwRowCount;
    if (r < 1)
        throw EFsDesignError(designRefusal("string.gentagelserMindstEn", "Antal gentagelser skal være mindst 1"));
    if (w < 1) throw EFsDesignError(designRefusal("string.raekkerMindstEn", "Antal rækker skal være mindst 1"));
    if (v < 1 || h < 1)
        throw EFsDesignError(designRefusal("string.mindstEtLedF12", "Mindst 1 led i faktor 1 og 2 krævet"));
    // Replicates side by side in the same H rows, or each in its own H rows.
    // The rule's own wording goes to the log; the person reads the rows that would do.
    if (!(h == w || h * r == w)) {
        qCInfo(lcDesignProducer).noquote()
            << QStringLiteral("Number of rows (%1) not ok with aRepetitionCount (%2) and aLedFactorHorzCount(%3). "
                              "aRowCount must be equal to aLedFactorHorzCount or aRowCount / aRepetitionCount must "
                              "be equal to aLedFactorHorzCount")
                   .arg(w)
                   .arg(r)
                   .arg(h);
        // With one replicate the two allowed row counts, h and h * 1, coincide, so only one is
        // offered.
        if (r == 1)
            throw EFsDesignError(designRefusal("string.stripPlotRaekkerEnGentagelse",
                                               "Strip plot-designet kan ikke lægges ud, når antal rækker er %1: med "
                                               "én gentagelse og %2 led i faktor 2 skal antal rækker være %2.")
                                     .arg(w)
                                     .arg(h));
        throw EFsDesignError(designRefusal("string.stripPlotRaekker",
                                           "Strip plot-designet kan ikke lægges ud, når antal rækker er %1: med %2 "
                                           "gentagelser og %3 led i faktor 2 skal antal rækker være %3 "
                                           "(gentagelserne side om side) eller %4 (hver gentagelse i sine egne "
                                           "rækker).")
                                 .arg(w)
                                 .arg(r)
                                 .arg(h)
                                 .arg(static_cast<long long>(h) * r));
    }
    // Seeding happens only for an accepted shape; a refusal also skips the write-back in
    // OpretStripPlot, so the caller's seed stays as it was.
    HandleRandom(RandomStart);

    fFactorVertLedIds.clear();
    for (int rep = 0; rep < r; ++rep) {
        QList<int> perm;
        // Collects distinct random levels until all v are in, giving each replicate its own random
        // order of the vertical levels, stored flat as rep * v + vi.
        while (perm.size() < v) {
            const int level = rng.Random(v) + 1;
            if (!perm.contains(level)) perm.append(level);
        }
        fFactorVertLedIds.append(perm);
    }
    fFactorHorzLedIds.clear();
    for (int rep = 0; rep < r; ++rep)
        for (int x = 0; x < h; ++x)
            fFactorHorzLedIds.append(((x - rep) % h + h) % h + 1); // the first order shifted right by rep

    // The cells below are filled by index, not in order, so the full list must exist first; its
    // size v * h * r equals n.
    AddEmptyParcels();
    const int n = v * h * r;
    for (int rep = 0; rep < r; ++rep)
        for (int hi = 0; hi < h; ++hi)
            for (int vi = 0; vi < v; ++vi) {
                // x is the row and y the position in it. With h < w each replicate has its own h
                // rows; with h == w the replicates sit side by side, y moving v places per
                // replicate. Example v = 2, h = 3, r = 2, w = 3: 4 plots per row; replicate 1, hi
                // 2, vi 1 gives x 2, y 3, cell 3 + 4 * 2 = 11, the last.
                const int x = h < w ? hi + h * rep : hi % w;
                const int y = h == w ? vi + v * rep : vi;
                const int cell = y + (n / w) * x;
                qCDebug(lcDesignProducer) << "lCellIndex =" << cell;
                SaveCell(cell, rep, x, y, fFactorVertLedIds.at(rep * v + vi), fFactorHorzLedIds.at(rep * h + hi), 0, 0);
            }

    QStringList vert, horz;
    for (int x : fFactorVertLedIds)
        vert << QString::number(x);
    for (int x : fFactorHorzLedIds)
        horz << QString::number(x);
    qCDebug(lcDesignProducer).noquote() << "LFactorVert: " + vert.join(QStringLiteral(", "));
    qCDebug(lcDesignProducer).noquote() << "LFactorHorz: " + horz.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------------------
// TDesignProducer

int TDesignProducer::opretSystema(const TDesignParams& d, TParcObjList& aResultatParcelListe)
{
    // Checked with every factor that has levels counted, the same count the systematic layout
    // makes.
    checkShape(d.antFak, d.antGent, d.antLedF1, d.antLedF2, d.antLedF3, d.antLedF4, d.antRaek,
               plotCount(false, d.antFak, d.antGent, d.antLedF1, d.antLedF2, d.antLedF3, d.antLedF4));
    TDesignProducerSystemA p(d.antFak, d.antGent, d.antLedF1, d.antLedF2, d.antLedF3, d.antLedF4, d.antRaek,
                             aResultatParcelListe);
    p.ExecuteDesignProducerAlgo();
    return p.ResultingParcelCount();
}

int TDesignProducer::opretSpringer(const TDesignParams& d, TParcObjList& aResultatParcelListe)
{
    // Only factor 1 and the replicates count here, passed as one factor, so no other factor count
    // is checked.
    checkShape(1, d.antGent, d.antLedF1, 0, 0, 0, d.antRaek, static_cast<long long>(d.antGent) * d.antLedF1);
    TDesignProducerSpringer p(d.antFak, d.antGent, d.antLedF1, d.antLedF2, d.antLedF3, d.antLedF4, d.antRaek,
                              aResultatParcelListe);
    p.ExecuteDesignProducerAlgo();
    return d.antGent * d.antLedF1;
}

int TDesignProducer::opretRandomFak1(TDesignParams& d, TParcObjList& aResultatParcelListe)
{
    // The factor-count check comes first so its own message shows instead of a block-full refusal
    // during the draw.
    checkFactorLevels(d.antFak, d.antLedF2, d.antLedF3, d.antLedF4);
    checkShape(d.antFak, d.antGent, d.antLedF1, d.antLedF2, d.antLedF3, d.antLedF4, d.antRaek,
               plotCount(false, d.antFak, d.antGent, d.antLedF1, d.antLedF2, d.antLedF3, d.antLedF4));
    TDesignProducerRandomFak1 p(d.antFak, d.antGent, d.antLedF1, d.antLedF2, d.antLedF3, d.antLedF4, d.antRaek,
                                aResultatParcelListe);
    // The seed goes in, and the one used comes back into the parameters for storing.
    p.RandomStart = d.randomStart;
    p.ExecuteDesignProducerAlgo();
    d.randomStart = p.RandomStart;
    return p.ResultingParcelCount();
}

int TDesignProducer::opretFuldRandom(TDesignParams& d, TParcObjList& aResultatParcelListe)
{
    checkShape(d.antFak, d.antGent, d.antLedF1, d.antLedF2, d.antLedF3, d.antLedF4, d.antRaek,
               plotCount(true, d.antFak, d.antGent, d.antLedF1, d.antLedF2, d.antLedF3, d.antLedF4));
    TDesignProducerFuldRandom p(d.antFak, d.antGent, d.antLedF1, d.antLedF2, d.antLedF3, d.antLedF4, d.antRaek,
                                aResultatParcelListe);
    p.RandomStart = d.randomStart;
    p.ExecuteDesignProducerAlgo();
    d.randomStart = p.RandomStart;
    // Returns the list size, since this layout counts only the factors in use.
    return static_cast<int>(aResultatParcelListe.size());
}

int TDesignProducer::opretAlphaFak1(TDesignParams& d, TParcObjList& aResultatParcelListe)
{
    // Until setLibraryProducer is called the pointer is null, so these designs are refused
    // instead.
    if (!libraryProducer())
        throw EFsDesignError(designRefusal("string.alfaUdenBibliotek",
                                           "Alfa-designs kan ikke dannes: designbiblioteket er ikke indlæst."));
    return libraryProducer()->opretAlphaFak1(d, aResultatParcelListe);
}

int TDesignProducer::opretRowColFak1(TDesignParams& d, TParcObjList& aResultatParcelListe)
{
    if (!libraryProducer())
        throw EFsDesignError(designRefusal("string.raekkeSoejleUdenBibliotek",
                                           "Række-søjle-designs kan ikke dannes: designbiblioteket er ikke indlæst."));
    return libraryProducer()->opretRowColFak1(d, aResultatParcelListe);
}

int TDesignProducer::OpretStripPlot(TDesignParams& d, TParcObjList& aResultParcelResult)
{
    // Strip plots take the replicates, factor 1 as vertical and factor 2 as horizontal levels, and
    // the rows; the layout checks them itself.
    TDesignProducerStripPlot p(d.antGent, d.antLedF1, d.antLedF2, d.antRaek, aResultParcelResult);
    p.RandomStart = d.randomStart;
    p.ExecuteDesignProducerAlgo();
    d.randomStart = p.RandomStart;
    return static_cast<int>(aResultParcelResult.size());
}

void TDesignProducer::setLibraryProducer(ILibraryDesignProducer* producer)
{
    // Replaces any earlier producer; a null pointer makes the alpha and row-column designs refuse
    // again.
    libraryProducer() = producer;
}

std::unique_ptr<IDesignProducer> DesignProducer()
{
    // Each call gives a new producer; all of them share the one library producer.
    return std::make_unique<TDesignProducer>();
}

} // namespace fennaro
