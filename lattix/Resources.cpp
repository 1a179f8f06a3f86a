#include "Resources.h"

#include "Generator.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sys/resource.h>
#include <unistd.h>

namespace lattix {

namespace {

constexpr uint64_t kMax = UINT64_MAX;

uint64_t add(std::initializer_list<uint64_t> xs)
{
    uint64_t s = 0;
    for (uint64_t x : xs)
        if (__builtin_add_overflow(s, x, &s)) return kMax;
    return s;
}

uint64_t mul(std::initializer_list<uint64_t> xs)
{
    uint64_t p = 1;
    for (uint64_t x : xs)
        if (__builtin_mul_overflow(p, x, &p)) return kMax;
    return p;
}

uint64_t u(long long x)
{
    return x > 0 ? static_cast<uint64_t>(x) : 0;
}

// n x n entries of `entry` bytes as rows of their own.
uint64_t square(uint64_t n, uint64_t entry)
{
    return mul({n, add({mul({n, entry}), 32})});
}

// Plots of an exchange search with the plots each is tied to: treatment, weights,
// cells, move groups, and two neighbour entries per tie (with room to grow).
uint64_t layout(uint64_t plots, uint64_t ties)
{
    return add({mul({plots, 96}), mul({plots, ties, 48})});
}

struct Sizes {
    uint64_t v = 0, k = 0, s = 0, r = 0, plots = 0, effects = 0;
    bool padded = false, counted = false;
};

Sizes sizesOf(const TDesignStruct& p)
{
    Sizes z;
    const long long v = p.NumberTreatments, k = std::max(1, p.BlockSize);
    z.padded = p.Resolvable && v % k != 0;
    z.k = u(k);
    z.s = z.padded ? u(v / k + 1) : u(p.BlocksPerReplicate);
    z.v = z.padded ? mul({z.k, z.s}) : u(v);
    z.r = p.Resolvable ? u(p.Replicates) : 1;
    z.plots = mul({z.r, z.k, z.s});
    const uint64_t f = p.Factorial ? u(std::min(p.NumberOfFactors, 9)) : 1;
    z.effects = f + f * (f - 1) / 2;
    // Latinized or nested searches count classes per cell.
    z.counted = p.Contiguous_by_columns || p.Contiguous_by_rows || p.Nested;
    return z;
}

uint64_t stageNeed(GeneratorKind kind, const TDesignStruct& p, const Sizes& z)
{
    using G = GeneratorKind;
    const uint64_t counts = z.counted ? mul({z.r, z.s, z.v, 8}) : 0;
    switch (kind) {
    case G::None:
        return 0;
    case G::Alpha: {
        // Characters of the block group, one inverse of r x r per frequency.
        const uint64_t freqs = z.s + 1;
        return add(
            {square(z.s, 16), mul({freqs, add({mul({z.r, z.r, 16}), mul({z.r, 32}), 96})}), mul({z.r, z.k, z.s, 8})});
    }
    case G::AlphaFactorial: {
        const uint64_t subsets = (uint64_t(1) << std::clamp(p.NumberOfFactors, 1, 9)) - 1;
        return add({square(z.s, 24), mul({z.s, subsets, z.k, z.k, 8}), mul({z.s, 64}), counts});
    }
    case G::Cyclic:
        // Initial blocks with their differences, each a vector of v.
        return add({mul({z.s / std::max<uint64_t>(z.v, 1) + 4, z.v, 8}), mul({z.plots, 16})});
    case G::GeneralBlock:
    case G::PaddedResolvableBlock:
    case G::SpatialBlock:
        return add({mul({square(z.v, 8), 2}), layout(z.plots, z.k - 1), mul({z.v, 64}), counts});
    case G::ResolvableBlock: {
        // On the dual: the blocks are the units of the inverse.
        const uint64_t n = mul({z.r, z.s});
        return add({mul({square(n, 8), 2}), layout(mul({z.v, z.r}), z.r), mul({n, 64}), counts});
    }
    case G::BlockFactorial:
    case G::ResolvableBlockFactorial:
        return add({mul({square(z.v, 8), z.effects + 2}), layout(z.plots, z.k - 1), mul({z.v, 64}), counts});
    case G::RowColumn:
    case G::ResolvableRowColumn:
        // Two concurrence matrices, and an inverse when a design is recorded.
        return add({mul({square(z.v, 8), 3}), layout(z.plots, z.k + z.s), mul({z.v, 64}), counts});
    case G::RowColumnFactorial:
    case G::ResolvableRowColumnFactorial:
        return add({mul({square(z.v, 8), z.effects + 3}), layout(z.plots, z.k + z.s), mul({z.v, 64}), counts});
    case G::SpatialRowColumn:
        // Every plot is tied to every other plot of its replicate.
        return add({mul({square(z.v, 8), 3}), layout(z.plots, mul({z.k, z.s})), mul({z.v, 64}), counts});
    }
    return 0;
}

std::string gigabytes(uint64_t bytes)
{
    char buf[32];
    if (bytes == kMax)
        std::snprintf(buf, sizeof buf, "more than any machine has");
    else
        std::snprintf(buf, sizeof buf, "%.1f GB", static_cast<double>(bytes) / 1e9);
    return buf;
}

// The control group's memory limit (cgroup v2), when there is one.
uint64_t groupLimit()
{
    std::ifstream in("/sys/fs/cgroup/memory.max");
    unsigned long long x = 0;
    if (in >> x) return x;
    return kMax;
}

} // namespace

uint64_t memoryNeed(const StagePlan& plan, const TDesignStruct& record)
{
    TDesignStruct p = record;
    normaliseRecord(p);
    const Sizes z = sizesOf(p);
    uint64_t stages = 0;
    for (int i = 0; i < plan.count; ++i)
        stages = std::max(stages, stageNeed(plan.stages[i], p, z));
    // The listing of a cut design inverts its information matrix once more.
    const bool cut = z.padded && p.SolutionMethod != LATTIX_OTHER;
    const uint64_t listing = add({mul({z.plots, 24}), mul({z.v, 96}), cut ? square(u(p.NumberTreatments), 8) : 0});
    // The design store of the call and a stage's start, beside the larger of a stage and the listing.
    return add({mul({z.plots, 8}), std::max(stages, listing), uint64_t(1) << 20});
}

uint64_t memoryBudget()
{
    uint64_t limit = kMax;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) limit = mul({u(pages), u(pageSize)});
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit rl{};
        if (getrlimit(resource, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
            limit = std::min<uint64_t>(limit, rl.rlim_cur);
    }
    limit = std::min(limit, groupLimit());
    return limit == kMax ? kMax : limit / 4 * 3;
}

std::string checkMemory(const StagePlan& plan, const TDesignStruct& record, uint64_t budget)
{
    const uint64_t need = memoryNeed(plan, record);
    if (need <= budget) return {};
    return std::string(kOutOfMemory) + ": it needs " + gigabytes(need) + ", " + gigabytes(budget) + " can be used\n";
}

} // namespace lattix
