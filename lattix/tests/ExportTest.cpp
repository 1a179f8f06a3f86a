/*
 * Drives runDesign end to end with a fake clock and checks what crosses the export boundary. It
 * checks which generator stages a record selects and that a bad record returns 0 with a message
 * but no results or log. It also checks that messages fit the caller's buffer and that levels-file
 * problems still give a design. The remaining checks cover exception messages, seed
 * reproducibility, how randomisations keep replicates and long groups whole, padded cells, and
 * that no state carries from one call to the next.
 */
#include "RunControl.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <new>
#include <set>
#include <stdexcept>
#include <vector>

using namespace lattix;
using namespace lattix::test;

namespace {

// The return value, message and results record of one call.
struct Call {
    int result = 0;
    std::string message;
    TDesignResults results{};
};

Call call(const TDesignStruct& p, DesignBuffer& buf, const Clock& clock, char* message = nullptr)
{
    RunContext ctx(clock, nullptr);
    Call c;
    // Filling the results with 0x5a lets a test see whether the call wrote to them.
    std::memset(&c.results, 0x5a, sizeof c.results);
    char local[LattixDesignMessageSize];
    // A caller-provided message buffer lets a test check the bytes past the 200 the call may
    // write; otherwise a local buffer of exactly that size is used.
    char* msg = message ? message : local;
    c.result = runDesign(ctx, p, buf.get(), &c.results, msg);
    c.message = msg;
    return c;
}

TDesignStruct withLog(TDesignStruct p, const TempDir& dir)
{
    setPath(p.DesignLogFile, dir.file("design.log"));
    return p;
}

} // namespace

TEST(RunControl, DispatchSelectsStagesFromTheRecord)
{
    // A resolvable alpha record of 12 treatments in 3 blocks of 4 with 2 replicates gives one
    // stage, the alpha generator.
    TDesignStruct p = alphaRecord(12, 4, 2);
    EXPECT_EQ(planStages(p).count, 1);
    EXPECT_EQ(planStages(p).stages[0], GeneratorKind::Alpha);
    p.SolutionMethod = LATTIX_OTHER;
    EXPECT_EQ(planStages(p).stages[0], GeneratorKind::ResolvableBlock);
    // 10 treatments no longer fill the 12 cells, so the padded variant is chosen; p still carries
    // LATTIX_OTHER here.
    p.NumberTreatments = 10;
    EXPECT_EQ(planStages(p).stages[0], GeneratorKind::PaddedResolvableBlock);
    p.Factorial = 1;
    // A padded resolvable block factorial has no stage.
    EXPECT_EQ(planStages(p).count, 0); // padded resolvable block factorial
    p = alphaRecord(12, 4, 2);
    p.TwoStage = 1;
    EXPECT_EQ(planStages(p).count, 0);
    p = alphaRecord(12, 4, 2);
    p.SolutionMethod = LATTIX_CYCLIC;
    EXPECT_EQ(planStages(p).count, 0);
    p = alphaRecord(12, 4, 2);
    p.Resolvable = LATTIX_NO;
    EXPECT_EQ(planStages(p).count, 0);
    p = alphaRecord(12, 4, 2);
    // A resolvable row-column record run in two stages with a spatial stage plans three stages;
    // the second and third are checked here.
    p.DesignType = LATTIX_ROWCOL;
    p.TwoStage = 1;
    p.Spatial = 1;
    const StagePlan rc = planStages(p);
    ASSERT_EQ(rc.count, 3);
    EXPECT_EQ(rc.stages[1], GeneratorKind::ResolvableRowColumn);
    EXPECT_EQ(rc.stages[2], GeneratorKind::SpatialRowColumn);
}

// Each case starts from a valid record and breaks one thing. Every one must return 0 with a
// message under 200 bytes, leave the bytes past 200 and the results untouched, and create no log.
TEST(RunControl, BadRecordsAreRefusedWithAMessageAndLeaveNothingBehind)
{
    TempDir dir;
    struct Case {
        const char* name;
        void (*change)(TDesignStruct&, const TempDir&);
    };
    const Case cases[] = {
        {"one replicate",
         [](TDesignStruct& p, const TempDir&) {
             p.Replicates = 1;
             p.LongColumnGroupSizes[0] = 1;
         }},
        {"block size 1",
         [](TDesignStruct& p, const TempDir&) {
             p.BlockSize = 1;
             p.BlocksPerReplicate = 12;
         }},
        {"one block per replicate, resolvable search",
         [](TDesignStruct& p, const TempDir&) {
             p.SolutionMethod = LATTIX_OTHER;
             p.BlockSize = 12;
             p.BlocksPerReplicate = 1;
         }},
        {"no blocks",
         [](TDesignStruct& p, const TempDir&) {
             p.BlockSize = 12;
             p.BlocksPerReplicate = 0;
         }},
        {"more treatments than fit", [](TDesignStruct& p, const TempDir&) { p.BlocksPerReplicate = 2; }},
        {"one treatment", [](TDesignStruct& p, const TempDir&) { p.NumberTreatments = 1; }},
        {"log cannot be opened",
         [](TDesignStruct& p, const TempDir& d) { setPath(p.DesignLogFile, d.file("missing/dir/design.log")); }},
        {"log is a folder", [](TDesignStruct& p, const TempDir& d) { setPath(p.DesignLogFile, d.path()); }},
        {"empty log name", [](TDesignStruct& p, const TempDir&) { std::memset(p.DesignLogFile, 0, LATTIX_MAXFILE); }},
        {"log name not terminated",
         [](TDesignStruct& p, const TempDir&) { std::memset(p.DesignLogFile, 'a', LATTIX_MAXFILE); }},
        {"cyclic sizes off",
         [](TDesignStruct& p, const TempDir&) {
             p.Resolvable = 0;
             p.SolutionMethod = LATTIX_CYCLIC;
         }},
        {"spatial type out of range",
         [](TDesignStruct& p, const TempDir&) {
             p.Spatial = 1;
             p.SpatialType = 9;
         }},
        {"cyclic without spare residue",
         [](TDesignStruct& p, const TempDir&) {
             p.Resolvable = 0;
             p.SolutionMethod = LATTIX_CYCLIC;
             p.BlockSize = 12;
             p.BlocksPerReplicate = 2;
         }},
        {"row-column k c not v r",
         [](TDesignStruct& p, const TempDir&) {
             p.Resolvable = 0;
             p.DesignType = LATTIX_ROWCOL;
             p.SolutionMethod = LATTIX_OTHER;
             p.Replications = 2;
             p.BlocksPerReplicate = 5;
         }},
        {"factorial too many factors",
         [](TDesignStruct& p, const TempDir&) {
             p.Factorial = 1;
             p.NumberOfFactors = 10;
         }},
        {"alpha factorial Latinized by rows",
         [](TDesignStruct& p, const TempDir&) {
             p.Contiguous_by_rows = 1;
             p.Factorial = 1;
             p.NumberOfFactors = 2;
             p.FactorLevels[0] = 4;
             p.FactorLevels[1] = 3;
         }},
        {"no generator", [](TDesignStruct& p, const TempDir&) { p.SolutionMethod = 7; }},
        {"stage time NaN",
         [](TDesignStruct& p, const TempDir&) { p.Stage1Time = std::numeric_limits<double>::quiet_NaN(); }},
        {"group sizes off",
         [](TDesignStruct& p, const TempDir&) {
             p.Contiguous_by_columns = 1;
             p.LongColumnGroupSizes[0] = 5;
         }},
        {"nested sizes off",
         [](TDesignStruct& p, const TempDir&) {
             p.Nested = 1;
             p.NumberOfNestedGroups = 2;
             p.NestedGroupSizes[0] = 3;
             p.NestedGroupSizes[1] = 3;
         }},
        {"too many replicates",
         [](TDesignStruct& p, const TempDir&) {
             p.Replicates = 101;
             p.LongColumnGroupSizes[0] = 101;
         }},
        {"no factors", [](TDesignStruct& p, const TempDir&) { p.NumberOfFactors = 0; }},
        {"contiguous columns 0", [](TDesignStruct& p, const TempDir&) { p.NumberOfContiguousColumns = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDesignStruct p = withLog(alphaRecord(12, 4, 2), dir);
        c.change(p, dir);
        // The buffer dimensions are clamped to at least 1 and at most 4 replicates, so even a
        // record with zero blocks or 101 replicates can be given a buffer.
        DesignBuffer buf(1, std::max(1, std::min(p.Replicates, 4)), std::max(1, p.BlockSize),
                         std::max(1, p.BlocksPerReplicate), 6);
        FakeClock clock(100);
        char message[260];
        // '#' marks bytes the call must not reach; the check below requires bytes 200 to 259 to
        // keep it.
        std::memset(message, '#', sizeof message);
        const Call r = call(p, buf, clock, message);
        EXPECT_EQ(r.result, 0);
        EXPECT_FALSE(r.message.empty());
        EXPECT_LT(strnlen(message, sizeof message), static_cast<size_t>(LattixDesignMessageSize));
        for (size_t i = LattixDesignMessageSize; i < sizeof message; ++i)
            ASSERT_EQ(message[i], '#');
        EXPECT_EQ(static_cast<unsigned char>(reinterpret_cast<const unsigned char*>(&r.results)[0]), 0x5a)
            << "results left untouched";
        // All cases share one folder, so this also shows that no earlier case left a log behind.
        EXPECT_FALSE(std::filesystem::exists(dir.file("design.log"))) << r.message;
    }
}

TEST(RunControl, MissingLevelsFileFallsBackToNumbers)
{
    TempDir dir;
    TDesignStruct p = withLog(alphaRecord(12, 4, 2), dir);
    // A levels file is asked for but does not exist; the run still succeeds.
    p.LevelsFileUsed = 1;
    setPath(p.DesignLevelsInputFile, dir.file("missing.txt"));
    DesignBuffer buf(1, 2, 4, 3, 6);
    FakeClock clock(100);
    const Call r = call(p, buf, clock);
    EXPECT_EQ(r.result, 1);
    std::set<int> seen;
    // Replicate 0 holds 12 plots over 4 cells by 3 blocks; their labels must be the numbers 1 to
    // 12, each once.
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 3; ++k)
            seen.insert(std::atoi(buf.cell(0, 0, j, k).c_str()));
    EXPECT_EQ(seen.size(), 12u);
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), 12);
}

TEST(RunControl, LongMessagesAreCutToTheCallersBuffer)
{
    TempDir dir;
    TDesignStruct p = alphaRecord(12, 4, 2);
    // A log in a folder that is not there: the message names its long path.
    setPath(p.DesignLogFile, dir.file("missing/" + std::string(190 - dir.path().size(), 'y')));
    DesignBuffer buf(1, 2, 4, 3, 6);
    FakeClock clock(100);
    char message[260];
    std::memset(message, '#', sizeof message);
    const Call r = call(p, buf, clock, message);
    EXPECT_EQ(r.result, 0);
    // The message is cut to 199 characters and its NUL, and byte 200 keeps the '#' fill.
    EXPECT_EQ(strnlen(message, sizeof message), static_cast<size_t>(LattixDesignMessageSize - 1));
    EXPECT_EQ(message[LattixDesignMessageSize], '#');
}

TEST(RunControl, LevelsFileWithExtraTokensOrLongLabelsStillGivesTheDesign)
{
    struct Case {
        const char* content;
        // An empty note means the message must not mention treatment labels at all.
        const char* note; // expected in the message; empty: none
        std::vector<std::string> labels;
    } cases[] = {
        // Tokens past the treatments are not read.
        {"101 102 103 104 105 106 107 108 109 110 111 112 113 114 extra\n",
         "",
         {"101", "102", "103", "104", "105", "106", "107", "108", "109", "110", "111", "112"}},
        // A label longer than 4 x 1 + 1 characters is cut to 5.
        {"1 2 3 4 5 6 7 8 9 10 11 1234567\n",
         "Treatment label 1234567 cut to 5 characters",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12345"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        TempDir dir;
        const std::string levels = dir.file("levels.txt");
        std::ofstream(levels) << c.content;
        TDesignStruct p = withLog(alphaRecord(12, 4, 2), dir);
        p.LevelsFileUsed = 1;
        setPath(p.DesignLevelsInputFile, levels);
        DesignBuffer buf(1, 2, 4, 3, 6);
        FakeClock clock(100);
        // A message buffer of the exact export size.
        char message[LattixDesignMessageSize];
        const Call r = call(p, buf, clock, message);
        ASSERT_EQ(r.result, 1) << message;
        std::set<std::string> seen;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 3; ++k)
                    seen.insert(buf.cell(0, i, j, k));
        EXPECT_EQ(seen, std::set<std::string>(c.labels.begin(), c.labels.end()));
        // The seen labels must equal the expected set, so tokens past the twelfth never appear in
        // the design.
        if (*c.note)
            EXPECT_NE(std::string(message).find(c.note), std::string::npos) << message;
        else
            EXPECT_EQ(std::string(message).find("Treatment label"), std::string::npos) << message;
    }
}

TEST(RunControl, AnExceptionAtTheBoundarySaysWhatHappened)
{
    struct Case {
        void (*raise)();
        const char* expected;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, kOutOfMemory},
        {[] { throw std::runtime_error("clock unavailable"); }, "Design library error: clock unavailable"},
        {[] { throw 42; }, "Design library error: unknown exception"},
    };
    for (const Case& c : cases) {
        char message[LattixDesignMessageSize];
        std::memset(message, '#', sizeof message);
        try {
            c.raise();
        } catch (...) {
            // Called inside catch (...) because it describes the exception currently being
            // handled.
            describeCurrentException(message);
        }
        EXPECT_STREQ(message, c.expected);
    }
}

TEST(RunControl, ASeedReproducesTheWholeRunUnderAFakeClock)
{
    TempDir dir;
    auto run = [&](int seed, const std::string& log) {
        // A 60-treatment design of 3 replicates in 10 blocks of 6, randomised twice, so the
        // comparison covers both randomisations.
        TDesignStruct p = alphaRecord(60, 6, 3, false, 0.05);
        setPath(p.DesignLogFile, dir.file(log));
        p.SeedNumber = seed;
        p.NumberOfRandomisations = 2;
        DesignBuffer buf(2, 3, 6, 10, 6);
        FakeClock clock(3000, 1700000000);
        const Call r = call(p, buf, clock);
        EXPECT_EQ(r.result, 1);
        // The raw buffer bytes and the full log text of the run.
        return std::make_pair(std::string(buf.raw().begin(), buf.raw().end()), readFile(dir.file(log)));
    };
    // Two runs with seed 444 must match byte for byte in buffer and log; seed 445 must give a
    // different design.
    const auto a = run(444, "a.log"), b = run(444, "b.log"), c = run(445, "c.log");
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
    EXPECT_NE(a.first, c.first);
    // The second randomization is listed and handed over too, with its own seed.
    EXPECT_NE(a.second.find("\nRandomization 2\n\n"), std::string::npos);
    EXPECT_NE(a.second.find("Random number seed for randomization = 444\n"), std::string::npos);
}

TEST(RunControl, RandomisationsOfAMadeDesignArePermutationsOfIt)
{
    TempDir dir;
    TDesignStruct p = withLog(alphaRecord(24, 4, 2, false, 0.01), dir);
    p.NumberOfRandomisations = 2;
    DesignBuffer buf(2, 2, 4, 6, 6);
    FakeClock clock(200);
    ASSERT_EQ(call(p, buf, clock).result, 1);
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 2; ++i) {
            // Indexed by label; index 0 stays unused since labels run from 1 to 24.
            std::vector<int> seen(25, 0);
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 6; ++k)
                    ++seen[std::atoi(buf.cell(r, i, j, k).c_str())];
            // Each randomised replicate must still hold every treatment exactly once.
            for (int t = 1; t <= 24; ++t)
                EXPECT_EQ(seen[t], 1);
        }
}

TEST(RunControl, NoRandomisationsStillListsTheDesign)
{
    TempDir dir;
    TDesignStruct p = withLog(alphaRecord(12, 4, 2, false, 0.01), dir);
    p.NumberOfRandomisations = 0;
    // The 'Q' fill shows whether the call wrote anything into the buffer.
    DesignBuffer buf(1, 2, 4, 3, 6, 'Q');
    FakeClock clock(100);
    EXPECT_EQ(call(p, buf, clock).result, 1);
    const std::string log = readFile(dir.file("design.log"));
    EXPECT_NE(log.find("Average efficiency factors"), std::string::npos);
    EXPECT_EQ(log.find("Randomization"), std::string::npos);
    // With no randomisations the design is listed in the log but nothing is written to the buffer.
    EXPECT_EQ(buf.raw()[0], 'Q');
}

TEST(RunControl, CallsDoNotInheritStateFromEarlierCalls)
{
    TempDir dir;
    FakeClock clock(100);
    TDesignStruct padded = withLog(alphaRecord(10, 4, 2, false, 0.01), dir);
    DesignBuffer b1(1, 2, 4, 3, 6);
    // The padded call writes the "then cut" note into its log; that log is removed before the next
    // call.
    ASSERT_EQ(call(padded, b1, clock).result, 1);
    std::filesystem::remove(dir.file("design.log"));
    TDesignStruct plain = withLog(alphaRecord(12, 4, 2, false, 0.01), dir);
    DesignBuffer b2(1, 2, 4, 3, 6);
    ASSERT_EQ(call(plain, b2, clock).result, 1);
    // A plain 12-treatment call made after the padded one must not carry over its cut note.
    EXPECT_EQ(readFile(dir.file("design.log")).find("then cut"), std::string::npos);
}

TEST(RunControl, PaddedCellsKeepTheCallersContent)
{
    TempDir dir;
    TDesignStruct p = withLog(alphaRecord(10, 4, 2, false, 0.01), dir);
    // The 'Z' fill marks cells the call leaves alone.
    DesignBuffer buf(1, 2, 4, 3, 6, 'Z');
    FakeClock clock(100);
    ASSERT_EQ(call(p, buf, clock).result, 1);
    // 10 treatments in 3 blocks of 4 leave 12 - 10 = 2 padded cells per replicate, 4 in two
    // replicates; those must keep all 6 fill bytes.
    int untouched = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 3; ++k)
                if (buf.cell(0, i, j, k) == "ZZZZZZ") ++untouched;
    EXPECT_EQ(untouched, 4);
    const std::string log = readFile(dir.file("design.log"));
    EXPECT_NE(log.find("Design generated with 12 treatments then cut"), std::string::npos);
}

TEST(RunControl, RandomizationKeepsLongGroupsAndContiguousColumnsTogether)
{
    TempDir dir;
    // 24 treatments, 4 replicates in long groups of 3 and 1, t-latinized over 2 contiguous
    // columns, randomised three times.
    TDesignStruct p = withLog(alphaRecord(24, 4, 4, true, 0.01), dir);
    p.NumberOfContiguousColumns = 2;
    p.NumberOfLongColumnGroups = 2;
    p.LongColumnGroupSizes[0] = 3;
    p.LongColumnGroupSizes[1] = 1;
    p.NumberOfRandomisations = 3;
    DesignBuffer buf(3, 4, 4, 6, 6);
    FakeClock clock(200);
    ASSERT_EQ(call(p, buf, clock).result, 1);
    // Each of the three randomisations must keep every replicate a permutation of 1 to 24.
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 4; ++i) {
            std::vector<int> seen(25, 0);
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 6; ++k)
                    ++seen[std::atoi(buf.cell(r, i, j, k).c_str())];
            for (int t = 1; t <= 24; ++t)
                EXPECT_EQ(seen[t], 1);
        }
    const std::string log = readFile(dir.file("design.log"));
    // The log must describe the Latinization, the two long-column groups and their sizes.
    EXPECT_NE(log.find("\nLatinized (t-latinized  columns=2)\nNumber of long column groups = 2\n"
                       "Group   1     3 Replicates\nGroup   2     1 Replicates\n"),
              std::string::npos);
    EXPECT_NE(log.find("\n" + std::string(26, '-') + "\n"), std::string::npos); // rule before the second long group
}
