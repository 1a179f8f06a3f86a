// lattix-bench: runs a fixed table of alpha designs through LattixDesign with
// a stage time of S seconds and prints, per design, the efficiency reached,
// its upper bound, the gap, when the final efficiency was found and the total
// time. The progress lines the library writes are read from a pipe and
// time-stamped, which gives the time to the final efficiency.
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

struct Case {
    int v, k, r;
    bool latinized;
};

// v from 24 to 200, k from 4 to 12, r from 2 to 4, some Latinized by columns.
const Case kTable[] = {
    {24, 4, 2, false},  {30, 5, 2, false},  {36, 6, 2, false},  {48, 6, 2, false},  {50, 5, 2, false},
    {64, 8, 2, false},  {80, 8, 2, false},  {100, 10, 2, false}, {144, 12, 2, false}, {150, 10, 2, false},
    {200, 8, 2, false}, {30, 5, 2, true},   {48, 6, 2, true},   {100, 10, 2, true},
    {24, 4, 3, false},  {36, 6, 3, false},  {48, 6, 3, false},  {60, 6, 3, false},  {100, 10, 3, false},
    {120, 8, 3, false}, {150, 10, 3, false}, {200, 10, 3, false}, {30, 5, 3, true},  {60, 6, 3, true},
    {144, 12, 3, true}, {24, 4, 4, false},  {48, 6, 4, false},  {100, 10, 4, false}, {200, 8, 4, false},
    {64, 8, 4, true},   {120, 10, 4, true},
};

using Clock = std::chrono::steady_clock;

struct Outcome {
    int made = 0;
    double e = 0, bound = 0, toFinal = 0, total = 0;
};

Outcome runCase(const Case &c, double seconds, const std::string &log)
{
    TDesignStruct p;
    std::memset(&p, 0, sizeof p);
    p.DesignType = BLOCK;
    p.Resolvable = YES;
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
    p.SolutionMethod = ALPHA;
    p.SeedNumber = 444;
    p.ShowProgress = 1;
    p.Stage1Time = seconds / 60.0;
    p.RandomisedDesign = 1;
    p.NumberOfRandomisations = 1;
    std::snprintf(p.DesignLogFile, sizeof p.DesignLogFile, "%s", log.c_str());

    const int b = p.BlocksPerReplicate;
    std::vector<char> cells(static_cast<size_t>(c.r) * c.k * b * 6, '\0');
    std::vector<char *> l4(static_cast<size_t>(c.r) * c.k * b);
    std::vector<char **> l3(static_cast<size_t>(c.r) * c.k);
    std::vector<char ***> l2(static_cast<size_t>(c.r));
    char ****l1[1];
    for (size_t i = 0; i < l4.size(); ++i)
        l4[i] = &cells[i * 6];
    for (size_t i = 0; i < l3.size(); ++i)
        l3[i] = &l4[i * b];
    for (size_t i = 0; i < l2.size(); ++i)
        l2[i] = &l3[i * c.k];
    l1[0] = l2.data();

    // Progress lines go to standard output: catch them on a pipe.
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(1);
    std::fflush(stdout);
    const int saved = dup(1);
    dup2(fds[1], 1);
    close(fds[1]);
    const auto t0 = Clock::now();
    std::atomic<double> lastLine{0.0};
    std::thread reader([&] {
        FILE *in = fdopen(fds[0], "r");
        char line[512];
        while (in && std::fgets(line, sizeof line, in))
            lastLine = std::chrono::duration<double>(Clock::now() - t0).count();
        if (in)
            std::fclose(in);
    });
    TDesignResults res;
    std::memset(&res, 0, sizeof res);
    char msg[LattixDesignMessageSize] = {};
    Outcome o;
    o.made = LattixDesign(p, l1, &res, msg);
    o.total = std::chrono::duration<double>(Clock::now() - t0).count();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    reader.join();
    o.e = res.Efficiency[0];
    o.bound = res.UpperBoundForEfficiency[0];
    o.toFinal = lastLine;
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    double seconds = 1.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: lattix-bench [--seconds S]\n");
            return 2;
        }
    }
    if (!(seconds >= 0)) {
        std::fprintf(stderr, "lattix-bench: --seconds must not be negative\n");
        return 2;
    }
    char dir[] = "/tmp/lattix_bench_XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string log = std::string(dir) + "/design.log";
    std::printf("# v k r latinized E bound gap seconds-to-final-E total-seconds\n");
    double worst2 = 0, sum3 = 0;
    int n3 = 0, failed = 0;
    for (const Case &c : kTable) {
        const Outcome o = runCase(c, seconds, log);
        const double gap = o.bound - o.e;
        std::printf("%d %d %d %d %.8f %.8f %.2e %.3f %.3f%s\n", c.v, c.k, c.r, c.latinized ? 1 : 0, o.e, o.bound, gap,
                    o.toFinal, o.total, o.made ? "" : " (no design)");
        std::fflush(stdout);
        if (!o.made)
            ++failed;
        if (c.r == 2)
            worst2 = std::max(worst2, gap);
        else {
            sum3 += gap;
            ++n3;
        }
        std::remove(log.c_str());
    }
    rmdir(dir);
    std::printf("worst r=2 gap %.2e mean r>=3 gap %.2e\n", worst2, n3 ? sum3 / n3 : 0.0);
    return failed ? 1 : 0;
}
