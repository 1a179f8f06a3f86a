/*
 * Turns a design request into plots. produce checks the parameters and prepares every plot of the
 * field with its row, replicate and levels of factors 2 to 4. It then calls the library's
 * LattixDesign export once per combination of those levels and copies the treatment labels it
 * returns into that group's plots as factor-1 levels and mini-blocks. load binds the export once
 * from a shared library, under a mutex that also guards the seed and notice logs; a production
 * clears and refills those logs so another thread can read them afterwards. The record handed to
 * each call starts from setStdParameters and is then overwritten with the request's sizes.
 */
#include "LattixCaller.h"

#include "DesignErrors.h"
#include "DesignRandom.h"
#include "Paths.h"
#include "TdtmCommon.h"
#include "Translation.h"

#include "lattix/LattixDesign.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <vector>

namespace fennaro {

Q_LOGGING_CATEGORY(lcLattix, "fennaro.design.lattix", QtInfoMsg)

namespace {

// With the "log" switch the steps of a library call go to the program's log as well;
// the search runs off the user-interface thread, so the lines are written one at a time.
void trace(const QString& text)
{
    qCDebug(lcLattix).noquote() << text;
    // Debug output always goes to the category above; the program's log only gets the line in log
    // mode.
    if (!dtmCommon || !dtmCommon->logMode()) return;
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    dtmCommon->log(text);
}

// Guards the bound export, the test export and the seed and notice logs; load, produce,
// setExportForTests and both last-result readers all take it.
std::mutex& loadMutex()
{
    static std::mutex m;
    return m;
}
// Stays null until load finds a library with the export; once it is set, load returns at once.
TLattixDesign& boundExport()
{
    static TLattixDesign fn = nullptr;
    return fn;
}
QList<int>& seedLog()
{
    static QList<int> seeds;
    return seeds;
}
QStringList& noticeLog()
{
    static QStringList notices;
    return notices;
}
// When set, produce calls this instead of the bound export; load must still succeed first, because
// produce calls it before choosing.
LattixExport& exportForTests()
{
    static LattixExport fn = nullptr;
    return fn;
}

// The library's defaults for one record; the caller zero-filled it.
void setStdParameters(TDesignStruct& d, int desType, int solutionMethod, bool latColumns)
{
    // Most of these are overwritten by produce for the request; LongColumnGroupSizes[0] copies
    // Replicates, so produce sets it again after changing Replicates.
    d.DesignType = desType;
    d.Resolvable = 1;
    d.NumberTreatments = 25;
    d.BlockSize = 5;
    d.BlocksPerReplicate = 5;
    d.Replicates = 3;
    d.Replications = 3;
    d.Contiguous_by_rows = 0;
    d.Contiguous_by_columns = latColumns ? 1 : 0;
    d.NumberOfContiguousColumns = 1;
    d.NumberOfContiguousRows = 1;
    d.NumberOfLongColumnGroups = 1;
    d.LongColumnGroupSizes[0] = d.Replicates;
    d.Factorial = 0;
    d.NumberOfFactors = 1;
    d.FactorLevels[0] = d.NumberTreatments;
    d.Nested = 0;
    d.NumberOfNestedGroups = 1;
    d.NestedGroupSizes[0] = d.NumberTreatments;
    d.Spatial = 0;
    d.SpatialType = LATTIX_LV_WEIGHTS;
    d.SpatialDecayFactor = 0.5;
    d.SpatSolMethod = 3;
    d.TwoStage = 0;
    d.SolutionMethod = solutionMethod;
    d.ShowProgress = 1;
    d.Stage1Time = 0.5;
    d.Stage2Time = 1.0;
    d.SpatialTime = 0.5;
    d.RandomisedDesign = 1;
    d.SeedNumber = 444;
    d.NumberOfRandomisations = 1;
    d.LevelsFileUsed = 0;
}

// The listing file goes into the record; an old listing is removed so that the
// file holds this production's listings only.
void prepareLogFile(TDesignStruct& d, QString& logfil)
{
    // An empty or blank name falls back to the default file, and the chosen path is written back
    // to the caller's variable.
    if (logfil.trimmed().isEmpty()) logfil = TLattixCaller::defaultLogFile();
    const QByteArray path = QFile::encodeName(logfil);
    // The encoded path plus its terminating NUL must fit, so a path of LATTIX_MAXFILE bytes or
    // more is refused.
    if (path.size() >= LATTIX_MAXFILE)
        throw EFsDesignError(designRefusal("string.logstiForLang", "Path for design log file too long!"));
    std::memcpy(d.DesignLogFile, path.constData(), static_cast<size_t>(path.size()));
    d.DesignLogFile[path.size()] = '\0';
    QDir().mkpath(QFileInfo(logfil).absolutePath());
    if (QFile::exists(logfil)) QFile::remove(logfil);
}

// The design array of one call: [randomization][replicate][plot][block] -> label.
class DesignArray {
public:
    // Builds a four-level pointer table over one flat, zero-filled character buffer so that the
    // library can index it as design[0][g][k][b]. Each m_l4 entry points at a cell of cell
    // characters, each m_l3 entry at the first m_l4 entry of a replicate and plot, and each m_l2
    // entry at a replicate's first m_l3 entry. m_l1 holds the one pointer to m_l2. An unwritten
    // cell reads as an empty label.
    DesignArray(int reps, int plots, int blocks, int cell)
        : m_reps(reps), m_plots(plots), m_blocks(blocks), m_cell(cell),
          m_chars(static_cast<size_t>(reps) * plots * blocks * cell, '\0'),
          m_l4(static_cast<size_t>(reps) * plots * blocks), m_l3(static_cast<size_t>(reps) * plots),
          m_l2(static_cast<size_t>(reps)), m_l1(1)
    {
        for (int g = 0; g < reps; ++g) {
            for (int k = 0; k < plots; ++k) {
                for (int b = 0; b < blocks; ++b)
                    m_l4[idx3(g, k, b)] = &m_chars[idx3(g, k, b) * static_cast<size_t>(cell)];
                m_l3[static_cast<size_t>(g) * plots + k] = &m_l4[idx3(g, k, 0)];
            }
            m_l2[static_cast<size_t>(g)] = &m_l3[static_cast<size_t>(g) * plots];
        }
        m_l1[0] = m_l2.data();
    }
    // The pointers refer to this object's own vectors, so the result is usable only while the
    // object lives.
    TDesign design() { return m_l1.data(); }
    // The label of a cell: at most five characters, up to the first NUL, blanks trimmed.
    QString label(int g, int k, int b) const
    {
        const char* c = &m_chars[idx3(g, k, b) * static_cast<size_t>(m_cell)];
        // Reading stops after five characters even when a cell is longer; a 6-character cell
        // holding "12" followed by NULs yields "12".
        const size_t n = strnlen(c, static_cast<size_t>(std::min(m_cell, 5)));
        return QString::fromLatin1(c, static_cast<qsizetype>(n)).trimmed();
    }

private:
    // Flat index with block fastest: with 5 plots and 5 blocks, g=1, k=2, b=3 gives (1*5+2)*5+3 =
    // 38.
    size_t idx3(int g, int k, int b) const
    {
        return (static_cast<size_t>(g) * m_plots + k) * static_cast<size_t>(m_blocks) + b;
    }
    int m_reps, m_plots, m_blocks, m_cell;
    std::vector<char> m_chars;
    std::vector<char*> m_l4;
    std::vector<char**> m_l3;
    std::vector<char***> m_l2;
    std::vector<char****> m_l1;
};

} // namespace

TLattixCaller& TLattixCaller::instance()
{
    static TLattixCaller caller;
    return caller;
}

QString TLattixCaller::defaultLogFile()
{
    return Paths::localDataDir() + QStringLiteral("lattixDesign.log");
}

// Holds loadMutex for the whole search, so concurrent callers bind the export at most once.
bool TLattixCaller::load(QString* error)
{
    std::lock_guard<std::mutex> lock(loadMutex());
    if (boundExport()) return true;
    // Tried in order: the FENNARO_LIB_DIR folder, the lib folder beside the application folder,
    // the application folder, then the bare name, which leaves the search to dlopen. A path with a
    // slash that does not exist is skipped silently; for other failures the last reason is kept
    // for the message.
    QStringList candidates;
    const QString env = qEnvironmentVariable("FENNARO_LIB_DIR");
    if (!env.isEmpty()) candidates << env + QStringLiteral("/liblattix.so");
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        candidates << app + QStringLiteral("/../lib/liblattix.so") << app + QStringLiteral("/liblattix.so");
    }
    candidates << QStringLiteral("liblattix.so");
    QString why;
    for (const QString& c : candidates) {
        if (c.contains(u'/') && !QFile::exists(c)) continue;
        void* lib = dlopen(QFile::encodeName(c).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            why = QString::fromLocal8Bit(dlerror());
            continue;
        }
        void* sym = dlsym(lib, "LattixDesign");
        if (!sym) {
            why = QStringLiteral("%1 has no export LattixDesign").arg(c);
            // A library without the export is closed again. One that has it stays open, since the
            // bound pointer points into it.
            dlclose(lib);
            continue;
        }
        TLattixDesign fn = nullptr;
        static_assert(sizeof(fn) == sizeof(sym));
        // The bytes of the object pointer are copied into the function pointer rather than cast;
        // the assertion above checks that the two have the same size.
        std::memcpy(&fn, &sym, sizeof fn);
        boundExport() = fn;
        qCInfo(lcLattix).noquote() << "design library loaded from" << c;
        return true;
    }
    if (error)
        *error = designRefusal("string.bibliotekIkkeIndlaest", "Designbiblioteket (liblattix.so) kunne ikke indlæses%1")
                     .arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why);
    return false;
}

// Returns a copy taken under the mutex, because produce appends to the log while it runs.
QList<int> TLattixCaller::lastSeedNumbers() const
{
    std::lock_guard<std::mutex> lock(loadMutex());
    return seedLog();
}

QStringList TLattixCaller::lastNotices() const
{
    std::lock_guard<std::mutex> lock(loadMutex());
    return noticeLog();
}

void TLattixCaller::setExportForTests(LattixExport call)
{
    std::lock_guard<std::mutex> lock(loadMutex());
    exportForTests() = call;
}

// Multiplies the levels of factors 2 up to antFak, each counted as at least 1, and caps the
// product at 1,000,000. Example: antFak 3 with 4 and 2 levels gives 1*4*2 = 8 calls. antFak is
// clamped to 1..4, so 0 gives 1.
int TLattixCaller::callCount(int antFak, int antLedF2, int antLedF3, int antLedF4)
{
    const int fak = std::clamp(antFak, 1, 4);
    const int levels[3] = {antLedF2, antLedF3, antLedF4};
    long long calls = 1;
    for (int f = 1; f < fak; ++f)
        calls = std::min<long long>(calls * std::max(1, levels[f - 1]), 1'000'000);
    return static_cast<int>(calls);
}

int TLattixCaller::opretAlphaFak1(TDesignParams& p, TParcObjList& out)
{
    return produce(p, out, false);
}

int TLattixCaller::opretRowColFak1(TDesignParams& p, TParcObjList& out)
{
    return produce(p, out, true);
}

int TLattixCaller::produce(TDesignParams& p, TParcObjList& out, bool rowCol)
{
    trace(rowCol ? QStringLiteral("TDesignProducer.opretRowColFak1")
                 : QStringLiteral("TDesignProducer.opretAlphaFak1"));
    // Plots are appended below and later matched by their levels, so plots already in the list
    // would be mixed into the groups.
    if (!out.empty()) throw EFsDesignAssertion(QStringLiteral("Parcellisten skal være tom, før et design dannes"));
    const int fak = std::clamp(p.antFak, 1, 4);
    const int F[4] = {p.antLedF1, p.antLedF2, p.antLedF3, p.antLedF4};
    const int R = p.antGent, W = p.antRaek, K = p.antLedDelblok;
    // A mini-block of 0 plots divides by zero, one of 1 plot is no block at all.
    if (K < 2)
        throw EFsDesignError(
            designRefusal("string.ledPrDelblokMindst2", "Antal led pr. delblok skal være mindst 2 (valgt: %1)").arg(K));
    if (F[0] < 2) throw EFsDesignError(designRefusal("string.faktor1Mindst2", "Faktor 1 skal have mindst 2 led"));
    if (R < 1 || W < 1)
        throw EFsDesignError(
            designRefusal("string.gentRaekkerMindstEn", "Antal gentagelser og rækker skal være mindst 1"));
    for (int k = 1; k < fak; ++k)
        if (F[k] < 1)
            throw EFsDesignError(
                designRefusal("string.faktorMindstEtLed", "Faktor %1 skal have mindst 1 led").arg(k + 1));

    // Factor 1 is made up to whole mini-blocks: 23 levels with K = 5 gives e = 2, F1x = 25 and B =
    // 5 blocks per replicate.
    const int e = F[0] % K == 0 ? 0 : K - F[0] % K;
    const int F1x = F[0] + e; // factor 1 made up to whole mini-blocks
    const int B = F1x / K;
    // An antDelBlok of 0 or less leaves the block count to the calculation above.
    if (p.antDelBlok > 0 && p.antDelBlok != B)
        throw EFsDesignAssertion(
            QStringLiteral("%1 delblokke af %2 led passer ikke til %3 led").arg(p.antDelBlok).arg(K).arg(F[0]));
    // The plot count is F1x times replicates times the levels of factors 2 to fak, held in 64
    // bits. Example: 25 * 3 replicates * 4 levels = 300.
    long long N = static_cast<long long>(F1x) * R;
    for (int k = 1; k < fak; ++k)
        N *= F[k];
    if (N > 1000000) throw EFsDesignError(designRefusal("string.forMangeParceller", "For mange parceller (%1)").arg(N));
    // More rows than plots would make perRow 0 and the modulo below divide by zero.
    if (W > N)
        throw EFsDesignError(
            designRefusal("string.flereRaekkerEndParceller", "Flere rækker (%1) end parceller (%2)").arg(W).arg(N));
    trace(QStringLiteral("- iterating antParc = %1").arg(N));

    // Prepare the plots of the field.
    int intNr = 0, row = 0, parcNr = 0, rep = 0;
    int L[4] = {0, 0, 0, 0};
    // Rows and replicates start every N/W and N/R plots by integer division: with N = 300 and W =
    // 6 a row starts every 50 plots. With N = 300 and W = 7, perRow is 42 and 8 rows result.
    const long long perRow = N / W, perRep = N / R;
    for (long long i = 0; i < N; ++i) {
        ++intNr;
        // Each factor's level steps by one at the start of each run of its group size: factor 2
        // every F1x plots, factor 3 every F1x*F[1] and factor 4 every F1x*F[1]*F[2]. Factors above
        // fak stay 0.
        if (fak > 3 && i % (static_cast<long long>(F[2]) * F[1] * F1x) == 0) ++L[3];
        if (fak > 2 && i % (static_cast<long long>(F1x) * F[1]) == 0) ++L[2];
        if (fak > 1 && i % F1x == 0) ++L[1];
        if (i % perRow == 0) {
            ++row;
            parcNr = 0;
            // From the second row on, the highest factor's level is shifted by half its count. It
            // shifts one less on odd rows when that count is even and above 2 and there are more
            // than 2 rows; with 4 levels, row 2 adds 2 and row 3 adds 1.
            if (i > 0 && fak > 1) {
                const int k = fak - 1;
                L[k] += F[k] / 2;
                if (F[k] % 2 == 0 && W > 2 && F[k] > 2 && row % 2 != 0) --L[k];
            }
        }
        ++parcNr;
        if (i % perRep == 0) ++rep;
        // Brings a level that passed its count back down by that count: with 4 levels, 5 becomes
        // 1.
        for (int k = 1; k < 4; ++k)
            if (L[k] > F[k]) L[k] -= F[k];
        auto plot = std::make_unique<TParcObj>();
        plot->setIntNr(intNr);
        plot->setRkNr(row);
        plot->setParcNr(parcNr);
        plot->setGentNr(rep);
        plot->setLevels(0, L[1], L[2], L[3]);
        // Every plot starts in mini-block 1 with factor 1 at 0; the library's answer fills in both
        // below.
        plot->setDelBlok(1);
        plot->SetAlmParcType();
        out.push_back(std::move(plot));
    }

    trace(QStringLiteral("- setStdParameters"));
    TDesignStruct d;
    // Zero-filled first, so fields that the defaults do not set are 0.
    std::memset(&d, 0, sizeof d);
    setStdParameters(d, rowCol ? LATTIX_ROWCOL : LATTIX_BLOCK, rowCol ? LATTIX_OTHER : LATTIX_ALPHA, p.latinized);
    d.NumberTreatments = F[0];
    d.BlockSize = K;
    // A row-column design asks for W blocks per replicate, an alpha design for B.
    d.BlocksPerReplicate = rowCol ? W : B;
    d.Replications = R;
    d.RandomisedDesign = 1;
    d.Stage1Time = TDesignProducer::getStageTime(F[0]);
    d.Replicates = R;
    d.LongColumnGroupSizes[0] = d.Replicates;
    d.FactorLevels[0] = F[0];
    d.NestedGroupSizes[0] = F[0];
    prepareLogFile(d, p.logfil);

    // The seed is kept as stored (1 to 2^31 - 1) so that it gives the same design again.
    TDesignRandom rnd;
    if (p.randomStart >= 1) {
        rnd.setSeed(p.randomStart);
    } else {
        // A fresh seed is masked to 31 bits and 0 becomes 1, keeping it within 1 to 2^31 - 1; it
        // is written back so the request can repeat it.
        std::int32_t s = rnd.Randomize() & 0x7fffffff;
        if (s == 0) s = 1;
        rnd.setSeed(s);
        p.randomStart = s;
    }

    // One library call per level of factor 2; with three or four factors, per
    // combination of the levels of factors 2 to 4, so that every plot of every
    // group gets its own treatment.
    struct Group {
        int l2, l3, l4;
    };
    std::vector<Group> groups;
    // Each unused factor gives one pass with level 0, which matches the plots whose level for that
    // factor stayed 0.
    const int m2 = fak > 1 ? F[1] : 1, m3 = fak > 2 ? F[2] : 1, m4 = fak > 3 ? F[3] : 1;
    for (int l4 = 1; l4 <= m4; ++l4)
        for (int l3 = 1; l3 <= m3; ++l3)
            for (int l2 = 1; l2 <= m2; ++l2)
                groups.push_back({fak > 1 ? l2 : 0, fak > 2 ? l3 : 0, fak > 3 ? l4 : 0});
    // The loops produce factor 2 fastest; sorting by factor 2, then 3, then 4 makes the calls, and
    // the seeds drawn for them, follow factor 2's levels first.
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return std::tie(a.l2, a.l3, a.l4) < std::tie(b.l2, b.l3, b.l4); });
    trace(QStringLiteral("- iterating antLedFak2 = %1").arg(groups.size()));

    QString error;
    if (!load(&error)) throw EFsDesignError(error);
    static_assert(std::is_same_v<LattixExport, TLattixDesign>);
    TLattixDesign call = nullptr;
    {
        std::lock_guard<std::mutex> lock(loadMutex());
        // The export is chosen and both logs are cleared together under the mutex; the library
        // calls themselves run without it.
        call = exportForTests() ? exportForTests() : boundExport();
        seedLog().clear();
        noticeLog().clear();
    }
    // Atomics, so another thread can read the progress while the loop runs.
    callsTotal = static_cast<int>(groups.size());
    callsDone = 0;
    const int blocks = d.BlocksPerReplicate;
    // With NumberOfFactors 1 from setStdParameters, each cell holds 6 characters.
    const int cell = 4 * d.NumberOfFactors + 2;
    for (const Group& grp : groups) {
        // A fresh zero-filled array per call, so no label carries over from the previous group.
        DesignArray array(R, K, blocks, cell);
        // Each call draws its seed with Random(10000) from the production's generator, so the same
        // randomStart repeats the same sequence of seeds.
        d.SeedNumber = rnd.Random(10000);
        {
            std::lock_guard<std::mutex> lock(loadMutex());
            seedLog().append(d.SeedNumber);
        }
        TDesignResults results;
        std::memset(&results, 0, sizeof results);
        char message[LattixDesignMessageSize + 1];
        std::memset(message, 0, sizeof message);
        trace(QStringLiteral("- Calling LattixDesign dll"));
        const int32_t ok = call(d, array.design(), &results, message);
        trace(QStringLiteral("- Done calling LattixDesign dll"));
        // The extra byte is forced to NUL after the call, so reading the message stays within the
        // buffer whatever the library wrote.
        message[LattixDesignMessageSize] = '\0';
        // Any result other than 1 aborts the whole production with the library's text; groups
        // already filled keep the levels they were given.
        if (ok != 1) {
            const QString text = QString::fromLocal8Bit(message).trimmed();
            qCWarning(lcLattix).noquote() << "- LattixDesign:" << text;
            trace(QStringLiteral("- Exception from dll"));
            trace(QStringLiteral("- \"%1\"").arg(text));
            throw EFsDesignError(getTranslation(QStringLiteral("global"), QStringLiteral("string.designIkkeDannet"),
                                                QStringLiteral("Designbiblioteket kunne ikke danne et design%1"))
                                     .arg(text.isEmpty() ? QString() : QStringLiteral(":\n") + text));
        }
        // A design made all the same may come with a word on it (its efficiency not
        // known when the time ended the search first): kept for the person to read.
        // "Optimum found" is no word for the person; what follows it (a cut design's
        // efficiency not known) is.
        QStringList said = QString::fromLocal8Bit(message).split(QLatin1Char('\n'));
        said.removeIf([](const QString& line) {
            return line.trimmed().isEmpty() || line.trimmed() == QLatin1String("Optimum found");
        });
        // Each distinct text is kept once across all calls of the production.
        if (const QString text = said.join(QLatin1Char('\n')).trimmed(); !text.isEmpty()) {
            trace(QStringLiteral("- \"%1\"").arg(text));
            std::lock_guard<std::mutex> lock(loadMutex());
            if (!noticeLog().contains(text)) noticeLog().append(text);
        }

        // The plots of this group, in list order; every factor must match.
        std::vector<TParcObj*> plots;
        // List order matches the array walked replicate by replicate, block by block, plot by
        // plot.
        for (auto& pl : out)
            if (pl->LF2() == grp.l2 && pl->LF3() == grp.l3 && pl->LF4() == grp.l4) plots.push_back(pl.get());
        size_t w = 0;
        for (int g = 0; g < R; ++g)
            for (int b = 0; b < blocks; ++b)
                for (int k = 0; k < K; ++k) {
                    // Once the group's plots run out, w stays past the end, so every remaining
                    // pass of the loops stops here at once.
                    if (w >= plots.size()) break;
                    TParcObj& pl = *plots[w++];
                    const QString name = array.label(g, k, b);
                    bool numeric = false;
                    const int lf1 = name.toInt(&numeric);
                    // A label that is a number from 1 to F[0] becomes factor 1's level; an empty
                    // cell, a non-number or a number above F[0] falls to the branches below.
                    if (numeric && lf1 >= 1 && lf1 <= F[0]) {
                        pl.setLF1(lf1);
                    } else if (rowCol) {
                        // In a row-column design such a plot loses all four levels.
                        pl.setLevels(0, 0, 0, 0);
                    } else {
                        pl.setLF1(0); // an extra treatment: kept as a guard or removed by the caller
                    }
                    // Mini-blocks are numbered from 1 within each replicate.
                    pl.setDelBlok(b + 1);
                }
        ++callsDone;
    }
    trace(rowCol ? QStringLiteral("- Exiting opretRowColFak1") : QStringLiteral("- Exiting opretAlphaFak1"));
    // The plot count is N, since every prepared plot stays in the list.
    return static_cast<int>(out.size());
}

} // namespace fennaro
