// The factorial searches spend their time on candidates: what does not change
// with the design (the interaction bounds) is formed once per stage, however
// many designs the stage records.
#include "Clock.h"
#include "RunControl.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace lattix;
using namespace lattix::test;

namespace {

struct FactorialCase {
    const char* name;
    int design, resolvable, columns;
    bool twoStage;
    int levels[3];
};

// Rewinds the stream before reading because runDesign leaves the position after its last write.
// Each fgets call reads at most 255 characters, so a line longer than that is counted once for
// every piece it is split into.
int factorialSearchProgressLines(std::FILE* f)
{
    std::rewind(f);
    int lines = 0;
    char line[256];
    while (std::fgets(line, sizeof line, f))
        ++lines;
    return lines;
}

} // namespace

TEST(FactorialSearch, InteractionBoundsAreFormedOncePerStage)
{
    // 2 x 2 x 3: three interactions; v = 12 in 3 rows (or blocks of 3).
    const FactorialCase cases[] = {
        {"resolvable row-column", LATTIX_ROWCOL, 1, 4, false, {2, 2, 3}},
        {"resolvable row-column, two stages", LATTIX_ROWCOL, 1, 4, true, {2, 2, 3}},
        {"row-column", LATTIX_ROWCOL, 0, 8, false, {2, 2, 3}},
        {"resolvable block", LATTIX_BLOCK, 1, 4, false, {2, 2, 3}},
        {"block", LATTIX_BLOCK, 0, 8, false, {2, 2, 3}},
    };
    for (const FactorialCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDesignStruct p = alphaRecord(12, 3, 2);
        TempDir dir;
        setPath(p.DesignLogFile, dir.file("design.log"));
        p.DesignType = c.design;
        p.Resolvable = c.resolvable;
        p.BlocksPerReplicate = c.columns;
        p.SolutionMethod = LATTIX_OTHER;
        p.TwoStage = c.twoStage ? 1 : 0;
        p.Factorial = 1;
        p.NumberOfFactors = 3;
        for (int f = 0; f < 3; ++f)
            p.FactorLevels[f] = c.levels[f];
        p.ShowProgress = 1;
        p.RandomisedDesign = 0;
        p.Stage1Time = 0.05;
        p.Stage2Time = 0.05;
        std::FILE* progress = std::tmpfile();
        ASSERT_NE(progress, nullptr);
        FakeClock clock(2000);
        RunContext ctx(clock, progress);
        const int reps = c.resolvable ? 2 : 1;
        // The plot count is the same for every case. A resolvable case has 2 replicates of 4
        // columns by 3 rows, which is 24 plots holding the 12 treatments twice. A non-resolvable
        // case has 1 replicate of 8 columns by 3 rows, also 24 plots. The cell width grows by 4
        // for each factor, as in run() of the generator tests, and is 14 here.
        DesignBuffer buf(1, reps, 3, c.columns, static_cast<size_t>(4 * 3 + 2));
        TDesignResults results{};
        char message[LattixDesignMessageSize];
        const int made = runDesign(ctx, p, buf.get(), &results, message);
        // The lines are counted before fclose, because a std::tmpfile stream is removed when it is
        // closed.
        const int records = factorialSearchProgressLines(progress);
        std::fclose(progress);
        ASSERT_EQ(made, 1) << message;
        const int stages = c.twoStage ? 2 : 1;
        // Each stage must write more than two progress lines, so a stage that records several
        // designs still yields only three formed bounds.
        EXPECT_GT(records, 2 * stages);
        // Three factors give three two-factor interactions (12, 13, 23). The expected count is 3
        // for one stage and 6 for two, however many designs each stage recorded.
        EXPECT_EQ(ctx.interactionBoundsFormed, 3 * stages);
        // Indices 3 to 5 are the interactions, because the effects are listed with the main
        // effects 0 to 2 first and then the pairs. Each bound must lie in (0, 1], with a 1e-9
        // tolerance above 1.
        for (int e = 3; e < 6; ++e) {
            EXPECT_GT(results.UpperBoundForFactorialEfficiency[e], 0.0) << e;
            EXPECT_LE(results.UpperBoundForFactorialEfficiency[e], 1.0 + 1e-9) << e;
        }
    }
}
