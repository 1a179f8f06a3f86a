/*
 * Implements the plot list of a field design: it maps stored design codes to methods, checks a
 * method's parameter rules, and has a producer fill the list in makeDesign. After production, the
 * guard operations insert guard plots and shift each plot's internal number (IntNr) and position
 * in its row (ParcNr). Removals renumber the list from scratch, and the route and guard-free
 * numbers are recomputed last. Guard insertion and renumbering assume the list is ordered row by
 * row, with each group's plots contiguous. makeDesignWithGuards runs the steps in the order
 * callers need.
 */
#include "FsDesign.h"

#include "DesignErrors.h"
#include "DesignProducer.h"

#include <algorithm>
#include <map>

namespace fennaro {

TParcford parcfordFromKode(int aParcFordKode, const QString& aSplitPlot, TParcford aCurrent)
{
    // No code maps to rowcolfak1, so that method is only reached by setting it directly.
    switch (aParcFordKode) {
    case 4:
        return TParcford::systema;
    case 3:
        return TParcford::springer;
    case 2:
        return aSplitPlot == QStringLiteral("Ja") ? TParcford::fuldRandom : TParcford::randomfak1;
    case 1:
        return TParcford::alphafak1;
    case 6:
        return TParcford::StripPlot;
    default:
        return aCurrent;
    }
}

// The rules are tested in order and the first one broken throws, so a caller sees only one refusal
// at a time.
void checkDesignRules(TParcford aMethod, int aAntFak, int aAntGent, int aAntLedF1, int aAntLedF2, int aAntLedF3,
                      int aAntLedF4, int aAntRaek)
{
    auto fail = [](const char* name, const char* text) { throw EFsDesignError(designRefusal(name, text)); };
    switch (aMethod) {
    case TParcford::systema:
    case TParcford::randomfak1:
    case TParcford::fuldRandom:
        // Without these the layouts divide by zero or have no factor to lay out.
        if (aAntFak < 1 || aAntFak > 4) fail("string.antalFaktorer", "Antal faktorer skal være fra 1 til 4");
        if (aAntRaek < 1) fail("string.raekkerMindstEn", "Antal rækker skal være mindst 1");
        if (aAntGent < 1) fail("string.gentagelserMindstEn", "Antal gentagelser skal være mindst 1");
        if (aAntFak == 1 && (aAntLedF2 > 1 || aAntLedF3 > 1 || aAntLedF4 > 1))
            fail("string.forMangeLedF234", "For mange led i faktor 2, 3 eller 4");
        if (aAntFak == 2 && (aAntLedF3 > 1 || aAntLedF4 > 1))
            fail("string.forMangeLedF34", "For mange led i faktor 3 eller 4");
        if (aAntFak == 3 && aAntLedF4 > 1) fail("string.forMangeLedF4", "For mange led i faktor 4");
        if (aAntFak == 1 && aAntLedF1 < 2) fail("string.mindst2LedF1", "Mindst 2 led i faktor 1 krævet");
        if (aAntFak == 2 && (aAntLedF1 < 2 || aAntLedF2 < 2))
            fail("string.mindst2LedF12", "Mindst 2 led i faktor 1 og 2 krævet");
        if (aAntFak == 3 && (aAntLedF1 < 2 || aAntLedF2 < 2 || aAntLedF3 < 2))
            fail("string.mindst2LedF123", "Mindst 2 led i faktor 1, 2 og 3 krævet");
        if (aAntFak == 4 && (aAntLedF1 < 2 || aAntLedF2 < 2 || aAntLedF3 < 2 || aAntLedF4 < 2))
            fail("string.mindst2LedF1234", "Mindst 2 led i faktor 1, 2, 3 og 4 krævet");
        // antRaek was already checked to be at least 1 above, so this modulo cannot divide by
        // zero; for example, 6 replicates on 3 rows pass, while 4 on 3 are refused.
        if (aAntGent % aAntRaek != 0)
            fail("string.raekkerGaarOpIGentagelser", "Antal rækker skal \"gå op i\" antal gentagelser");
        break;
    case TParcford::springer:
        if (aAntFak != 1 || aAntLedF2 > 1 || aAntLedF3 > 1 || aAntLedF4 > 1)
            fail("string.kunEnFaktorKvadrat", "Kun en faktor er tilladt i kvadratforsøg");
        // A Latin-square layout: levels, replicates and rows must all match, e.g. 5, 5 and 5.
        if (aAntLedF1 != aAntGent || aAntLedF1 != aAntRaek)
            fail("string.kvadratSammeAntal", "Antal led, antal gentagelser og antal rækker skal være det samme");
        // Reached only when the counts are equal, so this refuses the case where all of them are
        // 0.
        if (aAntRaek < 1) fail("string.raekkerMindstEn", "Antal rækker skal være mindst 1");
        break;
    case TParcford::alphafak1:
    case TParcford::rowcolfak1:
    case TParcford::StripPlot:
        // These methods have no rules here.
        break;
    }
}

// ---------------------------------------------------------------------------

int TParcList::antDelblok() const
{
    if (m_antLedDelblok == 0) return 0;
    // Rounds up: 20 levels at 6 per mini-block give (20 + 5) / 6 = 4 mini-blocks.
    return (m_antLedF[0] + m_antLedDelblok - 1) / m_antLedDelblok;
}

double TParcList::stageTime() const
{
    // Levels / 240 minutes: 60 levels give 0.25.
    return TDesignProducer::getStageTime(m_antLedF[0]);
}

void TParcList::ClearItems()
{
    m_pList.clear();
}

void TParcList::AddItem(std::unique_ptr<TParcObj> parc)
{
    m_pList.push_back(std::move(parc));
    // Only AddItem counts plots; every insertAt caller raises m_antParc itself.
    ++m_antParc;
}

void TParcList::insertAt(int pos, std::unique_ptr<TParcObj> parc)
{
    m_pList.insert(m_pList.begin() + pos, std::move(parc));
}

void TParcList::checkLegal() const
{
    checkDesignRules(m_parcford, m_antFak, m_antGent, m_antLedF[0], m_antLedF[1], m_antLedF[2], m_antLedF[3],
                     m_antRaek);
}

TDesignParams TParcList::designParams() const
{
    TDesignParams d;
    d.antFak = m_antFak;
    d.antGent = m_antGent;
    d.antLedF1 = m_antLedF[0];
    d.antLedF2 = m_antLedF[1];
    d.antLedF3 = m_antLedF[2];
    d.antLedF4 = m_antLedF[3];
    d.antRaek = m_antRaek;
    d.antDelBlok = antDelblok();
    d.antLedDelblok = m_antLedDelblok;
    d.latinized = m_latinized;
    d.randomStart = m_randomStart;
    d.logfil = m_logfil;
    return d;
}

void TParcList::makeDesign()
{
    // ClearItems leaves the count, so it is reset separately.
    ClearItems();
    m_antParc = 0;
    std::unique_ptr<IDesignProducer> producer = DesignProducer();
    TDesignParams d = designParams();
    try {
        switch (m_parcford) {
        case TParcford::systema:
            m_antParc = producer->opretSystema(d, m_pList);
            break;
        case TParcford::springer:
            m_antParc = producer->opretSpringer(d, m_pList);
            break;
        case TParcford::randomfak1:
            m_antParc = producer->opretRandomFak1(d, m_pList);
            break;
        case TParcford::fuldRandom:
            m_antParc = producer->opretFuldRandom(d, m_pList);
            break;
        case TParcford::alphafak1:
            m_antParc = producer->opretAlphaFak1(d, m_pList);
            break;
        case TParcford::rowcolfak1:
            m_antParc = producer->opretRowColFak1(d, m_pList);
            break;
        case TParcford::StripPlot:
            m_antParc = producer->OpretStripPlot(d, m_pList);
            break;
        }
        // The seed and listing file are copied back only after a successful production, so a
        // stored seed always matches the plots in the list.
        m_randomStart = d.randomStart;
        m_logfil = d.logfil;
    } catch (...) {
        // No half-made design is left behind.
        ClearItems();
        m_antParc = 0;
        throw;
    }
    // Guard-free numbers are set here so a design made without guards is already numbered.
    SetAllParcelsUdenVaernNr();
}

void makeStoredDesign(TParcList& aList, const TStoredDesign& s)
{
    aList.setAntGent(s.antGent);
    aList.setAntLedF1(s.antLedF[0]);
    aList.setAntLedF2(s.antLedF[1]);
    aList.setAntLedF3(s.antLedF[2]);
    aList.setAntLedF4(s.antLedF[3]);
    // At least one row, since the guard code divides by the row count.
    aList.setAntRaek(std::max(1, s.antRaek));
    aList.setRandomStart(s.randomStart);
    aList.setAntFak(s.antFak);
    // An unknown code falls back to the systematic layout.
    aList.setParcford(parcfordFromKode(s.parcfordKode, s.splitPlot, TParcford::systema));
    if (s.parcfordKode == 6) aList.setLatinized(s.latinized == QLatin1String("Ja"));
    // Alpha designs made from stored data always use 6 treatments per mini-block.
    if (aList.parcford() == TParcford::alphafak1) aList.setAntLedDelblok(6);
    aList.makeDesignWithGuards(s.vaernKode);
}

void TParcList::makeDesignWithGuards(int aVaernKode)
{
    makeDesign();
    // Codes other than the four guard kinds, such as 0, add no guards. Before-block guards are
    // inserted before the after-block ones, which skip existing guards.
    switch (aVaernKode) {
    case vkFoerOgEfterBlok:
        addVaernFoer();
        addVaernEfter();
        break;
    case vkFoerBlok:
        addVaernFoer();
        break;
    case vkFoerOgEfterRaekke:
        addVaernFoerRaekke();
        addVaernEfterRaekke();
        break;
    case vkFoerRaekke:
        addVaernFoerRaekke();
        break;
    default:
        break;
    }
    // Renumbered after the guards because newVaern does not set the guard-free number; this marks
    // the inserted guards as having none.
    SetAllParcelsUdenVaernNr();
    SetAllParcelsRuteNr();
}

// ---------------------------------------------------------------------------
// Guards

bool TParcList::sameGroup(const TParcObj& a, const TParcObj& b) const
{
    // A group is one block: the same replicate and, except in fully randomized layouts, the same
    // levels of factors 2 to 4, so only factor 1 varies inside it.
    if (a.GentNr() != b.GentNr()) return false;
    if (m_parcford == TParcford::fuldRandom) return true;
    return a.LF2() == b.LF2() && a.LF3() == b.LF3() && a.LF4() == b.LF4();
}

int TParcList::groupCount() const
{
    // The number of such groups, which is also the number of guards one guard per block adds; an
    // antFak outside 1 to 4 gives 0.
    if (m_parcford == TParcford::fuldRandom || m_antFak == 1) return m_antGent;
    switch (m_antFak) {
    case 2:
        return m_antGent * m_antLedF[1];
    case 3:
        return m_antGent * m_antLedF[1] * m_antLedF[2];
    case 4:
        return m_antGent * m_antLedF[1] * m_antLedF[2] * m_antLedF[3];
    default:
        return 0;
    }
}

std::unique_ptr<TParcObj> TParcList::newVaern(const TParcObj& like) const
{
    // A guard sits in its neighbour's row, replicate and mini-block, with all factor levels at 0.
    auto g = std::make_unique<TParcObj>();
    g->setRkNr(like.RkNr());
    g->setGentNr(like.GentNr());
    g->setDelBlok(like.DelBlok());
    g->setLevels(0, 0, 0, 0);
    g->SetVaernParcType();
    return g;
}

void TParcList::addVaernFoer()
{
    // n is the number of guards still to insert, which is also how far every plot not yet visited
    // moves in IntNr. a is the number of groups per row, and s is how far a plot moves in ParcNr
    // within its row.
    int n = groupCount();
    const int a = m_antRaek > 0 ? n / m_antRaek : 0;
    int s = a;
    int i = Count() - 1;
    try {
        // Walking backwards means an insert at i never moves a plot that is still to be visited.
        // Example with 2 rows of two 3-plot groups: each row becomes guard 1, plots 2 to 4, guard
        // 5, plots 6 to 8.
        for (; i >= 0; --i) {
            TParcObj& p = ParcObj(i);
            const TParcObj* q = i > 0 ? &ParcObj(i - 1) : nullptr;
            p.setIntNr(p.IntNr() + n);
            p.setParcNr(p.ParcNr() + s);
            if (q && sameGroup(*q, p)) continue;
            auto g = newVaern(p);
            g->setIntNr(p.IntNr() - 1);
            g->setParcNr(p.ParcNr() - 1);
            const bool newRow = q && q->RkNr() != p.RkNr();
            insertAt(i, std::move(g));
            ++m_antParc;
            --n;
            // Crossing into the previous row restores that row's full shift of a guards.
            s = newRow ? a : s - 1;
        }
    } catch (const std::exception&) {
        throw EFsDesignError(QStringLiteral("Error 4356465 on iteration no = %1").arg(i + 1));
    }
}

void TParcList::addVaernEfter()
{
    int n = groupCount();
    const int a = m_antRaek > 0 ? n / m_antRaek : 0;
    int s = a;
    for (int i = Count() - 1; i >= 0; --i) {
        TParcObj& p = ParcObj(i);
        const TParcObj* next = i + 1 < Count() ? &ParcObj(i + 1) : nullptr;
        p.setIntNr(p.IntNr() + n);
        p.setParcNr(p.ParcNr() + s);
        // Skipping guards stops a before-block guard from getting a guard of its own, which in
        // fully randomized layouts it would otherwise get because only the replicate is compared.
        if (next && (p.isVaern() || sameGroup(p, *next))) continue;
        auto g = newVaern(p);
        // p was shifted by s, which was left at the next row's value, so the guard and p are
        // shifted to this row's a - 1 earlier guards. In the 2-row example, each row ends 1 to 3,
        // guard 4, 5 to 7, guard 8.
        if (next && next->RkNr() != p.RkNr()) {
            // p ends its row
            g->setParcNr(p.ParcNr() + a);
            s = a - 1;
            p.setParcNr(p.ParcNr() + s);
        } else {
            g->setParcNr(p.ParcNr());
            s = s - 1;
            p.setParcNr(p.ParcNr() - 1);
        }
        g->setIntNr(p.IntNr());
        p.setIntNr(p.IntNr() - 1);
        insertAt(i + 1, std::move(g));
        ++m_antParc;
        --n;
    }
}

void TParcList::addVaernFoerRaekke()
{
    int n = m_antRaek;
    const int s = 1;
    for (int i = Count() - 1; i >= 0; --i) {
        TParcObj& p = ParcObj(i);
        const TParcObj* q = i > 0 ? &ParcObj(i - 1) : nullptr;
        p.setIntNr(p.IntNr() + n);
        // Every row gains exactly one guard at its start, so every treatment plot moves one
        // position.
        p.setParcNr(p.ParcNr() + s);
        if (q && q->RkNr() == p.RkNr()) continue;
        auto g = newVaern(p);
        g->setIntNr(p.IntNr() - 1);
        g->setParcNr(p.ParcNr() - 1);
        insertAt(i, std::move(g));
        ++m_antParc;
        --n;
    }
}

void TParcList::addVaernEfterRaekke()
{
    int n = m_antRaek;
    int s = 1;
    for (int i = Count() - 1; i >= 0; --i) {
        TParcObj& p = ParcObj(i);
        const TParcObj* next = i + 1 < Count() ? &ParcObj(i + 1) : nullptr;
        p.setIntNr(p.IntNr() + n);
        p.setParcNr(p.ParcNr() + s);
        // Only a row's last plot gets a guard after it.
        if (next && (p.isVaern() || next->RkNr() == p.RkNr())) continue;
        auto g = newVaern(p);
        if (next) {
            g->setParcNr(p.ParcNr() + 1);
        } else {
            g->setParcNr(p.ParcNr());
            // Only the list's last plot had the +1 of s applied; it is taken back here, and s
            // becomes 0 for every earlier plot.
            p.setParcNr(p.ParcNr() - 1);
        }
        s = 0;
        g->setIntNr(p.IntNr());
        p.setIntNr(p.IntNr() - 1);
        insertAt(i + 1, std::move(g));
        ++m_antParc;
        --n;
    }
}

void TParcList::addVaerneRaekke(int aParcnr, bool aBefore)
{
    // The column must lie within a row: 24 plots on 3 rows allow columns 1 to 8.
    if (m_antRaek < 1 || aParcnr < 1 || aParcnr > static_cast<double>(m_antParc) / m_antRaek)
        throw EFsDesignError(designRefusal("string.vaernUdenforForsoeg",
                                           "Du prøver at indsætte værn i en parcel udenfor forsøgets antal. "
                                           "Forsøget har %1 parceller.")
                                 .arg(m_antParc));
    int n = m_antRaek;
    // One guard is inserted in every row that has a plot at column aParcnr; later columns move one
    // place, and n counts the guards still to come before each plot.
    for (int i = Count() - 1; i >= 0; --i) {
        TParcObj& p = ParcObj(i);
        if (p.ParcNr() != aParcnr) {
            p.setIntNr(p.IntNr() + n);
            if (p.ParcNr() > aParcnr) p.setParcNr(p.ParcNr() + 1);
            continue;
        }
        auto g = newVaern(p);
        ++m_antParc;
        if (aBefore) {
            g->setParcNr(p.ParcNr());
            p.setParcNr(p.ParcNr() + 1);
            p.setIntNr(p.IntNr() + n);
            // The guard goes before p, so it takes p's old column and the IntNr just below p.
            g->setIntNr(p.IntNr() - 1);
            --n;
            insertAt(i, std::move(g));
        } else {
            g->setParcNr(p.ParcNr() + 1);
            // The guard goes after p, so p's IntNr does not count this row's guard.
            --n;
            p.setIntNr(p.IntNr() + n);
            g->setIntNr(p.IntNr() + 1);
            insertAt(i + 1, std::move(g));
        }
    }
}

// ---------------------------------------------------------------------------
// Removals and renumbering

int TParcList::plotsPerRow() const
{
    // The maximum with 1 keeps zero rows from dividing by zero.
    return m_antParc / std::max(m_antRaek, 1);
}

void TParcList::renumberAfterRemoval()
{
    const int r = plotsPerRow();
    if (r <= 0) return;
    for (int p = 0; p < Count(); ++p) {
        ParcObj(p).setIntNr(p + 1);
        // Assumes full rows: with 5 plots per row, positions 5 and 6 become columns 5 and 1.
        const int nr = (p + 1) % r;
        ParcObj(p).setParcNr(nr == 0 ? r : nr);
    }
}

namespace {
template <typename Pred> int removeIf(TParcObjList& list, Pred pred)
{
    const auto before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return pred(*p); }), list.end());
    // Returns the number removed so callers can lower m_antParc by it.
    return static_cast<int>(before - list.size());
}
} // namespace

void TParcList::deleteVaerneRaekke(int aParcnr)
{
    // Only a position of guard plots goes; treatment plots are never removed with it.
    for (const auto& p : m_pList)
        if (p->ParcNr() == aParcnr && !p->isVaern())
            throw EFsDesignError(designRefusal("string.ikkeVaerneraekke",
                                               "Parcel nr. %1 rummer forsøgsparceller og er ikke en værnerække")
                                     .arg(aParcnr));
    // Only the guards at that column are removed, and renumbering uses the lowered count.
    m_antParc -= removeIf(m_pList, [aParcnr](const TParcObj& p) { return p.ParcNr() == aParcnr && p.isVaern(); });
    renumberAfterRemoval();
}

void TParcList::removeVaerneRaekker()
{
    m_antParc -= removeIf(m_pList, [](const TParcObj& p) { return p.isVaern(); });
    renumberAfterRemoval();
}

void TParcList::addVaernTommeLed()
{
    for (auto& p : m_pList)
        if (p->LF1() == 0 && !p->isVaern()) p->SetAlphaVaernParcType();
}

void TParcList::removeTommeLed()
{
    m_antParc -= removeIf(m_pList, [](const TParcObj& p) { return p.LF1() == 0 && !p.isVaern(); });
    renumberAfterRemoval();
}

void TParcList::moveSmallBlockBottom()
{
    const int gentCount = m_antGent;
    const int ledF2Count = m_antLedF[1] == 0 ? 1 : m_antLedF[1];
    for (int g = 1; g <= gentCount; ++g) {
        for (int j = 1; j <= ledF2Count; ++j) {
            int first = 0, last = 0;
            // The range is the first contiguous run of plots of replicate g, limited to factor-2
            // level j when there are two factors.
            if (m_antFak == 1 || m_antFak == 2) {
                auto inRange = [&](const TParcObj& p) { return p.GentNr() == g && (m_antFak == 1 || p.LF2() == j); };
                first = -1;
                for (int i = 0; i < Count(); ++i)
                    if (inRange(ParcObj(i))) {
                        first = i;
                        break;
                    }
                if (first < 0) continue;
                last = first;
                while (last + 1 < Count() && inRange(ParcObj(last + 1)))
                    ++last;
            }
            // Counts per mini-block number of the range; numbers outside 1..antDelblok
            // are counted as well, so they keep their plots together.
            std::map<int, int> counts;
            for (int i = first; i <= last; ++i)
                ++counts[ParcObj(i).DelBlok()];
            int m = 0;
            for (const auto& [nr, c] : counts)
                m = std::max(m, c);
            // Shortened mini-blocks go after the full ones, each side in its old order.
            std::stable_partition(m_pList.begin() + first, m_pList.begin() + last + 1,
                                  [&](const auto& p) { return counts[p->DelBlok()] >= m; });
            int k = 0, b = 1;
            for (int i = first; i <= last; ++i) {
                TParcObj& p = ParcObj(i);
                // The size is looked up under the plot's old mini-block number before it is
                // overwritten, so the reordered example is renumbered as blocks 1, 2 and 3 of 6, 6
                // and 4 plots.
                if (k >= counts[p.DelBlok()]) {
                    k = 0;
                    ++b;
                }
                p.setDelBlok(b);
                ++k;
            }
        }
    }
    const int r = plotsPerRow();
    if (r <= 0) return;
    int row = 1;
    for (int p = 0; p < Count(); ++p) {
        TParcObj& parc = ParcObj(p);
        parc.setIntNr(p + 1);
        // ParcNr restarts at 1 every r plots, row by row.
        parc.setParcNr(p - (row - 1) * r + 1);
        if (parc.IntNr() % r == 0) ++row;
    }
}

// ---------------------------------------------------------------------------
// Shading and numbering

void TParcList::updateDelblokInverse()
{
    int c = 0;
    int prevDelblok = 0;
    for (int i = 0; i < Count(); ++i) {
        TParcObj& p = ParcObj(i);
        // c counts mini-block changes from the start of each row.
        if (i == 0 || ParcObj(i - 1).RkNr() != p.RkNr()) {
            c = 0;
            prevDelblok = p.DelBlok();
        }
        if (p.DelBlok() != prevDelblok) ++c;
        prevDelblok = p.DelBlok();
        // Shading alternates at each change and starts opposite on odd and even rows: mini-blocks
        // 1,1,2,2,3 in row 1 give true,true,false,false,true, and row 2 gives the inverse.
        p.setDelBlokInverse(p.RkNr() % 2 != 0 ? c % 2 == 0 : c % 2 != 0);
    }
}

void TParcList::SetAllParcelsRuteNr()
{
    if (m_parcford == TParcford::StripPlot) {
        // 100 per replicate whatever the number of plots, counted in internal-number order.
        std::map<int, std::vector<int>> intNrs;
        for (const auto& p : m_pList)
            intNrs[p->GentNr()].push_back(p->IntNr());
        for (auto& [gent, v] : intNrs)
            std::sort(v.begin(), v.end());
        for (auto& p : m_pList) {
            const std::vector<int>& v = intNrs[p->GentNr()];
            // The count of smaller IntNrs in the replicate, so replicate 2's first plot in IntNr
            // order gets 201.
            const int smaller = static_cast<int>(std::lower_bound(v.begin(), v.end(), p->IntNr()) - v.begin());
            p->setRuteNr(100 * p->GentNr() + 1 + smaller);
        }
        return;
    }
    // Lists of more than 100 plots count from 1000 per replicate, e.g. 3001 for replicate 3. The
    // count restarts at every change of replicate in list order.
    const int base = Count() > 100 ? 1000 : 100;
    int nr = 0;
    for (int i = 0; i < Count(); ++i) {
        TParcObj& p = ParcObj(i);
        if (i == 0 || ParcObj(i - 1).GentNr() != p.GentNr())
            nr = base * p.GentNr() + 1;
        else
            ++nr;
        p.setRuteNr(nr);
    }
}

void TParcList::SetAllParcelsUdenVaernNr()
{
    int nr = 0;
    for (auto& p : m_pList) {
        // Numbered consecutively in list order; alpha guards count as treatment plots here.
        if (p->NotVaernOrAlphaVaern())
            p->setUdenVaernNr(++nr);
        else
            p->setUdenVaernNrDefined(false);
    }
}

QString TParcList::vaerneListe()
{
    m_vaernParcList.clear();
    for (const auto& p : m_pList)
        if (p->RkNr() == 1 && p->isVaern())
            m_vaernParcList << QStringLiteral("%1").arg(p->ParcNr(), 3, 10, QLatin1Char('0'));
    m_vaernParcList.sort();
    return m_vaernParcList.join(QLatin1Char(';'));
}

// ---------------------------------------------------------------------------
// Plot dataset

void TParcList::saveToDataSet(IPlotDataSet& aDataSet, int aKardexId) const
{
    aDataSet.first();
    // Deletes from the first record until the dataset is empty or at its end, then appends every
    // plot.
    while (!aDataSet.isEmpty() && !aDataSet.eof())
        aDataSet.deleteRecord();
    for (const auto& p : m_pList)
        p->AddToDataSet(aDataSet, aKardexId);
}

void TParcList::loadFromDataSet(IPlotDataSet& aDataSet, bool aSkipAssignRuteNr)
{
    ClearItems();
    m_antParc = 0;
    for (aDataSet.first(); !aDataSet.eof(); aDataSet.next()) {
        auto p = std::make_unique<TParcObj>();
        p->AssignFromDataSet(aDataSet, aSkipAssignRuteNr);
        // AddItem rebuilds the plot count; the design parameters are not read back from the
        // dataset.
        AddItem(std::move(p));
    }
}

} // namespace fennaro
