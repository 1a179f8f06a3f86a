// lattix-run: fills a design record from arguments, calls LattixDesign and
// prints the results. Meant for tests, benchmarks and trying out sizes.
#include "lattix/LattixDesign.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Prints the option list to stderr; main calls it for --help, which exits 0, and after an unknown
// option, which exits 2.
void usage()
{
    std::fputs("usage: lattix-run [options]\n"
               "  --treatments V     number of treatments (default 25)\n"
               "  --block-size K     plots per block (default 5)\n"
               "  --blocks B         blocks per replicate (default: V/K rounded up)\n"
               "  --replicates R     replicates (default 3)\n"
               "  --latinized 0|1    Latinized by columns (default 0)\n"
               "  --method M         1 cyclic, 2 alpha, 3 other (default 2)\n"
               "  --design-type T    1 block, 0 row-column (default 1)\n"
               "  --resolvable 0|1   (default 1)\n"
               "  --seed S           (default 444)\n"
               "  --minutes X        first stage time limit (default 0.5)\n"
               "  --randomised 0|1   (default 1)\n"
               "  --randomisations N (default 1)\n"
               "  --log PATH         log file (default lattixDesign.log)\n"
               "  --levels PATH      treatment-levels file\n"
               "  --progress 0|1     progress lines (default 0)\n"
               "  --quiet            print only the summary line\n",
               stderr);
}

} // namespace

int main(int argc, char** argv)
{
    TDesignStruct p;
    // Zeroing first leaves every field not set below, such as ShowProgress, Contiguous_by_columns
    // and LevelsFileUsed, at 0 unless an option changes it.
    std::memset(&p, 0, sizeof p);
    p.DesignType = LATTIX_BLOCK;
    p.Resolvable = 1;
    p.NumberTreatments = 25;
    p.BlockSize = 5;
    // -1 marks "not given": after parsing, any negative value is replaced by V/K rounded up.
    p.BlocksPerReplicate = -1;
    p.Replicates = 3;
    // These group counts of 1 match the single entries filled at index 0 of LongColumnGroupSizes,
    // FactorLevels and NestedGroupSizes after parsing.
    p.NumberOfContiguousColumns = 1;
    p.NumberOfContiguousRows = 1;
    p.NumberOfLongColumnGroups = 1;
    p.NumberOfFactors = 1;
    p.NumberOfNestedGroups = 1;
    p.SpatialDecayFactor = 0.5;
    p.SpatSolMethod = 3;
    p.SolutionMethod = LATTIX_ALPHA;
    p.Stage1Time = 0.5;
    p.Stage2Time = 1.0;
    p.SpatialTime = 0.5;
    p.RandomisedDesign = 1;
    p.SeedNumber = 444;
    p.NumberOfRandomisations = 1;
    std::string log = "lattixDesign.log", levels;
    bool quiet = false;

    // Only --quiet and --help take no value; every other argument is read as an option followed by
    // its value, so the loop steps i by two for those.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quiet") {
            quiet = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            usage();
            return 0;
        }
        // An option in the last position has no value and ends the run with status 2, even when it
        // is unknown.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "lattix-run: %s needs a value\n", a.c_str());
            return 2;
        }
        const char* val = argv[++i];
        char* end = nullptr;
        const double num = std::strtod(val, &end);
        // The value counts as a number only when strtod consumes all of it: "3" passes, while "3x"
        // and an empty value do not.
        const bool numeric = end != val && *end == '\0';
        // Only whole numbers a 32-bit field holds: a cast of anything else is undefined.
        const bool whole =
            numeric && std::isfinite(num) && num == std::floor(num) && num >= -2147483648.0 && num <= 2147483647.0;
        // Integer options go through this lambda, which exits the process with status 2 instead of
        // returning when the value is not whole: "2.5" and "1e10" are refused, and "1e3" gives
        // 1000.
        auto asInt = [&]() -> int32_t {
            if (!whole) {
                std::fprintf(stderr, "lattix-run: %s: not a whole number of 32 bits: %s\n", a.c_str(), val);
                std::exit(2);
            }
            return static_cast<int32_t>(num);
        };
        // The two path options are matched before the number test so paths are not refused as
        // non-numeric; an unknown option is reported only after its value has passed that test.
        if (a == "--log") {
            log = val;
        } else if (a == "--levels") {
            levels = val;
        } else if (!numeric) {
            std::fprintf(stderr, "lattix-run: %s: not a number: %s\n", a.c_str(), val);
            return 2;
        } else if (a == "--treatments")
            p.NumberTreatments = asInt();
        else if (a == "--block-size")
            p.BlockSize = asInt();
        else if (a == "--blocks")
            p.BlocksPerReplicate = asInt();
        else if (a == "--replicates")
            p.Replicates = asInt();
        else if (a == "--latinized")
            p.Contiguous_by_columns = asInt();
        else if (a == "--method")
            p.SolutionMethod = asInt();
        else if (a == "--design-type")
            p.DesignType = asInt();
        else if (a == "--resolvable")
            p.Resolvable = asInt();
        else if (a == "--seed")
            p.SeedNumber = asInt();
        else if (a == "--minutes") {
            // --minutes keeps fractions, so 0.5 is half a minute; only the range 0 to 10000 is
            // enforced.
            if (!std::isfinite(num) || num < 0 || num > 10000) {
                std::fprintf(stderr, "lattix-run: --minutes must be 0 to 10000: %s\n", val);
                return 2;
            }
            p.Stage1Time = num;
        } else if (a == "--randomised")
            p.RandomisedDesign = asInt();
        else if (a == "--randomisations")
            p.NumberOfRandomisations = asInt();
        else if (a == "--progress")
            p.ShowProgress = asInt();
        else {
            std::fprintf(stderr, "lattix-run: unknown option %s\n", a.c_str());
            usage();
            return 2;
        }
    }
    // Worked example: V=26 and K=5 give (26+5-1)/5 = 6 blocks. The 64-bit sum keeps V near the
    // 32-bit limit from overflowing, and K of 0 yields 0, which the size check then refuses.
    if (p.BlocksPerReplicate < 0)
        p.BlocksPerReplicate =
            p.BlockSize > 0 ? int32_t((int64_t(p.NumberTreatments) + p.BlockSize - 1) / p.BlockSize) : 0;
    // Replications mirrors Replicates, and the single long-column group, factor and nested group
    // get the sizes R, V and V.
    p.Replications = p.Replicates;
    p.LongColumnGroupSizes[0] = p.Replicates;
    p.FactorLevels[0] = p.NumberTreatments;
    p.NestedGroupSizes[0] = p.NumberTreatments;
    // The copies below include the terminating zero, so the longest path accepted is
    // LATTIX_MAXFILE-1 characters.
    if (log.size() >= LATTIX_MAXFILE || levels.size() >= LATTIX_MAXFILE) {
        std::fputs("lattix-run: path too long\n", stderr);
        return 2;
    }
    std::memcpy(p.DesignLogFile, log.c_str(), log.size() + 1);
    if (!levels.empty()) {
        p.LevelsFileUsed = 1;
        std::memcpy(p.DesignLevelsInputFile, levels.c_str(), levels.size() + 1);
    }

    // Every size at least 1 (the array below has a cell per plot of every
    // randomisation), and their product small enough to allocate.
    const struct {
        const char* option;
        int32_t value;
    } sizes[] = {{"--treatments", p.NumberTreatments},
                 {"--block-size", p.BlockSize},
                 {"--blocks", p.BlocksPerReplicate},
                 {"--replicates", p.Replicates},
                 {"--randomisations", p.NumberOfRandomisations}};
    constexpr uint64_t kMaxCells = 50'000'000;
    uint64_t product = 1;
    // Each size and the running product are kept at most kMaxCells, so the next multiplication is
    // at most 5e7 squared and cannot overflow 64 bits.
    for (const auto& s : sizes) {
        if (s.value < 1) {
            std::fprintf(stderr, "lattix-run: %s must be at least 1, not %d\n", s.option, int(s.value));
            return 2;
        }
        // Treatments are checked but left out of the product, because the array holds one cell per
        // plot: block size × blocks × replicates × randomisations, 5×5×3×1 = 75 cells with the
        // defaults.
        if (s.option != std::string("--treatments")) product *= uint64_t(s.value);
        if (uint64_t(s.value) > kMaxCells || product > kMaxCells) {
            std::fprintf(stderr, "lattix-run: design too large (%s %d)\n", s.option, int(s.value));
            return 2;
        }
    }

    // The design array: five levels of pointers down to 4F+2-byte cells.
    const int nr = p.NumberOfRandomisations;
    const int reps = p.Replicates, k = p.BlockSize, b = p.BlocksPerReplicate;
    // With one factor a cell is 4·1+2 = 6 bytes, which is also the field width used when printing.
    const size_t cell = 4 * static_cast<size_t>(std::max(1, p.NumberOfFactors)) + 2;
    const size_t cells = static_cast<size_t>(product);
    // All cells live in one zero-filled buffer; the pointer vectors only index into it and must
    // stay alive through the LattixDesign call.
    std::vector<char> buffers(cells * cell, '\0');
    std::vector<char*> lvl4(cells);
    std::vector<char**> lvl3(static_cast<size_t>(nr) * reps * k);
    std::vector<char***> lvl2(static_cast<size_t>(nr) * reps);
    std::vector<char****> lvl1(static_cast<size_t>(nr));
    // Each lvl3 entry starts a run of b cells, each lvl2 entry a run of k such rows, and each lvl1
    // entry a run of reps. So lvl1[r][i][j][c] is randomisation r, replicate i, plot j of the
    // block and block c.
    for (size_t i = 0; i < cells; ++i)
        lvl4[i] = &buffers[i * cell];
    for (size_t i = 0; i < lvl3.size(); ++i)
        lvl3[i] = &lvl4[i * b];
    for (size_t i = 0; i < lvl2.size(); ++i)
        lvl2[i] = &lvl3[i * k];
    for (size_t i = 0; i < lvl1.size(); ++i)
        lvl1[i] = &lvl2[i * reps];

    TDesignResults results;
    std::memset(&results, 0, sizeof results);
    // The message buffer starts empty, so a call that writes nothing prints an empty message.
    char message[LattixDesignMessageSize] = {};
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t made = LattixDesign(p, lvl1.empty() ? nullptr : lvl1.data(), &results, message);
    // The timing covers only the LattixDesign call, not argument handling or allocation.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    std::string msg = message;
    // Trailing newlines are dropped so the quoted message stays on the one summary line.
    while (!msg.empty() && msg.back() == '\n')
        msg.pop_back();
    // Only the first entries of Efficiency and UpperBoundForEfficiency are printed; any field the
    // call does not set prints as 0 from the zeroed results.
    std::printf("result %d efficiency %.9f bound %.9f seconds %.3f message \"%s\"\n", made, results.Efficiency[0],
                results.UpperBoundForEfficiency[0], seconds, msg.c_str());
    // Only randomisation 0 is printed: for each replicate, k lines of b cells, each cell
    // right-aligned in a field of cell characters.
    if (!quiet && made && nr > 0) {
        for (int i = 0; i < reps; ++i) {
            std::printf("rep %d\n", i + 1);
            for (int j = 0; j < k; ++j) {
                for (int c = 0; c < b; ++c)
                    std::printf("%*s", static_cast<int>(cell), lvl1[0][i][j][c]);
                std::printf("\n");
            }
        }
    }
    // Exit status is 0 when a design was made and 1 when not; argument errors above return 2.
    return made ? 0 : 1;
}
