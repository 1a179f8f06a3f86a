/*
 * Builds the inputs that the design library tests pass to runDesign and reads back what it wrote:
 * a record zeroed and then filled with defaults, a fixed-length path field, a temporary folder,
 * and a tree of pointers over one flat char array that stands in for the caller's design array.
 * directEfficiency scores a returned block design with its own arithmetic, so a test can check an
 * efficiency without relying on the library's figures.
 */
#pragma once
// Helpers shared by the design library tests: records, the caller's design
// array, and an independent efficiency computation.
#include "lattix/LattixDesign.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace lattix::test {

// Zeroes the whole record first, so every field not set here, including unused group sizes and
// paths, starts at 0; the one long column group holds all r replicates.
inline TDesignStruct alphaRecord(int v, int k, int r, bool latinized = false, double minutes = 0.02)
{
    TDesignStruct p;
    std::memset(&p, 0, sizeof p);
    p.DesignType = LATTIX_BLOCK;
    p.Resolvable = LATTIX_YES;
    p.NumberTreatments = v;
    p.BlockSize = k;
    // Blocks per replicate are rounded up: v 10 with k 4 gives (10 + 3) / 4 = 3 blocks, which is
    // twelve plots, two of them padding.
    p.BlocksPerReplicate = (v + k - 1) / k;
    p.Replicates = r;
    p.Replications = r;
    p.Contiguous_by_columns = latinized ? 1 : 0;
    p.NumberOfContiguousColumns = 1;
    p.NumberOfContiguousRows = 1;
    p.NumberOfLongColumnGroups = 1;
    p.LongColumnGroupSizes[0] = r;
    p.NumberOfFactors = 1;
    p.FactorLevels[0] = v;
    p.NumberOfNestedGroups = 1;
    p.NestedGroupSizes[0] = v;
    p.SpatialDecayFactor = 0.5;
    p.SpatSolMethod = 3;
    p.SolutionMethod = LATTIX_ALPHA;
    p.SeedNumber = 444;
    p.Stage1Time = minutes;
    p.Stage2Time = 1.0;
    p.SpatialTime = 0.5;
    p.RandomisedDesign = 1;
    p.NumberOfRandomisations = 1;
    return p;
}

inline void setPath(char (&field)[LATTIX_MAXFILE], const std::string& path)
{
    std::memset(field, 0, LATTIX_MAXFILE);
    // The field is zeroed and then gets at most LATTIX_MAXFILE - 1 bytes, so it always ends in a
    // zero byte and a longer path is cut short.
    std::memcpy(field, path.c_str(), std::min(path.size(), static_cast<size_t>(LATTIX_MAXFILE - 1)));
}

// A temporary folder removed with the object.
class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/lattix_test_XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The caller's five-level design array with cells of a given size.
class DesignBuffer {
public:
    DesignBuffer(int randomisations, int reps, int plots, int blocks, size_t cell, char fill = '\0')
        : n_(randomisations), reps_(reps), plots_(plots), blocks_(blocks), cell_(cell)
    {
        const size_t cells = static_cast<size_t>(n_) * reps * plots * blocks;
        // Every cell gets cell bytes of fill in one flat array, with 16 more bytes after the last
        // cell; raw() returns all of them, so a before-and-after comparison also sees writes into
        // those bytes.
        data_.assign(cells * cell + 16, fill);
        l4_.resize(cells);
        l3_.resize(static_cast<size_t>(n_) * reps * plots);
        l2_.resize(static_cast<size_t>(n_) * reps);
        l1_.resize(static_cast<size_t>(n_));
        // Each level points into the next one: cell i starts at byte i * cell, and levels 3, 2 and
        // 1 group the blocks, plots and reps in turn, so l1_[r][i][j][k] reaches cell ((r * reps +
        // i) * plots + j) * blocks + k.
        for (size_t i = 0; i < cells; ++i)
            l4_[i] = &data_[i * cell];
        for (size_t i = 0; i < l3_.size(); ++i)
            l3_[i] = &l4_[i * blocks];
        for (size_t i = 0; i < l2_.size(); ++i)
            l2_[i] = &l3_[i * plots];
        for (size_t i = 0; i < l1_.size(); ++i)
            l1_[i] = &l2_[i * reps];
    }
    TDesign get() { return l1_.data(); }
    std::string cell(int r, int i, int j, int k) const
    {
        const char* c = l1_[r][i][j][k];
        // strnlen stops at cell_ bytes, so a cell filled to its end with no zero byte reads as
        // exactly cell_ characters.
        return std::string(c, strnlen(c, cell_));
    }
    const std::vector<char>& raw() const { return data_; }
    int reps() const { return reps_; }
    int plots() const { return plots_; }
    int blocks() const { return blocks_; }

private:
    int n_, reps_, plots_, blocks_;
    size_t cell_;
    std::vector<char> data_;
    std::vector<char*> l4_;
    std::vector<char**> l3_;
    std::vector<char***> l2_;
    std::vector<char****> l1_;
};

// Average efficiency factor of a block design by a plain v x v inversion:
// C = rI - sum over blocks of N N' / (block size), E = (v-1) / (r tr(C^+)).
// blocks: lists of 0-based treatments, r: replication of each treatment.
inline double directEfficiency(int v, int r, const std::vector<std::vector<int>>& blocks)
{
    std::vector<std::vector<double>> a(v, std::vector<double>(2 * v, 0.0));
    for (int i = 0; i < v; ++i) {
        a[i][i] = r;
        for (int j = 0; j < v; ++j)
            a[i][j] += 1.0; // + J: makes C invertible when connected
        a[i][v + i] = 1.0;
    }
    for (const auto& b : blocks)
        for (int x : b)
            for (int y : b)
                a[x][y] -= 1.0 / b.size();
    for (int c = 0; c < v; ++c) {
        int piv = c;
        for (int i = c + 1; i < v; ++i)
            if (std::fabs(a[i][c]) > std::fabs(a[piv][c])) piv = i;
        std::swap(a[c], a[piv]);
        const double d = a[c][c];
        // A near-zero pivot, even after partial pivoting, means C + J is singular, which is what a
        // disconnected design gives; such a design scores 0.
        if (std::fabs(d) < 1e-12) return 0.0;
        for (auto& x : a[c])
            x /= d;
        for (int i = 0; i < v; ++i)
            if (i != c && a[i][c] != 0.0) {
                const double f = a[i][c];
                for (int j = 0; j < 2 * v; ++j)
                    a[i][j] -= f * a[c][j];
            }
    }
    double trace = 0;
    for (int i = 0; i < v; ++i)
        trace += a[i][v + i];
    // For a connected design, (C + J)^-1 equals C^+ + J / v^2, and the trace of J / v^2 is 1 / v,
    // so subtracting it leaves tr(C^+).
    trace -= 1.0 / v;
    // r is taken as the replication of every treatment. For example, v 4 in two blocks of 4 with r
    // 2 gives C = 2I - J/2 and tr(C^+) = 3/2, so E = 3 / (2 * 1.5) = 1.
    return (v - 1.0) / (r * trace);
}

} // namespace lattix::test
