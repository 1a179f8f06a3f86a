/*
 * Each test runs a design through runDesign with a fake clock, a UTC time zone and a log file in a
 * temporary directory, then reads back the log text or the cells of the caller's DesignBuffer.
 * runAndList does this for most tests and leaves the buffer with the caller so its labels can be
 * checked afterwards. The checks cover the report header, the plan's layout and column widths,
 * where number lists break, treatment labels from a levels file, output that ignores the process
 * locale, the Format helpers, the concurrence table past its last entry, and a large design whose
 * efficiency is not known.
 */
#include "Format.h"
#include "RunControl.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <iterator>
#include <numeric>
#include <regex>
#include <set>

using namespace lattix;
using namespace lattix::test;

namespace {

// Returns the whole log of one run. wall is the time the header prints, and message, if given,
// receives the run's message.
std::string runAndList(TDesignStruct p, const TempDir& dir, DesignBuffer& buf, std::string* message = nullptr,
                       std::time_t wall = 0)
{
    setPath(p.DesignLogFile, dir.file("design.log"));
    // The header date follows the process time zone, so fixing UTC makes wall 0 print as "Thu Jan
    // 1 00:00:00 1970" on any machine.
    setenv("TZ", "UTC", 1);
    tzset();
    FakeClock clock(100, wall);
    // No progress stream is given, so a run writes only the log.
    RunContext ctx(clock, nullptr);
    TDesignResults res{};
    char msg[LattixDesignMessageSize];
    // EXPECT rather than ASSERT, so the log is still read and returned when the run fails and the
    // caller's checks can show it.
    EXPECT_EQ(runDesign(ctx, p, buf.get(), &res, msg), 1) << msg;
    if (message) *message = msg;
    return readFile(dir.file("design.log"));
}

} // namespace

TEST(Listing, ReportHeaderAndPlanLayout)
{
    TempDir dir;
    TDesignStruct p = alphaRecord(12, 4, 2, false, 0.01);
    // One randomization, 2 replicates, blocks of 4 plots, 12 / 4 = 3 blocks per replicate, and
    // label cells of 6 characters.
    DesignBuffer buf(1, 2, 4, 3, 6);
    const std::string log = runAndList(p, dir, buf);
    EXPECT_EQ(log.rfind("Date and time are: Thu Jan  1 00:00:00 1970\nBlock design\nResolvable\nAlpha design\n"
                        "Design parameters\n      Number of treatments    =    12\n"
                        "      Number of units/block   =     4\n      Number of replicates    =     2\n",
                        0),
              0u)
        << log;
    EXPECT_NE(log.find("\nRandom number seed for design generation = 444\n"), std::string::npos);
    // The block stratum line shows the efficiency and, in brackets, its bound to six decimals,
    // followed by two blank lines and then the concurrence heading.
    EXPECT_TRUE(std::regex_search(log, std::regex("\n    Block        0\\.[0-9]{6}  \\(0\\.[0-9]{6}\\)\n\n\n"
                                                  "Concurrence       Block\n")));
    // B = 3 with one factor: columns 4 wide, rules of 12 dashes.
    EXPECT_NE(log.find("\n rep  1 ------------\n block     1   2   3\n plot  +------------\n"), std::string::npos);
    // Plot row 1 holds one entry per block, three here, each right-aligned in its column.
    EXPECT_TRUE(std::regex_search(log, std::regex("\n   1   \\|( {1,3}[0-9]{1,2}){3}\n")));
    EXPECT_NE(log.find("\nRandomization 1\n\nRandom number seed for randomization = 444\n"), std::string::npos);
    EXPECT_NE(log.find("\nTreatment randomization:\nGroup  1:\n"), std::string::npos);
    // The log ends with two empty lines after its last text.
    EXPECT_EQ(log.substr(log.size() - 3), "\n\n\n");
}

TEST(Listing, NumberListsBreakAfterFifteen)
{
    TempDir dir;
    TDesignStruct p = alphaRecord(16, 4, 2, false, 0.01);
    DesignBuffer buf(1, 2, 4, 4, 6);
    const std::string log = runAndList(p, dir, buf);
    // Sixteen treatments give a line of 15 numbers, then a line with the last one, then a blank
    // line.
    EXPECT_TRUE(std::regex_search(log, std::regex("Group  1:\n( {1,3}[0-9]{1,2}){15}\n( {1,3}[0-9]{1,2})\n\n")));
}

TEST(Listing, NonRandomizedDesignListsTheGeneratedPlan)
{
    TempDir dir;
    TDesignStruct p = alphaRecord(12, 4, 2, false, 0.01);
    p.RandomisedDesign = 0;
    DesignBuffer buf(1, 2, 4, 3, 6);
    const std::string log = runAndList(p, dir, buf);
    EXPECT_NE(log.find("\nNon-randomized design\n\n"), std::string::npos);
    EXPECT_EQ(log.find("Random number seed for randomization"), std::string::npos);
    // Position p of every block holds a treatment of the p-th run of s numbers.
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 3; ++k) {
            // The cell indices are randomization, replicate, plot and block. With s = 3 blocks,
            // plot 0 holds treatments 1 to 3 and plot 1 holds 4 to 6, so treatment 5 gives (5 - 1)
            // / 3 = 1.
            const int t = std::atoi(buf.cell(0, 0, j, k).c_str());
            EXPECT_EQ((t - 1) / 3, j);
        }
}

TEST(Listing, TreatmentLevelsFile)
{
    struct Case {
        const char* content;
        bool used;
    } cases[] = {{"101 102 103 104 105 106\n", true},
                 {"A B C D E F\n", false},
                 {"0 7 8 9 10 11\n", false},
                 {"  201\n202\t203 204\n205 206", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        TempDir dir;
        const std::string levels = dir.file("levels.txt");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the run reads it.
        std::ofstream(levels) << c.content;
        TDesignStruct p = alphaRecord(6, 2, 2, false, 0.01);
        p.LevelsFileUsed = 1;
        setPath(p.DesignLevelsInputFile, levels);
        DesignBuffer buf(1, 2, 2, 3, 6);
        const std::string log = runAndList(p, dir, buf);
        std::set<std::string> labels;
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 3; ++k)
                labels.insert(buf.cell(0, 0, j, k));
        std::istringstream in(c.content);
        // The expected labels are the file's whitespace-separated tokens.
        std::set<std::string> fileLabels{std::istream_iterator<std::string>(in), {}};
        if (c.used) {
            EXPECT_EQ(labels, fileLabels);
            EXPECT_NE(log.find("Treatment levels from file: " + levels + "\n"), std::string::npos);
        } else {
            // When the file is not taken, the cells hold the plain treatment numbers.
            EXPECT_EQ(labels, (std::set<std::string>{"1", "2", "3", "4", "5", "6"}));
            EXPECT_EQ(log.find("Treatment levels from file"), std::string::npos);
        }
    }
}

TEST(Listing, DoesNotFollowTheProcessLocale)
{
    TempDir dir;
    // Build a Danish locale of our own: the machine may have none installed.
    const std::string cmd = "localedef -i da_DK -f UTF-8 " + dir.file("da_DK.UTF-8") + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "localedef not usable";
    setenv("LOCPATH", dir.path().c_str(), 1);
    if (!std::setlocale(LC_ALL, "da_DK.UTF-8")) {
        unsetenv("LOCPATH");
        GTEST_SKIP() << "Danish locale not available";
    }
    char probe[16];
    // The probe shows whether the locale really switched, since Danish formats 0.5 as "0,5".
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    const bool comma = std::string(probe) == "0,5";
    TDesignStruct p = alphaRecord(9, 3, 2, false, 0.01);
    DesignBuffer buf(1, 2, 3, 3, 6);
    // The wall time is three days past the epoch, so the header date must read Sun Jan 4 1970.
    const std::string log = runAndList(p, dir, buf, nullptr, 86400 * 3);
    // The C locale and LOCPATH are restored before any assertion, so a failure here cannot leave
    // the Danish locale in place for later tests.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    ASSERT_TRUE(comma) << "locale did not switch decimal separator";
    // Despite the Danish locale, the listing keeps '.' as the decimal point and an English date.
    EXPECT_NE(log.find("    Block        0.666667  (0.666667)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Date and time are: Sun Jan  4 00:00:00 1970\n"), std::string::npos);
}

TEST(Format, FixedAndIntegerFields)
{
    EXPECT_EQ(fmt::fixed(0.5, 8, 6), "0.500000");
    // fixed takes the value, the field width and the number of decimals, and pads on the left up
    // to the width.
    EXPECT_EQ(fmt::fixed(1.0 / 3, 10, 6), "  0.333333");
    EXPECT_EQ(fmt::integer(7, 4), "   7");
    // A number wider than its field is printed in full, not cut.
    EXPECT_EQ(fmt::integer(123456, 4), "123456");
    EXPECT_EQ(fmt::left("E1", 5), "E1   ");
}

// Number lists and the plan keep their columns while every entry has a space
// before it (up to 999 treatments and blocks), and widen to the largest entry
// plus one past that, so that no two numbers run together.
TEST(Listing, ColumnsWidenOnlyWhereNumbersWouldTouch)
{
    struct Case {
        int v, k;
        size_t width;
        const char* header; // the plan's column numbers
    } cases[] = {
        {999, 9, 4, " block     1   2   3   4"},
        {1000, 10, 5, " block      1    2    3    4"},
    };
    // Each entry of a line takes `width` characters and begins with a space.
    auto fields = [](const std::string& line, size_t width) {
        // A line passes only if it splits into whole fields, each made of leading spaces followed
        // by digits.
        if (line.empty() || line.size() % width != 0) return false;
        for (size_t at = 0; at < line.size(); at += width)
            if (!std::regex_match(line.substr(at, width), std::regex(" +[0-9]+"))) return false;
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        TempDir dir;
        TDesignStruct p = alphaRecord(c.v, c.k, 2, false, 0.01);
        DesignBuffer buf(1, 2, c.k, c.v / c.k, 6);
        const std::string log = runAndList(p, dir, buf);
        const std::string heading = "\nTreatment randomization:\nGroup  1:\n";
        const size_t list = log.find(heading);
        ASSERT_NE(list, std::string::npos);
        std::istringstream in(log.substr(list + heading.size()));
        std::string line;
        int lines = 0;
        while (std::getline(in, line) && !line.empty()) {
            EXPECT_TRUE(fields(line, c.width)) << line;
            ++lines;
        }
        // Fifteen numbers per line: 999 treatments give (999 + 14) / 15 = 67 lines.
        EXPECT_EQ(lines, (c.v + 14) / 15);
        EXPECT_NE(log.find(std::string("\n") + c.header), std::string::npos);
        // Finds the first plot row. row + 9 skips the newline and the 8-character prefix "   1
        // |".
        const size_t row = log.find("\n   1   |");
        ASSERT_NE(row, std::string::npos);
        const std::string plotRow = log.substr(row + 9, log.find('\n', row + 1) - row - 9);
        EXPECT_TRUE(fields(plotRow, c.width)) << plotRow;
        // Each of the v / k blocks takes one field, for example 999 / 9 = 111 blocks times 4
        // characters = 444.
        EXPECT_EQ(plotRow.size(), c.width * (c.v / c.k));
    }
}

namespace {

// The concurrence lines of a listing: value and count(s), in order.
std::vector<std::vector<long long>> concurrenceLines(const std::string& log)
{
    std::vector<std::vector<long long>> out;
    // The table is found by its heading. Its rows are the lines after the heading that start with
    // five spaces, and reading stops at the first line that does not.
    const size_t at = log.find("\nConcurrence ");
    if (at == std::string::npos) return out;
    std::istringstream in(log.substr(log.find('\n', at + 1) + 1));
    std::string line;
    while (std::getline(in, line) && line.rfind("     ", 0) == 0) {
        std::istringstream nums(line);
        out.emplace_back();
        for (long long x; nums >> x;)
            out.back().push_back(x);
    }
    return out;
}

} // namespace

// Every pair is listed once and kept in the results once, past the table's
// usual hundred entries: 100 single-block replicates put every pair of 6
// treatments together 100 times; a cyclic design of 3 treatments in 600 blocks
// of 2, 200 times, which the record's last entry holds with 199 and more.
TEST(Listing, ConcurrencesPastTheTableAreCountedOnce)
{
    struct Case {
        const char* name;
        TDesignStruct p;
        int value;               // every pair meets this often
        int entry;               // where the results record keeps it
        const char* clippedNote; // said under the table, or nullptr
    };
    // One block of all 6 treatments in each of 100 replicates, so every pair meets 100 times.
    TDesignStruct alpha = alphaRecord(6, 6, 100, false, 0.01);
    // 600 blocks of 2 from 3 treatments: 600 meetings spread over 3 pairs gives 200 meetings per
    // pair.
    TDesignStruct cyclic = alphaRecord(3, 2, 1, false, 0.01);
    cyclic.Resolvable = LATTIX_NO;
    cyclic.SolutionMethod = LATTIX_CYCLIC;
    cyclic.Replications = 400;
    cyclic.BlocksPerReplicate = 600;
    const Case cases[] = {
        {"alpha, r = 100, one block per replicate", alpha, 100, 100, nullptr},
        {"cyclic, pairs meeting 200 times", cyclic, 200, LATTIX_MAXCONCUR - 1,
         "Concurrence 199 counts the pairs that meet 199 times or more\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TDesignStruct p = c.p;
        setPath(p.DesignLogFile, dir.file("design.log"));
        const int reps = p.Resolvable ? p.Replicates : 1;
        DesignBuffer buf(1, reps, p.BlockSize, p.BlocksPerReplicate, 6);
        FakeClock clock(100);
        RunContext ctx(clock, nullptr);
        TDesignResults res{};
        char msg[LattixDesignMessageSize];
        ASSERT_EQ(runDesign(ctx, p, buf.get(), &res, msg), 1) << msg;
        const int pairs = p.NumberTreatments * (p.NumberTreatments - 1) / 2;
        // All pairs sit in one entry, and the row's total equals the number of pairs, so no pair
        // is counted twice. The cyclic design's 200 lands in the last entry.
        EXPECT_EQ(res.DesignConcurrencies[1][c.entry], pairs);
        EXPECT_EQ(std::accumulate(std::begin(res.DesignConcurrencies[1]), std::end(res.DesignConcurrencies[1]), 0),
                  pairs);
        const std::string log = readFile(dir.file("design.log"));
        const auto lines = concurrenceLines(log);
        ASSERT_EQ(lines.size(), 1u) << log;
        // A single table row, holding the entry's value and then its count of pairs.
        EXPECT_EQ(lines[0], (std::vector<long long>{c.entry, pairs}));
        if (c.clippedNote)
            EXPECT_NE(log.find(c.clippedNote), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("times or more"), std::string::npos);
    }
}

// A design of 100,000 treatments whose time ends before it is scored: the
// listing says its efficiency is not known, and its count of pairs that never
// meet, past 32 bits, is the true one, recounted here from the labels handed over.
TEST(Listing, LargeUnscoredDesignListsItsTruePairCounts)
{
    TempDir dir;
    // 100,000 blocks of 4 with a short time and a clock of 200 reads per second. The run is
    // expected to end with the unscored message before scoring.
    TDesignStruct p = alphaRecord(100000, 4, 1, false, 0.01);
    p.Resolvable = LATTIX_NO;
    p.SolutionMethod = LATTIX_CYCLIC;
    p.Replications = 4;
    p.BlocksPerReplicate = 100000;
    p.RandomisedDesign = 0;
    p.NumberOfFactors = 2; // label cells of 10 characters hold six digits
    setPath(p.DesignLogFile, dir.file("design.log"));
    DesignBuffer buf(1, 1, 4, p.BlocksPerReplicate, 10);
    FakeClock clock(200);
    RunContext ctx(clock, nullptr);
    TDesignResults res{};
    char msg[LattixDesignMessageSize];
    ASSERT_EQ(runDesign(ctx, p, buf.get(), &res, msg), 1) << msg;
    EXPECT_STREQ(msg, kUnscored);
    std::vector<long long> met;
    for (int b = 0; b < p.BlocksPerReplicate; ++b)
        for (int x = 0; x < 4; ++x)
            for (int y = x + 1; y < 4; ++y) {
                long long s = std::stoll(buf.cell(0, 0, x, b)), t = std::stoll(buf.cell(0, 0, y, b));
                if (s > t) std::swap(s, t);
                // Labels stay below 1,000,000, so s * 1,000,000 + t gives one key per unordered
                // pair. A pair with equal labels is skipped.
                if (s != t) met.push_back(s * 1'000'000 + t);
            }
    std::sort(met.begin(), met.end());
    const long long distinct = std::unique(met.begin(), met.end()) - met.begin();
    // 100000 * 99999 / 2 = 4,999,950,000 pairs in all. With at most 6 meeting pairs per block,
    // more than INT32_MAX pairs never meet, so the listed count needs more than 32 bits.
    const long long apart = 100000LL * 99999 / 2 - distinct;
    ASSERT_GT(apart, INT32_MAX);
    const std::string log = readFile(dir.file("design.log"));
    const auto lines = concurrenceLines(log);
    ASSERT_FALSE(lines.empty());
    // The first table row is concurrence 0, and its count must equal this recount.
    EXPECT_EQ(lines[0], (std::vector<long long>{0, apart}));
    EXPECT_NE(log.find("\n    Block        unscored  (0."), std::string::npos);
    EXPECT_NE(log.find("\n    (unscored: the time limit ran out before the design was scored)\n"), std::string::npos);
}
