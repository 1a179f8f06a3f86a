// lattix-bench: runs fixed tables of designs through LattixDesign with a
// stage time of S seconds and prints, per design, the efficiency reached, its
// upper bound, the gap, when the final efficiency was found and the total
// time. Table 1: resolvable designs by the alpha generator. Table 2: the same
// designs by the resolvable search (method Other) beside the alpha result.
// Table 3: a few row-column, cyclic and factorial designs. The progress lines the library writes are read from a pipe
// and time-stamped, which gives the time to the final efficiency.
// With --limits: large designs of each kind under a short stage time, each
// call's wall-clock time beside its limit (the stages' time plus a margin for
// the work after the last stage); a call over it fails the run.
#include "lattix/LattixDesign.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// One resolvable design: v treatments, block size k, r replicates, and whether it is Latinized by
// columns.
struct Case {
    int v, k, r;
    bool latinized;
};

// v from 24 to 200, k from 4 to 12, r from 2 to 4, some Latinized by columns.
const Case kTable[] = {
    {24, 4, 2, false},   {30, 5, 2, false},   {36, 6, 2, false},   {48, 6, 2, false},   {50, 5, 2, false},
    {64, 8, 2, false},   {80, 8, 2, false},   {100, 10, 2, false}, {144, 12, 2, false}, {150, 10, 2, false},
    {200, 8, 2, false},  {30, 5, 2, true},    {48, 6, 2, true},    {100, 10, 2, true},  {24, 4, 3, false},
    {36, 6, 3, false},   {48, 6, 3, false},   {60, 6, 3, false},   {100, 10, 3, false}, {120, 8, 3, false},
    {150, 10, 3, false}, {200, 10, 3, false}, {30, 5, 3, true},    {60, 6, 3, true},    {144, 12, 3, true},
    {24, 4, 4, false},   {48, 6, 4, false},   {100, 10, 4, false}, {200, 8, 4, false},  {64, 8, 4, true},
    {120, 10, 4, true},  {40, 4, 2, false},   {60, 10, 2, false},  {72, 8, 2, false},   {96, 12, 2, false},
    {64, 8, 2, true},    {40, 5, 3, false},   {72, 6, 3, false},   {80, 10, 3, false},  {96, 8, 3, false},
    {180, 12, 3, false}, {36, 6, 4, false},   {60, 10, 4, false},  {150, 10, 4, false}, {144, 12, 4, true},
};

using Clock = std::chrono::steady_clock;

// made is LattixDesign's return value. e and bound are the efficiency and its upper bound. toFinal
// is the time of the last progress line, counted from the start of the call. total is the call's
// whole wall-clock time.
struct Outcome {
    int made = 0;
    double e = 0, bound = 0, toFinal = 0, total = 0;
    std::string message;
};

// Builds a resolvable block design of one factor with v levels. Blocks per replicate are v/k
// rounded up: v 30 and k 4 give 8. The stage times are given in minutes, so 1.0 s becomes 0.0167.
TDesignStruct resolvableRecord(const Case& c, int method, double seconds)
{
    TDesignStruct p;
    // Every field not set below stays zero.
    std::memset(&p, 0, sizeof p);
    p.DesignType = LATTIX_BLOCK;
    p.Resolvable = LATTIX_YES;
    p.NumberTreatments = c.v;
    p.BlockSize = c.k;
    p.BlocksPerReplicate = (c.v + c.k - 1) / c.k;
    p.Replicates = c.r;
    p.Replications = c.r;
    p.Contiguous_by_columns = c.latinized ? 1 : 0;
    p.NumberOfContiguousColumns = 1;
    p.NumberOfContiguousRows = 1;
    p.NumberOfLongColumnGroups = 1;
    p.LongColumnGroupSizes[0] = c.r;
    p.NumberOfFactors = 1;
    p.FactorLevels[0] = c.v;
    p.NumberOfNestedGroups = 1;
    p.NestedGroupSizes[0] = c.v;
    p.SolutionMethod = method;
    p.SeedNumber = 444;
    p.Stage1Time = seconds / 60.0;
    p.Stage2Time = seconds / 60.0;
    p.SpatialTime = seconds / 60.0;
    return p;
}

// `effect` < 0: Efficiency[0]; otherwise that factorial effect.
Outcome runRecord(TDesignStruct p, const std::string& log, int effect = -1)
{
    // ShowProgress makes the library write the progress lines that are timed below. Each run asks
    // for one randomised design.
    p.ShowProgress = 1;
    p.RandomisedDesign = 1;
    p.NumberOfRandomisations = 1;
    // A log path longer than the field is cut to fit and stays terminated.
    std::snprintf(p.DesignLogFile, sizeof p.DesignLogFile, "%s", log.c_str());

    // Sizes the layout buffer: replicates × k × blocks cells, each 4·factors+2 characters. Case
    // {24, 4, 2}: 2 × 4 × 6 = 48 cells of 6 bytes each.
    const int reps = p.Resolvable ? p.Replicates : 1;
    const int k = p.BlockSize;
    const int b = p.Resolvable ? (p.NumberTreatments + k - 1) / k : p.BlocksPerReplicate;
    const size_t cell = static_cast<size_t>(4 * std::max(1, p.NumberOfFactors) + 2);
    // The nested pointer arrays let the layout be indexed as [0][replicate][position in
    // block][block]. All four levels are locals, so they outlive the call.
    std::vector<char> cells(static_cast<size_t>(reps) * k * b * cell, '\0');
    std::vector<char*> l4(static_cast<size_t>(reps) * k * b);
    std::vector<char**> l3(static_cast<size_t>(reps) * k);
    std::vector<char***> l2(static_cast<size_t>(reps));
    char**** l1[1];
    for (size_t i = 0; i < l4.size(); ++i)
        l4[i] = &cells[i * cell];
    for (size_t i = 0; i < l3.size(); ++i)
        l3[i] = &l4[i * b];
    for (size_t i = 0; i < l2.size(); ++i)
        l2[i] = &l3[i * k];
    l1[0] = l2.data();

    // Progress lines go to standard output: catch them on a pipe.
    int fds[2];
    // Standard output is flushed first so that the bench's own buffered text does not end up in
    // the pipe. fd 1 then points at the pipe, and saved keeps the terminal end.
    if (pipe(fds) != 0) std::exit(1);
    std::fflush(stdout);
    const int saved = dup(1);
    dup2(fds[1], 1);
    close(fds[1]);
    const auto t0 = Clock::now();
    std::atomic<double> lastLine{0.0};
    // The reader thread stamps every line with the time since t0 and keeps only the latest stamp.
    // It is atomic because the reader writes it while the main thread waits. A line longer than
    // 511 characters counts as several.
    std::thread reader([&] {
        FILE* in = fdopen(fds[0], "r");
        char line[512];
        while (in && std::fgets(line, sizeof line, in))
            lastLine = std::chrono::duration<double>(Clock::now() - t0).count();
        if (in) std::fclose(in);
    });
    TDesignResults res;
    std::memset(&res, 0, sizeof res);
    char msg[LattixDesignMessageSize] = {};
    Outcome o;
    o.made = LattixDesign(p, l1, &res, msg);
    o.total = std::chrono::duration<double>(Clock::now() - t0).count();
    // The order matters. The flush pushes the library's buffered lines into the pipe. Restoring fd
    // 1 then drops the last write end of the pipe, so the reader sees end of file and join can
    // return. Joining before the restore would wait forever.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    reader.join();
    // effect chooses between the design's overall efficiency and one factorial effect's efficiency
    // and bound.
    o.e = effect < 0 ? res.Efficiency[0] : res.FactorialEffiency[effect];
    o.bound = effect < 0 ? res.UpperBoundForEfficiency[0] : res.UpperBoundForFactorialEfficiency[effect];
    o.toFinal = lastLine;
    o.message = msg;
    return o;
}

struct Extra {
    const char* name;
    TDesignStruct p;
    int effect;
};

// base turns the resolvable record into another kind. A non-resolvable design gets one replicate,
// r replications and a single long column group of size 1. factorial splits the treatments into
// two factors, and a·b equals v in every use, for example 4 × 3 = 12. With two factors each cell
// in runRecord grows to 10 characters.
std::vector<Extra> extraTable(double seconds)
{
    std::vector<Extra> out;
    auto base = [&](int type, int resolvable, int method, int v, int k, int b, int r) {
        TDesignStruct p = resolvableRecord(Case{v, k, r, false}, method, seconds);
        p.DesignType = type;
        p.Resolvable = resolvable;
        p.BlocksPerReplicate = b;
        if (!resolvable) {
            p.Replicates = 1;
            p.Replications = r;
            p.LongColumnGroupSizes[0] = 1;
        }
        return p;
    };
    auto factorial = [](TDesignStruct p, int a, int b) {
        p.Factorial = 1;
        p.NumberOfFactors = 2;
        p.FactorLevels[0] = a;
        p.FactorLevels[1] = b;
        return p;
    };
    out.push_back({"cyclic-13/4/r4", base(LATTIX_BLOCK, 0, LATTIX_CYCLIC, 13, 4, 13, 4), -1});
    out.push_back({"cyclic-30/6/r3", base(LATTIX_BLOCK, 0, LATTIX_CYCLIC, 30, 6, 15, 3), -1});
    out.push_back({"cyclic-dual-40/8/r2", base(LATTIX_BLOCK, 0, LATTIX_CYCLIC, 40, 8, 10, 2), -1});
    out.push_back({"block-other-30/6/r3", base(LATTIX_BLOCK, 0, LATTIX_OTHER, 30, 6, 15, 3), -1});
    out.push_back({"rowcol-12x(4x9)/r3", base(LATTIX_ROWCOL, 0, LATTIX_OTHER, 12, 4, 9, 3), -1});
    // The lambda runs at once, to set TwoStage on a copy of the base record.
    out.push_back({"rowcol-two-stage-cyclic-12x(4x9)/r3",
                   [&] {
                       TDesignStruct p = base(LATTIX_ROWCOL, 0, LATTIX_CYCLIC, 12, 4, 9, 3);
                       p.TwoStage = 1;
                       return p;
                   }(),
                   -1});
    out.push_back({"resolvable-rowcol-30=5x6/r3", base(LATTIX_ROWCOL, 1, LATTIX_OTHER, 30, 5, 6, 3), -1});
    out.push_back({"resolvable-rowcol-two-stage-alpha-48=6x8/r2",
                   [&] {
                       TDesignStruct p = base(LATTIX_ROWCOL, 1, LATTIX_ALPHA, 48, 6, 8, 2);
                       p.TwoStage = 1;
                       return p;
                   }(),
                   -1});
    out.push_back({"block-factorial-4x3/k4/r2", factorial(base(LATTIX_BLOCK, 0, LATTIX_OTHER, 12, 4, 6, 2), 4, 3), 0});
    out.push_back({"alpha-factorial-4x6/k4/r3", factorial(base(LATTIX_BLOCK, 1, LATTIX_ALPHA, 24, 4, 6, 3), 4, 6), 0});
    out.push_back(
        {"resolvable-factorial-4x6/k4/r3", factorial(base(LATTIX_BLOCK, 1, LATTIX_OTHER, 24, 4, 6, 3), 4, 6), 0});
    out.push_back({"resolvable-rowcol-factorial-3x4=3x4/r2",
                   factorial(base(LATTIX_ROWCOL, 1, LATTIX_OTHER, 12, 3, 4, 2), 3, 4), 0});
    return out;
}

// Large designs of each kind; stages: how many stage times the call may take.
struct LimitCase {
    const char* name;
    TDesignStruct p;
    int stages;
};

// blocks does what base does in extraTable, with LATTIX_NO spelled out. Every case is allowed two
// stage times.
std::vector<LimitCase> limitTable(double seconds)
{
    std::vector<LimitCase> out;
    auto resolvable = [&](int v, int k, int r, bool latinized, int method) {
        return resolvableRecord(Case{v, k, r, latinized}, method, seconds);
    };
    auto blocks = [&](int type, int method, int v, int k, int b, int r) {
        TDesignStruct p = resolvableRecord(Case{v, k, r, false}, method, seconds);
        p.DesignType = type;
        p.Resolvable = LATTIX_NO;
        p.BlocksPerReplicate = b;
        p.Replicates = 1;
        p.Replications = r;
        p.LongColumnGroupSizes[0] = 1;
        return p;
    };
    out.push_back({"alpha-20000/k10/r2", resolvable(20000, 10, 2, false, LATTIX_ALPHA), 2});
    out.push_back({"latinized-alpha-20000/k10/r2", resolvable(20000, 10, 2, true, LATTIX_ALPHA), 2});
    out.push_back({"padded-alpha-15795/k7/r2", resolvable(15795, 7, 2, false, LATTIX_ALPHA), 2});
    out.push_back({"resolvable-other-15795/k7/r2", resolvable(15795, 7, 2, false, LATTIX_OTHER), 2});
    // 250 000 blocks of 4 make one million plots. That is the layout buffer runRecord sizes as 1 ×
    // 4 × 250 000 cells.
    out.push_back({"cyclic-250000/k4/r4", blocks(LATTIX_BLOCK, LATTIX_CYCLIC, 250000, 4, 250000, 4), 2});
    out.push_back({"block-other-20000/k4/r2", blocks(LATTIX_BLOCK, LATTIX_OTHER, 20000, 4, 10000, 2), 2});
    out.push_back({"rowcol-5000=4x2500/r2", blocks(LATTIX_ROWCOL, LATTIX_OTHER, 5000, 4, 2500, 2), 2});
    return out;
}

// The wall-clock side of the time limit: every call ends within its stages' time and the margin.
int runLimits(double seconds, const std::string& log)
{
    // The work after the last stage (the listing of a design of a million plots is the largest)
    // takes about half a second on a quiet machine.
    constexpr double kMarginSeconds = 3.0;
    std::printf("# limits: stage time %.2f s, margin %.1f s\n# design limit-seconds total-seconds made message\n",
                seconds, kMarginSeconds);
    int over = 0;
    for (const LimitCase& c : limitTable(seconds)) {
        const Outcome o = runRecord(c.p, log);
        std::remove(log.c_str());
        // Example: stage time 0.3 s with two stages and the 3 s margin gives a limit of 3.6 s.
        const double limit = seconds * c.stages + kMarginSeconds;
        std::string said = o.message;
        // Newlines are removed from the library's message so that each design stays on one output
        // line.
        said.erase(std::remove(said.begin(), said.end(), '\n'), said.end());
        std::printf("%s %.2f %.3f %d %s%s\n", c.name, limit, o.total, o.made, said.c_str(),
                    o.total > limit ? " (over its limit)" : "");
        std::fflush(stdout);
        if (o.total > limit) ++over;
    }
    std::printf("limits: %d over\n", over);
    return over ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // -1 marks --seconds as not given, so the default can depend on --limits. A value given with
    // no number after it, or an unknown argument, prints the usage and exits with 2.
    double seconds = -1;
    bool limits = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--limits") == 0) {
            limits = true;
        } else {
            std::fprintf(stderr, "usage: lattix-bench [--seconds S] [--limits]\n");
            return 2;
        }
    }
    // The limits' default is the time-limit test's stage time.
    if (seconds == -1) seconds = limits ? 0.3 : 1.0;
    // Written as !(>= 0) so that a NaN from atof is refused along with negative values.
    if (!(seconds >= 0)) {
        std::fprintf(stderr, "lattix-bench: --seconds must not be negative\n");
        return 2;
    }
    // mkdtemp replaces the X's. The log is deleted after every design, so the final rmdir finds
    // the folder empty.
    char dir[] = "/tmp/lattix_bench_XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string log = std::string(dir) + "/design.log";
    if (limits) {
        const int result = runLimits(seconds, log);
        rmdir(dir);
        return result;
    }
    std::printf("# table 1: alpha generator\n# v k r latinized E bound gap seconds-to-final-E total-seconds\n");
    double worst2 = 0, sum3 = 0;
    int n3 = 0, failed = 0;
    std::vector<Outcome> alpha;
    for (const Case& c : kTable) {
        const Outcome o = runRecord(resolvableRecord(c, LATTIX_ALPHA, seconds), log);
        alpha.push_back(o);
        // gap is how far the efficiency falls short of its bound. Designs with r = 2 keep the
        // worst gap; the others add to a mean.
        const double gap = o.bound - o.e;
        std::printf("%d %d %d %d %.8f %.8f %.2e %.3f %.3f%s\n", c.v, c.k, c.r, c.latinized ? 1 : 0, o.e, o.bound, gap,
                    o.toFinal, o.total, o.made ? "" : " (no design)");
        std::fflush(stdout);
        if (!o.made) ++failed;
        if (c.r == 2)
            worst2 = std::max(worst2, gap);
        else {
            sum3 += gap;
            ++n3;
        }
        std::remove(log.c_str());
    }
    std::printf("worst r=2 gap %.2e mean r>=3 gap %.2e\n", worst2, n3 ? sum3 / n3 : 0.0);

    std::printf("\n# table 2: resolvable search (other) beside the alpha generator\n"
                "# method v k r latinized E bound gap seconds-to-final-E total-seconds\n");
    double worstOther2 = 0, sumOther3 = 0;
    int otherWins = 0, alphaWins = 0;
    // Table 2 pairs each search result with the alpha result of the same index. n3 is reused
    // because both tables run through kTable.
    for (size_t i = 0; i < std::size(kTable); ++i) {
        const Case& c = kTable[i];
        const Outcome o = runRecord(resolvableRecord(c, LATTIX_OTHER, seconds), log);
        std::remove(log.c_str());
        const Outcome& a = alpha[i];
        for (const auto& [name, x] : {std::pair<const char*, const Outcome&>{"alpha", a}, {"other", o}})
            std::printf("%s %d %d %d %d %.8f %.8f %.2e %.3f %.3f%s\n", name, c.v, c.k, c.r, c.latinized ? 1 : 0, x.e,
                        x.bound, x.bound - x.e, x.toFinal, x.total, x.made ? "" : " (no design)");
        std::fflush(stdout);
        if (!o.made) ++failed;
        // A difference below 1e-7 counts as a tie and goes to neither side.
        if (o.e > a.e + 1e-7)
            ++otherWins;
        else if (a.e > o.e + 1e-7)
            ++alphaWins;
        if (c.r == 2)
            worstOther2 = std::max(worstOther2, o.bound - o.e);
        else
            sumOther3 += o.bound - o.e;
    }
    std::printf("other: worst r=2 gap %.2e mean r>=3 gap %.2e; higher E: other %d alpha %d\n", worstOther2,
                n3 ? sumOther3 / n3 : 0.0, otherWins, alphaWins);

    std::printf("\n# table 3: row-column, cyclic and factorial designs (factorial: first main effect)\n"
                "# design E bound gap seconds-to-final-E total-seconds\n");
    for (const Extra& x : extraTable(seconds)) {
        const Outcome o = runRecord(x.p, log, x.effect);
        std::remove(log.c_str());
        std::printf("%s %.8f %.8f %.2e %.3f %.3f%s\n", x.name, o.e, o.bound, o.bound - o.e, o.toFinal, o.total,
                    o.made ? "" : " (no design)");
        std::fflush(stdout);
        if (!o.made) ++failed;
    }
    rmdir(dir);
    // The exit status is 1 if any design in the three tables was not made. The gaps and times are
    // only printed and never fail the run.
    return failed ? 1 : 0;
}
