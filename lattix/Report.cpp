/*
 * Writes a finished design's listing to the log file and hands the randomized plans to the
 * caller's label array. The constructor copies the design out of the context into a local
 * [rep][plot][block] array. run then appends a header of parameters, efficiency factors and
 * concurrence counts. For each randomisation it resets labels and identity permutations, draws
 * treatment, replicate, block and plot permutations from the seeded generator, lists the plan and
 * copies labels into design_[r]. Text collects in out_ and reaches the file in pieces of about a
 * megabyte, then at the end of run or in the destructor.
 */
#include "Report.h"

#include "Bounds.h"
#include "Format.h"
#include "Generator.h"
#include "Kernel.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace lattix {

using fmt::fixed;
using fmt::integer;

// Reads at most maxTokens whitespace-separated tokens. opened stays false when the file cannot be
// opened. count is set from the leading integer of the first token only when strtol parses one
// that fits 32 bits; otherwise it keeps its default.
LevelsFile readLevelsFile(const std::string& path, size_t maxTokens)
{
    LevelsFile out;
    std::ifstream in(path);
    if (!in) return out;
    out.opened = true;
    std::string token;
    while (out.tokens.size() < maxTokens && in >> token)
        out.tokens.push_back(token);
    if (!out.tokens.empty()) {
        const char* s = out.tokens[0].c_str();
        char* end = nullptr;
        // strtol sets errno only on overflow, so a stale value left by earlier code would
        // otherwise reject a good number.
        errno = 0;
        const long x = std::strtol(s, &end, 10);
        if (end != s && errno == 0 && x >= INT32_MIN && x <= INT32_MAX) out.count = static_cast<int>(x);
    }
    return out;
}

// The record is normalised before any field is read. F_ is at least 1, so a non-factorial record
// still sizes labels: with F_ = 3 a label buffer is 14 bytes, holding 13 characters and a
// terminator. local_ copies the context's design with i the replicate, j the plot and k the block.
Report::Report(RunContext& ctx, const TDesignStruct& record, TDesign design) : ctx_(ctx), p_(record), design_(design)
{
    normaliseRecord(p_);
    v_ = p_.NumberTreatments;
    R_ = p_.Replicates;
    K_ = p_.BlockSize;
    B_ = p_.BlocksPerReplicate;
    F_ = std::max(1, p_.NumberOfFactors);
    labelSize_ = static_cast<size_t>(4 * F_ + 2);
    local_.assign(static_cast<size_t>(R_) * K_ * B_, 0);
    for (int i = 0; i < R_; ++i)
        for (int j = 0; j < K_; ++j)
            for (int k = 0; k < B_; ++k)
                local(i, j, k) = ctx_.design.at(i, j, k);
}

// When run ended by an exception, log_ is still open here, so the gathered text is written before
// closing. run itself nulls log_ after closing, so the file is not closed twice.
Report::~Report()
{
    if (!log_) return;
    flushLog();
    std::fclose(log_);
}

namespace {

// Bytes of listing gathered before they go to the file.
constexpr size_t kLogPiece = size_t{1} << 20;

} // namespace

// Output gathers in memory and is written once it reaches kLogPiece, so large plans cost few file
// writes.
void Report::write(std::string_view s)
{
    out_.append(s);
    if (out_.size() >= kLogPiece) flushLog();
}

// Pads on the left only; a string longer than width is written whole, never cut. For example, "7"
// at width 4 becomes "   7".
void Report::writeRight(std::string_view s, int width)
{
    if (static_cast<int>(s.size()) < width) out_.append(static_cast<size_t>(width) - s.size(), ' ');
    write(s);
}

void Report::writeInt(long long x, int width)
{
    // A long long needs at most 20 characters with its sign, so 24 bytes always suffice. to_chars
    // writes no terminator, which is why the view ends at res.ptr.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, x);
    writeRight(std::string_view(buf, static_cast<size_t>(res.ptr - buf)), width);
}

void Report::writeFill(char c, size_t n)
{
    out_.append(n, c);
    if (out_.size() >= kLogPiece) flushLog();
}

void Report::flushLog()
{
    if (!out_.empty()) std::fwrite(out_.data(), 1, out_.size(), log_);
    out_.clear();
}

// The log opens for appending, so successive calls add to one file. Only the first token of the
// levels file is read here, as the label count. A missing file is reported on the progress stream,
// and levelsCount_ stays 0, so default labels are used.
void Report::run()
{
    const std::string logPath(p_.DesignLogFile, strnlen(p_.DesignLogFile, LATTIX_MAXFILE));
    log_ = std::fopen(logPath.c_str(), "a");
    if (!log_) throw Failure("Cannot find file " + logPath);
    levelsCount_ = 0;
    if (p_.LevelsFileUsed == 1) {
        const std::string path(p_.DesignLevelsInputFile, strnlen(p_.DesignLevelsInputFile, LATTIX_MAXFILE));
        const LevelsFile lf = readLevelsFile(path, 1);
        if (!lf.opened) {
            if (ctx_.progress) std::fputs(("Cannot open '" + path + "' file!\n").c_str(), ctx_.progress);
        } else {
            levelsCount_ = lf.count;
        }
    }
    writeReport();
    // Every randomisation starts again from default labels and identity permutations (1-based), so
    // nothing carries over from the one before. With NumberOfRandomisations at 0 or below, only
    // the header is written and nothing is handed over.
    for (int r = 0; r < p_.NumberOfRandomisations; ++r) {
        write(p_.RandomisedDesign ? "\nRandomization " + integer(r + 1) + "\n\n"
                                  : std::string("\nNon-randomized design\n\n"));
        defaultLabels();
        treatmentPerm_.resize(v_);
        for (int t = 0; t < v_; ++t)
            treatmentPerm_[t] = t + 1;
        repPerm_.resize(R_);
        for (int i = 0; i < R_; ++i)
            repPerm_[i] = i + 1;
        blockPerm_.assign(static_cast<size_t>(R_) * B_, 0);
        plotPerm_.assign(static_cast<size_t>(R_) * B_ * K_, 0);
        for (int i = 0; i < R_; ++i)
            for (int k = 0; k < B_; ++k) {
                blockPerm(i, k) = k + 1;
                for (int j = 0; j < K_; ++j)
                    plotPerm(i, k, j) = j + 1;
            }
        if (levelsCount_ != 0) loadLabels();
        randomize();
        // p_ is a member copy of the record. The next randomisation's seed is therefore a draw of
        // this one's generator, and the whole series follows from the first seed.
        p_.SeedNumber = ctx_.rng.draw();
        handOver(r);
    }
    flushLog();
    std::fclose(log_);
    log_ = nullptr;
}

void Report::writeReport()
{
    write("Date and time are: " + fmt::dateLine(ctx_.clock.wallTime()) + "\n");
    const bool block = p_.DesignType != LATTIX_ROWCOL;
    write(block ? "Block design\n" : "Row-column design\n");
    // Resolvable when one replicate's plots number exactly the working treatments.
    const bool resolvable = ctx_.workingTreatments == p_.BlockSize * p_.BlocksPerReplicate;
    write(resolvable ? "Resolvable\n" : "Not resolvable\n");
    if (p_.SolutionMethod == LATTIX_ALPHA) write("Alpha design\n");
    if (p_.SolutionMethod == LATTIX_CYCLIC) write("Cyclic design\n");
    if (p_.Factorial) write("Factorial\n");
    write("Design parameters\n");
    if (p_.Factorial) {
        write("      Number of factors       = " + integer(p_.NumberOfFactors, 5) + "\n");
        for (int f = 0; f < p_.NumberOfFactors && f < LATTIX_MAXF; ++f)
            write("      Factor " + integer(f + 1, 3) + "  levels      = " + integer(p_.FactorLevels[f], 5) + "\n");
    } else {
        write("      Number of treatments    = " + integer(p_.NumberTreatments, 5) + "\n");
    }
    if (p_.DesignType == LATTIX_BLOCK) {
        write("      Number of units/block   = " + integer(p_.BlockSize, 5) + "\n");
    } else {
        write("      Number of rows          = " + integer(p_.BlockSize, 5) + "\n");
        write("      Number of columns       = " + integer(p_.BlocksPerReplicate, 5) + "\n");
    }
    if (resolvable)
        write("      Number of replicates    = " + integer(p_.Replicates, 5) + "\n");
    else
        write("      Number of replications  = " + integer(p_.Replications, 5) + "\n");
    if (p_.Contiguous_by_columns == 1) {
        write(block ? "\nLatinized" : "\nLatinized by columns");
        if (p_.NumberOfContiguousColumns < 2)
            write("\n");
        else
            write(" (t-latinized  columns=" + integer(p_.NumberOfContiguousColumns) + ")\n");
        if (p_.NumberOfLongColumnGroups > 1) {
            write("Number of long column groups = " + integer(p_.NumberOfLongColumnGroups) + "\n");
            for (int g = 0; g < p_.NumberOfLongColumnGroups && g < LATTIX_MAXG; ++g)
                write("Group " + integer(g + 1, 3) + "   " + integer(p_.LongColumnGroupSizes[g], 3) + " Replicates\n");
        }
    }
    if (p_.Contiguous_by_rows == 1) {
        write("\nLatinized by rows");
        if (p_.NumberOfContiguousRows < 2)
            write("\n");
        else
            write(" (t-latinized  rows=" + integer(p_.NumberOfContiguousRows) + ")\n");
        if (ctx_.longRowGroupCount > 1) {
            write("Number of long row groups = " + integer(ctx_.longRowGroupCount) + "\n");
            for (int g = 0; g < ctx_.longRowGroupCount && g < LATTIX_MAXG; ++g)
                write("Group " + integer(g + 1, 3) + "   " + integer(ctx_.longRowGroupSizes[g], 3) + " Replicates\n");
            write("\n");
        }
    }
    if (p_.NumberOfNestedGroups > 1) {
        write("Number of nested groups = " + integer(p_.NumberOfNestedGroups) + "\n");
        for (int g = 0; g < p_.NumberOfNestedGroups && g < LATTIX_MAXG; ++g)
            write("Group " + integer(g + 1) + "   Size " + integer(p_.NestedGroupSizes[g]) + "\n");
        write("\n");
    }
    if (p_.Spatial) {
        // Types 0 to 2 are named from this table, and type 3 shows its decay factor. Any other
        // type writes nothing before the generator text.
        static const char* const names[] = {"Spatial LV", "Spatial Integer", "Spatial 2nd Diff"};
        if (p_.SpatialType >= 0 && p_.SpatialType <= 2)
            write(names[p_.SpatialType]);
        else if (p_.SpatialType == 3)
            write("Spatial EV(" + fixed(p_.SpatialDecayFactor, 0, 2) + ")");
        write(p_.SpatSolMethod == 2 ? " generated by Alpha\n" : " generated by Other\n");
    }
    write("\nRandom number seed for design generation = " + integer(p_.SeedNumber) + "\n");
    if (!block) write(p_.TwoStage ? "\nTwo stage\n" : "\nOne stage\n");
    // Only StageTimeUp is caught. The stored efficiency is left as the search found it, and the
    // note is added only when the message does not already carry the unscored text.
    if (ctx_.cutDesign) {
        write("\nDesign generated with " + integer(ctx_.workingTreatments) + " treatments then cut\n");
        try {
            cutDesignEfficiency();
        } catch (const StageTimeUp&) {
            // The design stands with the efficiency its search found before the cut; where
            // the search left it unscored, the message says so already.
            if (ctx_.message != kUnscored)
                ctx_.message += "The efficiency of the cut design was not computed in the time allowed\n";
        }
    }
    const auto& res = ctx_.results;
    // An entry the time left unscored says so in place of its number.
    auto value = [&](double e, unsigned bit) {
        return (ctx_.unscored & bit) ? std::string("unscored") : fixed(e, 8, 6);
    };
    const std::string unscoredNote = "    (unscored: the time limit ran out before the design was scored)";
    // A factorial listing ends after the effect table, so no concurrence table is written for it.
    if (p_.Factorial) {
        write("\nFactorial design average efficiency factors\n");
        write("\n    Effect         Ave Efficiency Factors    (Upper bounds)");
        write("\n");
        for (int e = 0; e < ctx_.effectCount && e < LATTIX_MAXEFF; ++e)
            write("    " + fmt::left(ctx_.effectLabels[e], 12) + "          " +
                  value(res.FactorialEffiency[e], kUnscoredFactorial) + "              (" +
                  fixed(res.UpperBoundForFactorialEfficiency[e], 8, 6) + ")\n");
        if (ctx_.unscored & kUnscoredFactorial) write(unscoredNote + "\n");
        return;
    }
    write("\nAverage efficiency factors (Upper bounds)");
    write("\n");
    unsigned listed = 0;
    // Efficiency index i matches unscored bit i. listed collects the bits of the lines printed, so
    // the note appears only when a printed entry is unscored. Block designs use 0 for blocks and 1
    // for spatial; row-column designs use 2 for rows, 1 for columns, 0 for row-column and 3 for
    // spatial.
    auto line = [&](const char* name, int i) {
        listed |= 1u << i;
        return std::string(name) + value(res.Efficiency[i], 1u << i) + "  (" +
               fixed(res.UpperBoundForEfficiency[i], 8, 6) + ")";
    };
    if (block) {
        write(line("    Block        ", 0) + "\n");
        if (p_.Spatial) write(line("    Spatial      ", 1));
    } else {
        write(line("    Row          ", 2) + "\n");
        write(line("    Column       ", 1) + "\n");
        write(line("    Row-Column   ", 0) + "\n");
        if (p_.Spatial) write(line("    Spatial      ", 3));
    }
    // The spatial line has no line end of its own.
    if (ctx_.unscored & listed) write(p_.Spatial ? "\n" + unscoredNote : unscoredNote + "\n");
    write("\n\n");
    recountConcurrences();
    listConcurrences(block);
}

// pairs[0] holds row counts and pairs[1] holds column or block counts. A block design passes -1
// for rows, so its row counts play no part in the length.
void Report::listConcurrences(bool block)
{
    // Counted in full: a count past 32 bits is listed as it is, and the table grows past
    // its usual length to the largest concurrence met, up to the record's 200 entries.
    const PairCounts& rows = ctx_.pairs[0];
    const PairCounts& cols = ctx_.pairs[1];
    const int largest = std::max(block ? -1 : rows.largest, cols.largest);
    // The length is at least concurrenceRows, grows to the largest concurrence plus one, and is
    // capped at the record's size. For example, 5 rows and a largest of 7 give entries 0 to 7.
    const int len = std::min(std::max(ctx_.concurrenceRows, largest + 1), static_cast<int>(LATTIX_MAXCONCUR));
    if (block) {
        write("Concurrence       Block\n");
        for (int l = 0; l < len; ++l)
            if (cols.count[l] > 0) write("     " + integer(l, 2) + "         " + integer(cols.count[l], 6) + "\n");
    } else {
        write("Concurrence         Row        Column\n");
        for (int l = 0; l < len; ++l)
            if (rows.count[l] > 0 || cols.count[l] > 0)
                write("     " + integer(l, 2) + "         " + integer(rows.count[l], 6) + "        " +
                      integer(cols.count[l], 6) + "\n");
    }
    // The note is written whenever some pair met more often than the last entry can tell apart.
    if (cols.beyond > 0 || (!block && rows.beyond > 0))
        write("Concurrence " + integer(LATTIX_MAXCONCUR - 1) + " counts the pairs that meet " +
              integer(LATTIX_MAXCONCUR - 1) + " times or more\n");
}

// The cyclic generator's own tables are kept as they are. Otherwise each column (block) of each
// replicate becomes a line of K plots, and for row-column designs each row becomes a line of B
// cells. The histogram ignores numbers from v upwards.
void Report::recountConcurrences()
{
    if (ctx_.cyclicListing) return; // the cyclic generator left its own tables
    // Pairs of real treatments only: padded cells carry numbers from v upwards.
    kernel::Lines cols, rows;
    const bool block = p_.DesignType != LATTIX_ROWCOL;
    cols.items.reserve(local_.size());
    // start already holds its first 0, hence one more than the number of lines.
    cols.start.reserve(static_cast<size_t>(R_) * B_ + 1);
    if (!block) {
        rows.items.reserve(local_.size());
        rows.start.reserve(static_cast<size_t>(R_) * K_ + 1);
    }
    for (int i = 0; i < R_; ++i) {
        for (int k = 0; k < B_; ++k) {
            for (int j = 0; j < K_; ++j)
                cols.add(local(i, j, k));
            cols.close();
        }
        if (!block)
            for (int j = 0; j < K_; ++j) {
                for (int k = 0; k < B_; ++k)
                    rows.add(local(i, j, k));
                rows.close();
            }
    }
    kernel::lineConcurrenceHistogram(ctx_, v_, block ? nullptr : &rows, cols, block);
}

// Builds m = rI - NK^-1N' + J, with each block weighted by 1/(number of real treatments in it) and
// J the all-ones matrix. For a connected design, adding J makes the inverse's trace exceed that of
// the generalized inverse by exactly 1/v. So x is the sum of the reciprocal nonzero eigenvalues,
// and (v-1)/(r x) is their harmonic mean divided by r. Example: v = 2, one block holding both and
// r = 1 gives m = [[1.5,0.5],[0.5,1.5]]. Its inverse diagonal is 0.75 each, so x = 1 and the
// efficiency is 1.
void Report::cutDesignEfficiency()
{
    const int v = v_;
    const int reps = p_.Replicates;
    // Efficiency and bound change together: a computation the time cut short leaves both.
    const double bound = bounds::cutDesignBound(v, p_.BlockSize, reps);
    kernel::Matrix m = kernel::matrix(v, v);
    std::vector<int> real;
    for (int i = 0; i < R_; ++i)
        for (int k = 0; k < B_; ++k) {
            real.clear();
            for (int j = 0; j < K_; ++j)
                if (local(i, j, k) < v) real.push_back(local(i, j, k));
            for (int a : real)
                for (int b : real)
                    m[a][b] += 1.0 / static_cast<double>(real.size());
        }
    for (int i = 0; i < v; ++i) {
        kernel::pace(static_cast<uint64_t>(v));
        for (int j = 0; j < v; ++j)
            m[i][j] = i == j ? reps - m[i][i] + 1 : 1 - m[i][j];
    }
    std::vector<double> sign(v, 1.0);
    int singular = 0;
    // Sweeping every pivot in turn inverts m in place; only its diagonal is read afterwards. A
    // singular pivot stops the sweeps, and the efficiency is then recorded as 0.
    for (int k = 0; k < v && !singular; ++k)
        kernel::sweep(v, m, sign, k, singular);
    // Bound and efficiency are stored only after the sweeps, so an interruption anywhere above
    // leaves both as the search left them.
    ctx_.results.UpperBoundForEfficiency[0] = bound;
    double x = -1.0 / v;
    for (int i = 0; i < v; ++i)
        x += m[i][i];
    ctx_.results.Efficiency[0] = singular ? 0.0 : (v - 1.0) / (reps * x);
    // The cut design is scored now, whatever its search knew of it.
    if (ctx_.unscored & 1u) {
        ctx_.unscored &= ~1u;
        if (ctx_.unscored == 0 && ctx_.message == kUnscored) ctx_.message.clear();
    }
}

// labels_ holds v+2 entries, of which the first v are filled here. Factorial labels decode t-1 in
// mixed radix with the last factor varying fastest. With levels {2,3}, t = 5 gives rest 4: 4%3 =
// 1, so the second factor is at level 2, then rest 1 gives 1%2 = 1, so the first is at level 2,
// making "(2,2)".
void Report::defaultLabels()
{
    labels_.assign(static_cast<size_t>(v_) + 2, std::string());
    for (int t = 1; t <= v_; ++t) {
        std::string s;
        if (!p_.Factorial) {
            s = integer(t);
        } else {
            s = "(";
            long long rest = t - 1;
            std::vector<int> levels(F_);
            for (int f = F_ - 1; f >= 0; --f) {
                const int L = std::max(1, p_.FactorLevels[f]);
                levels[f] = static_cast<int>(rest % L) + 1;
                rest /= L;
            }
            for (int f = 0; f < F_; ++f)
                s += (f ? "," : "") + integer(levels[f]);
            s += ")";
        }
        if (s.size() >= labelSize_) s.resize(labelSize_ - 1);
        labels_[t - 1] = s;
    }
}

// Reads tokens again from the file's start, and label i takes token i. Labels past the tokens read
// keep their defaults. A missing file keeps every default and replaces the context's message.
void Report::loadLabels()
{
    const std::string path(p_.DesignLevelsInputFile, strnlen(p_.DesignLevelsInputFile, LATTIX_MAXFILE));
    const size_t want = std::min(static_cast<size_t>(K_) * B_, labels_.size());
    const LevelsFile lf = readLevelsFile(path, want);
    if (!lf.opened) {
        write("Treatment levels from file: " + path + " not found. Using defaults\n");
        ctx_.message = "Cannot open " + path + " file! Using defaults\n";
        return;
    }
    write("Treatment levels from file: " + path + "\n");
    // Tokens past the labels are not read; a label longer than its buffer is
    // cut, and the caller is told once, for the first of them.
    bool told = false;
    for (size_t i = 0; i < lf.tokens.size(); ++i) {
        std::string s = lf.tokens[i];
        if (s.size() >= labelSize_) {
            if (!told)
                ctx_.message += "Treatment label " + s.substr(0, 40) + " cut to " + std::to_string(labelSize_ - 1) +
                                " characters\n";
            told = true;
            s.resize(labelSize_ - 1);
        }
        labels_[i] = s;
    }
}

namespace {

// Characters of a number written whole.
int listDigits(long long x)
{
    char buf[24];
    return static_cast<int>(std::to_chars(buf, buf + sizeof buf, x).ptr - buf);
}

// The listing's column width, widened only where an entry would otherwise touch
// the one before it: small designs keep their columns, large ones stay readable.
int listWidth(int width, int longest)
{
    return longest >= width ? longest + 1 : width;
}

} // namespace

// Fifteen numbers to a line, at width 4 unless some number needs 4 characters or more. With 1234
// as the widest, the width is 5.
void Report::numberList(std::span<const int> values)
{
    int longest = 0;
    for (int x : values)
        longest = std::max(longest, listDigits(x));
    const int w = listWidth(4, longest);
    for (size_t i = 0; i < values.size(); ++i) {
        writeInt(values[i], w);
        if ((i + 1) % 15 == 0) write("\n");
    }
    if (values.size() % 15 != 0) write("\n");
}

std::vector<int> Report::randomPermutation(int n)
{
    std::vector<int> out;
    randomPermutation(n, out);
    return out;
}

// Returns a permutation of 1..n in out. next[i] == i marks place i free, and a taken place points
// onward, while next[reach] is a sentinel that never changes. below(n) never exceeds 32767, so
// places from reach up are reached only through frontier. Example with n = 3 and draws 1, 1, 2:
// place 1 gives 2; then 1 is taken, so place 2 gives 3; then 2 leads to the sentinel and frontier
// is spent, so take(0) gives 1, making 2,3,1.
void Report::randomPermutation(int n, std::vector<int>& out)
{
    // Each draw takes the first number not yet taken at or after the drawn
    // place, cyclically. Draws reach only the first places, so the places
    // beyond them are taken in order, from the first up (`frontier`); the
    // places within reach are skipped through `next` (with path halving), so
    // large designs do not walk the taken runs again and again.
    out.clear();
    if (n == 1) {
        // The one draw is made all the same: it is part of the seed's sequence.
        ctx_.rng.draw();
        out.push_back(1);
        return;
    }
    const int reach = std::min(n, Random::kRange);
    // freeNext_ is reused between calls, so repeated permutations do not reallocate.
    std::vector<int>& next = freeNext_;
    next.resize(static_cast<size_t>(reach) + 1);
    out.reserve(n);
    for (int i = 0; i <= reach; ++i)
        next[i] = i;
    int frontier = reach;
    auto take = [&](int i) {
        while (next[i] != i) {
            next[i] = next[next[i]];
            i = next[i];
        }
        if (i < reach) {
            next[i] = i + 1;
            return i;
        }
        return frontier < n ? frontier++ : n; // n: none at or after the place
    };
    for (int pos = 0; pos < n; ++pos) {
        int idx = take(ctx_.rng.below(n));
        // n comes back only when frontier is spent, so the search wraps to the first free place in
        // reach.
        if (idx == n) idx = take(0);
        out.push_back(idx + 1);
    }
}

// One draw chooses the order: an even draw gives n..1, an odd draw gives 1..n. Neighbouring
// positions therefore stay neighbours.
std::vector<int> Report::reverseOrIdentity(int n)
{
    std::vector<int> out(n);
    const bool reverse = ctx_.rng.draw() % 2 == 0;
    for (int i = 0; i < n; ++i)
        out[i] = reverse ? n - i : i + 1;
    return out;
}

std::vector<int> Report::layeredPermutation(const std::vector<int>& sizes)
{
    std::vector<int> sorted(sizes);
    std::sort(sorted.begin(), sorted.end());
    ctx_.rng.seed(p_.SeedNumber);
    std::vector<int> out;
    int prev = 0;
    for (int s : sorted) {
        if (s > prev)
            for (int x : randomPermutation(s - prev))
                out.push_back(prev + x);
        // Repeated sizes add no layer.
        prev = std::max(prev, s);
    }
    return out;
}

std::vector<int> Report::groupedPermutation(int n, const std::vector<int>& sizes, bool replicateMode)
{
    std::vector<int> out;
    groupedPermutation(n, sizes, replicateMode, out);
    return out;
}

// Permutes the order of the groups, randomly or, for spatial designs, by reverseOrIdentity, and
// then the members within each group, giving 1-based positions starts[grp]+inner[i]. Example:
// sizes {2,3} give starts {0,2}; with order (2,1), positions 3..5 come first in some order, then
// 1..2.
void Report::groupedPermutation(int n, const std::vector<int>& sizes, bool replicateMode, std::vector<int>& out)
{
    const int g = static_cast<int>(sizes.size());
    std::vector<int>& starts = groupStarts_;
    starts.assign(g, 0);
    for (int i = 1; i < g; ++i)
        starts[i] = starts[i - 1] + sizes[i - 1];
    std::vector<int>& order = groupOrder_;
    if (p_.Spatial)
        order = reverseOrIdentity(g);
    else
        randomPermutation(g, order);
    // Rows Latinized over long row groups (the j-th replicate of every long column
    // group) stay so only when every group orders its replicates alike, Latinized
    // by columns or not.
    const bool layered = replicateMode && p_.Replicates >= 2 && p_.DesignType == LATTIX_ROWCOL &&
                         p_.NumberOfLongColumnGroups >= 2 && p_.Contiguous_by_rows == 1;
    out.clear();
    if (!layered && std::all_of(sizes.begin(), sizes.end(), [](int size) { return size == 1; })) {
        // Groups of one each (the plots of every block of a large design): a
        // group's own permutation is its one draw.
        out.assign(order.begin(), order.end());
        for (int i = 0; i < g; ++i)
            ctx_.rng.draw();
    } else {
        out.reserve(n);
        std::vector<int>& inner = groupInner_;
        for (int o : order) {
            const int grp = o - 1;
            if (layered)
                inner = layeredPermutation(sizes);
            else
                randomPermutation(sizes[grp], inner);
            for (int i = 0; i < sizes[grp]; ++i)
                out.push_back(starts[grp] + inner[i]);
        }
    }
    // Records the long groups in their drawn order (0-based) and the position of the first largest
    // of them, which later decides which rows are listed.
    if (replicateMode) {
        longGroupOrder_.clear();
        for (int o : order)
            longGroupOrder_.push_back(o - 1);
        int largest = 0;
        for (int i = 1; i < g; ++i)
            if (sizes[longGroupOrder_[i]] > sizes[longGroupOrder_[largest]]) largest = i;
        largestGroupPos_ = largest;
    }
}

// Splits n into runs of c, with the remainder last: n = 10 and c = 3 give {3,3,3,1}. c must be
// positive.
std::vector<int> Report::contiguousGroups(int n, int c) const
{
    std::vector<int> sizes(static_cast<size_t>(n / c), c);
    if (n % c) sizes.push_back(n % c);
    return sizes;
}

// First randomized replicate index of each long group, in the drawn order. Sizes {2,3} with order
// (1,0) give {0,3}.
std::vector<int> Report::longGroupStarts() const
{
    std::vector<int> starts;
    int at = 0;
    for (int grp : longGroupOrder_) {
        starts.push_back(at);
        at += p_.LongColumnGroupSizes[grp];
    }
    return starts;
}

void Report::randomize()
{
    // An unrandomised design is listed through the identity permutations that run set up.
    if (!p_.RandomisedDesign) {
        randomised_ = false;
        listPlan();
        return;
    }
    randomised_ = true;
    write("Random number seed for randomization = " + integer(p_.SeedNumber) + "\n");
    ctx_.rng.seed(p_.SeedNumber);
    // Design type 3 is treated as one nested group of all the treatments.
    if (p_.DesignType == 3) {
        // One treatment group; the table holds NumberTreatments labels.
        p_.NumberOfNestedGroups = 1;
        p_.NestedGroupSizes[0] = v_;
    }
    // Treatments.
    if (p_.Factorial) {
        write("\nFactorial design randomization:\n");
        long long after = v_;
        for (int f = 0; f < F_; ++f) {
            const int L = std::max(1, p_.FactorLevels[f]);
            after /= L;
            const std::vector<int> perm = randomPermutation(L);
            std::vector<int> next(treatmentPerm_);
            const long long runLen = after, blockLen = after * L;
            for (long long base = 0; base + blockLen <= v_; base += blockLen)
                for (int j = 0; j < L; ++j)
                    for (long long x = 0; x < runLen; ++x)
                        next[base + j * runLen + x] = treatmentPerm_[base + (perm[j] - 1) * runLen + x];
            treatmentPerm_ = next;
            write("Factor " + integer(f + 1, 2) + ":\n");
            numberList(perm);
        }
    } else {
        // Treatments are permuted only within their nested group, so each keeps its group.
        int start = 0;
        for (int g = 0; g < p_.NumberOfNestedGroups; ++g) {
            const int size = p_.NestedGroupSizes[g];
            const std::vector<int> perm = randomPermutation(size);
            for (int i = 0; i < size; ++i)
                treatmentPerm_[start + i] = start + perm[i];
            start += size;
        }
    }
    // inversePerm_ is listed, showing for each label position which treatment it came from.
    inversePerm_.assign(v_, 0);
    for (int t = 0; t < v_; ++t)
        inversePerm_[treatmentPerm_[t] - 1] = t + 1;
    if (!p_.Factorial) {
        write("\nTreatment randomization:\n");
        int start = 0;
        for (int g = 0; g < p_.NumberOfNestedGroups; ++g) {
            const int size = p_.NestedGroupSizes[g];
            write("Group " + integer(g + 1, 2) + ":\n");
            numberList(std::span<const int>(inversePerm_).subspan(start, size));
            start += size;
        }
    }
    // Replicates.
    std::vector<int> groupSizes(p_.LongColumnGroupSizes, p_.LongColumnGroupSizes + p_.NumberOfLongColumnGroups);
    repPerm_ = groupedPermutation(R_, groupSizes, true);
    write("\nReplicate randomization:\n");
    numberList(repPerm_);
    const std::vector<int> starts = longGroupStarts();
    auto startsGroup = [&](int i) { return std::find(starts.begin(), starts.end(), i) != starts.end(); };
    // Blocks (columns).
    const bool block = p_.DesignType != LATTIX_ROWCOL;
    write(block ? "\nBlock randomization:\n" : "\nColumn randomization:\n");
    std::vector<int> perm;
    // Without Latinized columns, each replicate gets its own column order. With them, an order of
    // contiguous column sets is drawn at replicate 0 and again at each long group's start. Other
    // replicates reuse perm, since it persists between iterations, so columns stay aligned within
    // a group.
    for (int i = 0; i < R_; ++i) {
        if (p_.Contiguous_by_columns == 0) {
            if (p_.Spatial && !block)
                perm = reverseOrIdentity(B_);
            else
                randomPermutation(B_, perm);
            numberList(perm);
        } else if (i == 0 || (p_.NumberOfLongColumnGroups >= 2 && startsGroup(i))) {
            groupedPermutation(B_, contiguousGroups(B_, p_.NumberOfContiguousColumns), false, perm);
            numberList(perm);
        }
        for (int k = 0; k < B_; ++k)
            blockPerm(i, k) = perm[k];
    }
    // Plots (rows).
    ctx_.rng.seed(p_.SeedNumber);
    if (!block) write("\nRow randomization:\n");
    const std::vector<int> rowGroups = contiguousGroups(K_, p_.NumberOfContiguousRows);
    int currentGroupPos = 0;
    for (int i = 0; i < R_; ++i) {
        for (size_t gpos = 0; gpos < starts.size(); ++gpos)
            if (starts[gpos] == i) currentGroupPos = static_cast<int>(gpos);
        for (int k = 0; k < B_; ++k) {
            // A block design draws plots afresh for every block. A row-column design draws one row
            // order per replicate and applies it to all columns, since rows cross the whole
            // replicate.
            if (block || k == 0) {
                // With rows Latinized over long groups, reseeding at each group's start repeats
                // the draws group by group. The m-th replicate of every group then gets the same
                // row order.
                if (p_.Contiguous_by_rows == 1 && p_.NumberOfLongColumnGroups >= 2 && startsGroup(i) && k == 0)
                    ctx_.rng.seed(p_.SeedNumber);
                groupedPermutation(K_, rowGroups, false, perm);
                // With such rows, only the largest long group's orders are listed, since the other
                // groups repeat them.
                if (!block && (p_.Contiguous_by_rows == 0 || currentGroupPos == largestGroupPos_)) {
                    const int w = listWidth(4, listDigits(K_));
                    for (int x : perm)
                        writeInt(x, w);
                    write("\n");
                }
            }
            for (int j = 0; j < K_; ++j)
                plotPerm(i, k, j) = perm[j];
        }
    }
    listPlan();
}

// Cell (i,j,k) of the plan takes the treatment the design held at replicate repPerm_[i], plot
// plotPerm(i,k,j) and block blockPerm(i,k), all 1-based. Numbers above v are padding and become
// -1. Randomised treatments are relabelled through treatmentPerm_.
void Report::placeLabels()
{
    cells_.resize(local_.size());
    for (int i = 0; i < R_; ++i)
        for (int k = 0; k < B_; ++k)
            for (int j = 0; j < K_; ++j) {
                const int t = local(repPerm_[i] - 1, plotPerm(i, k, j) - 1, blockPerm(i, k) - 1) + 1;
                cells_[(static_cast<size_t>(i) * K_ + j) * B_ + k] = t > v_        ? -1
                                                                     : randomised_ ? treatmentPerm_[t - 1] - 1
                                                                                   : t - 1;
            }
}

const std::string& Report::cellLabel(int i, int j, int k, bool& empty) const
{
    // Padded cells return this empty string, so the reference stays valid.
    static const std::string none;
    const int label = cells_[(static_cast<size_t>(i) * K_ + j) * B_ + k];
    empty = label < 0;
    return empty ? none : labels_[label];
}

// The column width is 3F+1 unless a label or block number needs it or more. F = 1 with a
// 4-character label gives 5. When widened, the first block number takes w-1, since the header
// prefix is one character longer than a row's 8-character prefix.
void Report::listPlan()
{
    placeLabels();
    int longest = listDigits(B_);
    for (int t = 0; t < v_; ++t)
        longest = std::max(longest, static_cast<int>(labels_[t].size()));
    const int w = listWidth(3 * F_ + 1, longest);
    const bool widened = w != 3 * F_ + 1;
    const bool block = p_.DesignType != LATTIX_ROWCOL;
    const std::vector<int> starts = longGroupStarts();
    for (int i = 0; i < R_; ++i) {
        // A dashed line separates long column groups when Latinized columns were randomised.
        if (randomised_ && p_.Contiguous_by_columns == 1 && p_.NumberOfLongColumnGroups > 1 && i > 0 &&
            std::find(starts.begin(), starts.end(), i) != starts.end())
            write("\n" + std::string(static_cast<size_t>(w) * B_ + 2, '-') + "\n");
        write("\n rep ");
        writeInt(i + 1, 2);
        write(" ");
        writeFill('-', static_cast<size_t>(w) * B_);
        write(block ? "\n block   " : "\n column  ");
        for (int k = 0; k < B_; ++k)
            writeInt(k + 1, k > 0 ? w : widened ? w - 1 : 2 * F_ + 1);
        write(block ? "\n plot  +" : "\n row   +");
        writeFill('-', static_cast<size_t>(w) * B_);
        write("\n");
        for (int j = 0; j < K_; ++j) {
            writeInt(j + 1, 4);
            write("   |");
            for (int k = 0; k < B_; ++k) {
                bool empty = false;
                const std::string& label = cellLabel(i, j, k, empty);
                if (empty)
                    writeFill(' ', widened ? w : 4);
                else
                    writeRight(label, w);
            }
            write("\n");
        }
    }
    write("\n\n\n");
}

// Copies at most labelSize_-1 bytes plus a terminator, so each cell buffer must hold labelSize_
// bytes. Null cells are skipped. Padded cells are left untouched when the run padded the design;
// otherwise an empty cell receives an empty string.
void Report::handOver(int r)
{
    if (!design_) return;
    for (int i = 0; i < R_; ++i)
        for (int j = 0; j < K_; ++j)
            for (int k = 0; k < B_; ++k) {
                bool empty = false;
                const std::string& label = cellLabel(i, j, k, empty);
                if (empty && ctx_.padded) continue;
                char* cell = design_[r][i][j][k];
                if (!cell) continue;
                const size_t n = std::min(label.size(), labelSize_ - 1);
                std::memcpy(cell, label.data(), n);
                cell[n] = '\0';
            }
}

} // namespace lattix
