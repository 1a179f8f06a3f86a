#include "RunControl.h"

#include "AlphaGenerator.h"
#include "Exchange.h"
#include "Generators.h"
#include "Kernel.h"
#include "Report.h"
#include "Resources.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace lattix {

const char* generatorName(GeneratorKind kind)
{
    switch (kind) {
    case GeneratorKind::None:
        return "No generator";
    case GeneratorKind::Alpha:
        return "The alpha generator";
    case GeneratorKind::AlphaFactorial:
        return "The alpha factorial generator";
    case GeneratorKind::ResolvableBlock:
        return "The resolvable block generator";
    case GeneratorKind::ResolvableBlockFactorial:
        return "The resolvable block factorial generator";
    case GeneratorKind::PaddedResolvableBlock:
        return "The padded resolvable block generator";
    case GeneratorKind::GeneralBlock:
        return "The block generator";
    case GeneratorKind::BlockFactorial:
        return "The block factorial generator";
    case GeneratorKind::Cyclic:
        return "The cyclic generator";
    case GeneratorKind::RowColumn:
        return "The row-column generator";
    case GeneratorKind::RowColumnFactorial:
        return "The row-column factorial generator";
    case GeneratorKind::ResolvableRowColumn:
        return "The resolvable row-column generator";
    case GeneratorKind::ResolvableRowColumnFactorial:
        return "The resolvable row-column factorial generator";
    case GeneratorKind::SpatialBlock:
        return "The spatial block stage";
    case GeneratorKind::SpatialRowColumn:
        return "The spatial row-column stage";
    }
    return "No generator";
}

StagePlan planStages(const TDesignStruct& p)
{
    using G = GeneratorKind;
    StagePlan plan;
    auto add = [&](G g) { plan.stages[plan.count++] = g; };
    const bool factorial = p.Factorial != 0, block = p.DesignType != LATTIX_ROWCOL, resolvable = p.Resolvable != 0,
               two = p.TwoStage != 0, spatial = p.Spatial != 0;
    const bool padded = resolvable && p.BlockSize != 0 && p.NumberTreatments % p.BlockSize != 0;
    const int method = p.SolutionMethod;
    if (!factorial) {
        if (block && !two) {
            if (resolvable && method == LATTIX_OTHER && !padded) {
                add(G::ResolvableBlock);
                if (spatial) add(G::SpatialBlock);
            } else if (resolvable && method == LATTIX_OTHER && padded) {
                add(G::PaddedResolvableBlock);
            } else if (resolvable && method == LATTIX_ALPHA) {
                add(G::Alpha);
                if (spatial) add(G::SpatialBlock);
            } else if (!resolvable && method == LATTIX_OTHER) {
                add(G::GeneralBlock);
            } else if (!resolvable && method == LATTIX_CYCLIC) {
                add(G::Cyclic);
            }
        } else if (!block) {
            if (resolvable && method == LATTIX_OTHER && !two) {
                add(G::ResolvableRowColumn);
            } else if (resolvable && method == LATTIX_OTHER && two) {
                add(G::ResolvableBlock);
                add(G::ResolvableRowColumn);
            } else if (resolvable && method == LATTIX_ALPHA && two) {
                add(G::Alpha);
                add(G::ResolvableRowColumn);
            } else if (!resolvable && method == LATTIX_OTHER && !two) {
                add(G::RowColumn);
            } else if (!resolvable && method == LATTIX_OTHER && two) {
                add(G::GeneralBlock);
                add(G::RowColumn);
            } else if (!resolvable && method == LATTIX_CYCLIC && two) {
                add(G::Cyclic);
                add(G::RowColumn);
            }
            if (plan.count > 0 && resolvable && spatial) add(G::SpatialRowColumn);
        }
    } else {
        if (block && !two) {
            if (resolvable && method == LATTIX_OTHER && !padded)
                add(G::ResolvableBlockFactorial);
            else if (resolvable && method == LATTIX_ALPHA)
                add(G::AlphaFactorial);
            else if (!resolvable && method == LATTIX_OTHER)
                add(G::BlockFactorial);
        } else if (!block) {
            if (resolvable && method == LATTIX_OTHER && !two) {
                add(G::ResolvableRowColumnFactorial);
            } else if (resolvable && method == LATTIX_OTHER && two) {
                add(G::ResolvableBlockFactorial);
                add(G::ResolvableRowColumnFactorial);
            } else if (resolvable && method == LATTIX_ALPHA && two) {
                add(G::AlphaFactorial);
                add(G::ResolvableRowColumnFactorial);
            } else if (!resolvable && method == LATTIX_OTHER && !two) {
                add(G::RowColumnFactorial);
            } else if (!resolvable && method == LATTIX_OTHER && two) {
                add(G::BlockFactorial);
                add(G::RowColumnFactorial);
            }
        }
    }
    return plan;
}

namespace {

std::string sizedText(const char* s)
{
    return std::string(s, strnlen(s, LATTIX_MAXFILE));
}

bool terminated(const char (&s)[LATTIX_MAXFILE])
{
    return strnlen(s, LATTIX_MAXFILE) < LATTIX_MAXFILE;
}

// Probes that the log can be appended to, leaving no new file behind.
bool logWritable(const std::string& path)
{
    if (path.empty()) return false;
    struct stat st {};
    const bool existed = ::stat(path.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) return false;
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return false;
    std::fclose(f);
    if (!existed) ::unlink(path.c_str());
    return true;
}

int sumOf(const int32_t* a, int n)
{
    long long s = 0;
    for (int i = 0; i < n; ++i) {
        if (a[i] < 0) return -1;
        s += a[i];
    }
    return s > INT_MAX ? -1 : static_cast<int>(s);
}

} // namespace

std::string checkRecord(const TDesignStruct& p)
{
    const int v = p.NumberTreatments, k = p.BlockSize, b = p.BlocksPerReplicate;
    if (!terminated(p.DesignLogFile)) return "Design log file name is too long\n";
    if (p.LevelsFileUsed == 1 && !terminated(p.DesignLevelsInputFile))
        return "Treatment levels file name is too long\n";
    if (v < 2) return "Number of treatments must be at least 2\n";
    if (k < 2) return "Block size must be at least 2\n";
    if (b < 1) return "At least 1 block per replicate is needed\n";
    if (p.Replicates < 1 || p.Replicates > LATTIX_MAXG) return "Number of replicates must be between 1 and 100\n";
    const long long plots = static_cast<long long>(k) * b * p.Replicates;
    if (plots > INT_MAX / 4) return "Design too large\n";
    if (p.Resolvable) {
        if (p.Replicates < 2) return "At least 2 replicates are needed\n";
        if (static_cast<long long>(k) * b < v) return "More treatments than plots in a replicate\n";
        if (b != (v + k - 1) / k)
            return "Blocks per replicate do not match the number of treatments and the block size\n";
    } else {
        if (p.Replications < 2) return "At least 2 replications are needed\n";
        if (static_cast<long long>(k) * b < v) return "More treatments than plots\n";
    }
    if (p.NumberOfFactors < 1 || p.NumberOfFactors > LATTIX_MAXF)
        return "Number of factors must be between 1 and 100\n";
    if (p.Factorial) {
        if (p.NumberOfFactors > 9) return "At most 9 factors\n";
        long long prod = 1;
        for (int f = 0; f < p.NumberOfFactors; ++f) {
            if (p.FactorLevels[f] < 2) return "Every factor needs at least 2 levels\n";
            prod *= p.FactorLevels[f];
            if (prod > v) break;
        }
        if (prod != v) return "The factor levels do not multiply to the number of treatments\n";
    }
    if (p.NumberOfContiguousColumns < 1 || p.NumberOfContiguousRows < 1)
        return "Contiguous columns and rows must be at least 1\n";
    TDesignStruct a = p;
    // The copy the hand-over works on.
    normaliseRecord(a);
    if (a.NumberOfLongColumnGroups < 1 || a.NumberOfLongColumnGroups > LATTIX_MAXG)
        return "Number of long column groups must be between 1 and 100\n";
    if (a.Contiguous_by_columns || a.NumberOfLongColumnGroups > 1) {
        for (int g = 0; g < a.NumberOfLongColumnGroups; ++g)
            if (a.LongColumnGroupSizes[g] < 1 || a.LongColumnGroupSizes[g] > LATTIX_MAXG)
                return "Long column group sizes must be between 1 and 100\n";
    }
    if (sumOf(a.LongColumnGroupSizes, a.NumberOfLongColumnGroups) != a.Replicates)
        return "Long column group sizes must add up to the replicates\n";
    if (a.NumberOfNestedGroups < 1 || a.NumberOfNestedGroups > LATTIX_MAXG)
        return "Number of nested groups must be between 1 and 100\n";
    for (int g = 0; g < a.NumberOfNestedGroups; ++g)
        if (a.NestedGroupSizes[g] < 1) return "Nested group sizes must be at least 1\n";
    if (sumOf(a.NestedGroupSizes, a.NumberOfNestedGroups) != v)
        return "Nested group sizes must add up to the number of treatments\n";
    if (p.NumberOfRandomisations < 0) return "Number of randomisations must not be negative\n";
    return {};
}

namespace {

void copyMessage(const std::string& text, char* out)
{
    if (!out) return;
    const size_t n = std::min(text.size(), static_cast<size_t>(LattixDesignMessageSize - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

void longRowGroups(RunContext& ctx, const TDesignStruct& p)
{
    ctx.longRowGroupSizes.fill(0);
    if (p.NumberOfLongColumnGroups >= 2) {
        int largest = 0;
        for (int g = 0; g < p.NumberOfLongColumnGroups; ++g) {
            const int s = std::clamp(p.LongColumnGroupSizes[g], 0, static_cast<int>(LATTIX_MAXG));
            for (int j = 0; j < s; ++j)
                ++ctx.longRowGroupSizes[j];
            largest = std::max(largest, s);
        }
        ctx.longRowGroupCount = largest;
    } else {
        ctx.longRowGroupCount = p.Replicates;
        for (int j = 0; j < p.Replicates && j < LATTIX_MAXG; ++j)
            ctx.longRowGroupSizes[j] = 1;
    }
}

bool spatialStage(GeneratorKind kind)
{
    return kind == GeneratorKind::SpatialBlock || kind == GeneratorKind::SpatialRowColumn;
}

bool planHas(const StagePlan& plan, GeneratorKind kind)
{
    for (int i = 0; i < plan.count; ++i)
        if (plan.stages[i] == kind) return true;
    return false;
}

// Two replicates Latinized over two long columns that hold v plots of real
// treatments each: every treatment lies once in each long column, so the second
// replicate holds the first one's long columns swapped, and no block ever joins the
// treatments of one long column to those of the other. The block stages only (a
// row-column design's rows may join them).
bool twoLongColumnsOfEveryTreatment(const StagePlan& plan, const TDesignStruct& p, int working)
{
    using G = GeneratorKind;
    const int v = p.NumberTreatments, k = p.BlockSize, tc = std::max(1, p.NumberOfContiguousColumns);
    if (p.Replicates != 2 || p.NumberOfLongColumnGroups != 1 || k < 1) return false;
    const int b = working / k; // blocks per replicate of the design searched
    if ((b - 1) / tc + 1 != 2) return false;
    if (planHas(plan, G::Alpha) || planHas(plan, G::AlphaFactorial) || planHas(plan, G::ResolvableBlock) ||
        planHas(plan, G::ResolvableBlockFactorial))
        return b == 2 * tc; // the alpha method counts its padding with the treatments
    if (!planHas(plan, G::PaddedResolvableBlock)) return false;
    // Blocks of the padded sizes: b (a + 1) - v of a real plots, the others a + 1,
    // the second replicate's pattern turned by the number of the smaller ones.
    const int a = v / b, smaller = b * (a + 1) - v;
    long long first = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < tc && j < b; ++j)
            first += (static_cast<long long>(i) * smaller + j) % b < smaller ? a : a + 1;
    return first == v;
}

// Checks that depend on the generators the record selects.
std::string checkPlan(const StagePlan& plan, const TDesignStruct& p)
{
    using G = GeneratorKind;
    // Only the time fields of the stages the record selects are read.
    for (int i = 0; i < plan.count; ++i) {
        const double t = i == 0 ? p.Stage1Time : spatialStage(plan.stages[i]) ? p.SpatialTime : p.Stage2Time;
        if (!std::isfinite(t) || t < 0) return "Stage times must be finite and not negative\n";
    }
    const int v = p.NumberTreatments, k = p.BlockSize, b = p.BlocksPerReplicate;
    const bool padded = p.Resolvable && v % k != 0;
    const int working = padded ? k * (v / k + 1) : v;
    if (planHas(plan, G::Alpha))
        if (std::string err = AlphaGenerator::checkRecord(p, working); !err.empty()) return err;
    if (planHas(plan, G::AlphaFactorial))
        if (std::string err = AlphaFactorialGenerator::checkRecord(p); !err.empty()) return err;
    // An alpha design of one block per replicate is complete: its start is its optimum.
    if (b < 2 && !(plan.count == 1 && plan.stages[0] == G::Alpha))
        return "At least 2 blocks per replicate are needed\n";
    // No block design of any kind has v r / k blocks when that is no whole number; the
    // cyclic generator says so itself.
    const bool noCyclicDesign =
        planHas(plan, G::Cyclic) && (static_cast<long long>(v) * p.Replications) % std::max(k, 1) != 0;
    if (!p.Resolvable && !noCyclicDesign && static_cast<long long>(k) * b != static_cast<long long>(v) * p.Replications)
        return p.DesignType == LATTIX_ROWCOL ? "Rows times columns must equal treatments times replications\n"
                                             : "Blocks times block size must equal treatments times replications\n";
    if (p.Resolvable && padded && (p.DesignType == LATTIX_ROWCOL || p.Factorial))
        return "The treatments must fill the blocks (rows times columns) of every replicate\n";
    if (planHas(plan, G::SpatialBlock) || planHas(plan, G::SpatialRowColumn))
        if (p.SpatialType < LATTIX_LV_WEIGHTS || p.SpatialType > LATTIX_EV_WEIGHTS)
            return "Spatial type must be 0 (LV), 1 (integer), 2 (second differences) or 3 (EV)\n";
    // Weights that grow with the distance (or change sign along it) make no neighbour
    // model: their bounds go negative and their efficiencies past 1.
    if ((planHas(plan, G::SpatialBlock) || planHas(plan, G::SpatialRowColumn)) && p.SpatialType == LATTIX_EV_WEIGHTS &&
        !(p.SpatialDecayFactor > 0 && p.SpatialDecayFactor <= 1))
        return "The decay factor of the EV weights must be above 0 and at most 1\n";
    // The padded general search has no spatial stage: a record that asks for one is
    // refused rather than listed with a spatial efficiency no stage computed.
    if (p.Spatial && planHas(plan, G::PaddedResolvableBlock))
        return "The spatial stage does not take padded designs of the general search\n";
    if (p.Contiguous_by_columns && twoLongColumnsOfEveryTreatment(plan, p, working))
        return "No connected design is Latinized by columns when two replicates form two long columns\n";
    if (planHas(plan, G::Cyclic) && k > v)
        return "No cyclic design exists: the block size is larger than the number of treatments\n";
    return {};
}

// The clock of the listing's long computations: what the stages left of the
// call's time, and never less than a short grace, so that a call takes the sum
// of its stage times (what a caller waits for) plus a small margin.
constexpr double kListingGraceSeconds = 0.25;

class ListingTime final : public Generator {
public:
    ListingTime(RunContext& ctx, const TDesignStruct& record, double secondsLeft)
        : Generator(ctx, record, std::max(secondsLeft, kListingGraceSeconds) / 60)
    {
        StartTime = ctx.clock.seconds();
        Running = 1;
    }
    void run() override {}
};

std::unique_ptr<Generator> makeGenerator(GeneratorKind kind, RunContext& ctx, const TDesignStruct& p, double minutes)
{
    switch (kind) {
    case GeneratorKind::Alpha:
        return std::make_unique<AlphaGenerator>(ctx, p, minutes);
    case GeneratorKind::AlphaFactorial:
        return std::make_unique<AlphaFactorialGenerator>(ctx, p, minutes);
    case GeneratorKind::ResolvableBlock:
        return std::make_unique<ResolvableBlockGenerator>(ctx, p, minutes);
    case GeneratorKind::ResolvableBlockFactorial:
        return std::make_unique<ResolvableBlockFactorialGenerator>(ctx, p, minutes);
    case GeneratorKind::PaddedResolvableBlock:
        return std::make_unique<PaddedResolvableBlockGenerator>(ctx, p, minutes);
    case GeneratorKind::GeneralBlock:
        return std::make_unique<GeneralBlockGenerator>(ctx, p, minutes);
    case GeneratorKind::BlockFactorial:
        return std::make_unique<BlockFactorialGenerator>(ctx, p, minutes);
    case GeneratorKind::Cyclic:
        return std::make_unique<CyclicGenerator>(ctx, p, minutes);
    case GeneratorKind::RowColumn:
        return std::make_unique<RowColumnGenerator>(ctx, p, minutes);
    case GeneratorKind::RowColumnFactorial:
        return std::make_unique<RowColumnFactorialGenerator>(ctx, p, minutes);
    case GeneratorKind::ResolvableRowColumn:
        return std::make_unique<ResolvableRowColumnGenerator>(ctx, p, minutes);
    case GeneratorKind::ResolvableRowColumnFactorial:
        return std::make_unique<ResolvableRowColumnFactorialGenerator>(ctx, p, minutes);
    case GeneratorKind::SpatialBlock:
        return std::make_unique<SpatialBlockStage>(ctx, p, minutes);
    case GeneratorKind::SpatialRowColumn:
        return std::make_unique<SpatialRowColumnStage>(ctx, p, minutes);
    default:
        return nullptr;
    }
}

bool rowColumnStage(GeneratorKind kind)
{
    using G = GeneratorKind;
    return kind == G::RowColumn || kind == G::RowColumnFactorial || kind == G::ResolvableRowColumn ||
           kind == G::ResolvableRowColumnFactorial || kind == G::SpatialRowColumn;
}

// A stage whose time ran out before it stored a design hands over the design in
// hand, unscored, when it is a sound one: its own, connected and Latinized as the
// record asks (the generator answers for the Latinization), or the one the stage
// before it left, when that is what this stage makes. The time limit ends a search;
// it is no failure, but a design that is not connected or not balanced as asked is
// no design.
void handOverUnscored(RunContext& ctx, Generator& gen, GeneratorKind kind, bool earlier, bool timeUp)
{
    bool handed = gen.keepUnscored();
    if (handed && !kernel::linesConnect(ctx.design, gen.Parameters.NumberTreatments, rowColumnStage(kind))) {
        // Written over whatever an earlier stage left: nothing to fall back on.
        gen.DesignStored = 0;
        ctx.message = kTimeUp;
        return;
    }
    if (!handed && earlier) {
        ctx.message.clear();
        handed = gen.takesEarlierDesign();
        if (!handed && !ctx.message.empty()) return; // the stage's reason
    }
    if (!handed) {
        if (timeUp || ctx.message.empty()) ctx.message = kTimeUp;
        return;
    }
    gen.DesignStored = 1;
    ctx.message = kUnscored;
    // A spatial stage rearranges plots within their blocks, rows or columns: the
    // efficiencies of the stages before it stand; only its own is not known.
    if (spatialStage(kind)) {
        const int own = kind == GeneratorKind::SpatialBlock ? 1 : 3;
        ctx.results.Efficiency[own] = 0;
        ctx.unscored |= 1u << own;
        return;
    }
    for (double& e : ctx.results.Efficiency)
        e = 0;
    for (double& e : ctx.results.FactorialEffiency)
        e = 0;
    ctx.unscored |= 0xFu | kUnscoredFactorial;
}

// A design made by the alpha method and asked for Latinized is handed over only when
// it reaches the least sum of squared treatment counts over its long columns; the
// check counts the design itself, whatever the search believed.
bool alphaDesignLatinized(const RunContext& ctx, const StagePlan& plan, const TDesignStruct& record)
{
    if (!record.Contiguous_by_columns ||
        !(planHas(plan, GeneratorKind::Alpha) || planHas(plan, GeneratorKind::AlphaFactorial)))
        return true;
    TDesignStruct p = record;
    normaliseRecord(p);
    const DesignArray& d = ctx.design;
    const int v = ctx.workingTreatments, k = d.plots(), s = d.blocks(), r = d.reps();
    const int tc = std::max(1, p.NumberOfContiguousColumns), tg = (s - 1) / tc + 1;
    const kernel::ReplicateGroups rg = kernel::replicateGroups(r, p.LongColumnGroupSizes, p.NumberOfLongColumnGroups);
    std::vector<std::pair<int, int>> held;
    held.reserve(static_cast<size_t>(r) * k * s);
    for (int i = 0; i < r; ++i)
        for (int pos = 0; pos < k; ++pos)
            for (int j = 0; j < s; ++j)
                held.emplace_back(rg.group[i] * tg + j / tc, d.at(i, pos, j));
    const std::vector<int> sizes(p.LongColumnGroupSizes, p.LongColumnGroupSizes + p.NumberOfLongColumnGroups);
    return kernel::squaredCounts(held) < kernel::latinMinimum(v, k, s, tc, sizes) + kTolerance;
}

// The fields a record's kind does not read: groups the search never forms.
TDesignStruct withUnreadFieldsSettled(const TDesignStruct& p)
{
    TDesignStruct a = p;
    if (a.Contiguous_by_columns == 0 && a.NumberOfLongColumnGroups < 1) a.NumberOfLongColumnGroups = 1;
    if (a.Nested == 0) {
        a.NumberOfNestedGroups = 1;
        a.NestedGroupSizes[0] = a.NumberTreatments;
    }
    return a;
}

int runStages(RunContext& ctx, const TDesignStruct& callerRecord, TDesign design, TDesignResults* results)
{
    const TDesignStruct record = withUnreadFieldsSettled(callerRecord);
    const StagePlan plan = planStages(record);
    if (plan.count == 0) {
        ctx.message = kNoDesign;
        return 0;
    }
    if (std::string err = checkRecord(record); !err.empty()) {
        ctx.message = err;
        return 0;
    }
    if (std::string err = checkPlan(plan, record); !err.empty()) {
        ctx.message = err;
        return 0;
    }
    // Before anything grows with the design: a search that cannot be held is refused now.
    const uint64_t budget = ctx.memoryLimit ? ctx.memoryLimit : memoryBudget();
    if (std::string err = checkMemory(plan, record, budget); !err.empty()) {
        ctx.message = err;
        return 0;
    }
    const std::string logPath = sizedText(record.DesignLogFile);
    if (!logWritable(logPath)) {
        ctx.message = "Cannot find file " + logPath;
        return 0;
    }

    longRowGroups(ctx, record);
    ctx.rng.seed(record.SeedNumber);
    const double callStart = ctx.clock.seconds();
    double callMinutes = 0;
    int stored = 0;
    for (int i = 0; i < plan.count; ++i) {
        const double minutes =
            i == 0 ? record.Stage1Time
            : (plan.stages[i] == GeneratorKind::SpatialBlock || plan.stages[i] == GeneratorKind::SpatialRowColumn)
                ? record.SpatialTime
                : record.Stage2Time;
        callMinutes += minutes;
        auto gen = makeGenerator(plan.stages[i], ctx, record, minutes);
        if (i == 0) prepareDesignStore(ctx, gen->Parameters);
        gen->startStage();
        for (int t = 0; t < 3; ++t)
            ctx.results.InformationMatrixTraceSquare[t] = 0;
        // A stage after a block stage scores the design anew; a spatial stage leaves
        // the earlier efficiencies, known or not, as they are.
        if (!spatialStage(plan.stages[i])) ctx.unscored = 0;
        bool timeUp = false;
        try {
            StagePacing pacing(*gen);
            gen->run();
        } catch (const StageTimeUp&) {
            timeUp = true; // inside a long loop
        }
        // A spatial stage whose start never becomes invertible leaves the earlier
        // stage's design standing, as one whose time ends before it scores a design.
        if (!gen->DesignStored &&
            (timeUp || (!gen->Running && gen->timeIsUp()) || (stored && spatialStage(plan.stages[i]))))
            handOverUnscored(ctx, *gen, plan.stages[i], stored != 0, timeUp);
        stored = gen->DesignStored;
        if (!stored) break; // later stages need the first stage's design
    }
    if (stored && !alphaDesignLatinized(ctx, plan, record)) {
        stored = 0;
        ctx.message = "The design found is not balanced over its long columns, so it is not Latinized\n";
    }
    if (!stored) {
        // Keep the generator's reason in front of the common text.
        const std::string reason = ctx.message.rfind(kOptimumFound, 0) == 0 ? std::string() : ctx.message;
        ctx.message = reason + kNoDesign;
        return 0;
    }
    // The listing recomputes some results (cut design, concurrences); the
    // caller gets them once the hand-over has succeeded, never half a call.
    ListingTime listingTime(ctx, record, callMinutes * 60 - (ctx.clock.seconds() - callStart));
    StagePacing pacing(listingTime);
    Report report(ctx, record, design);
    report.run();
    if (results) *results = ctx.results;
    return 1;
}

} // namespace

void describeCurrentException(char* message) noexcept
{
    if (!message) return;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        std::snprintf(message, LattixDesignMessageSize, "%s", kOutOfMemory);
    } catch (const std::exception& e) {
        std::snprintf(message, LattixDesignMessageSize, "Design library error: %s", e.what());
    } catch (...) {
        std::snprintf(message, LattixDesignMessageSize, "Design library error: unknown exception");
    }
}

int runDesign(RunContext& ctx, const TDesignStruct& record, TDesign design, TDesignResults* results, char* message)
{
    int made = 0;
    try {
        made = runStages(ctx, record, design, results);
    } catch (const Failure& e) {
        ctx.message = e.what();
        made = 0;
    } catch (const std::bad_alloc&) {
        ctx.message = kOutOfMemory;
        made = 0;
    } catch (const std::exception& e) {
        ctx.message = std::string("Design library error: ") + e.what();
        made = 0;
    } catch (...) {
        ctx.message = "Design library error";
        made = 0;
    }
    copyMessage(ctx.message, message);
    ctx.design = DesignArray();
    return made;
}

} // namespace lattix
