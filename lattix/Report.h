#pragma once
// Hand-over of a made design: the listing appended to the log file, the
// randomizations, and one label per plot into the caller's design array.
#include "Context.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lattix {

// Reads the treatment-levels file named in the record. The count is the
// file's first token as a non-zero integer (0: the file is not used).
struct LevelsFile {
    bool opened = false;
    int count = 0;
    std::vector<std::string> tokens;
};
LevelsFile readLevelsFile(const std::string& path, size_t maxTokens);

class Report {
public:
    Report(RunContext& ctx, const TDesignStruct& record, TDesign design);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Writes the listing and hands the randomizations over; throws Failure
    // when the log file cannot be opened.
    void run();

private:
    // The listing is built in memory and written in large pieces: a design of a
    // million plots lists tens of megabytes, and formatting them number by
    // number through the stream would take longer than the search.
    void write(std::string_view s);
    void writeInt(long long x, int width = 0); // "%Wd"
    void writeRight(std::string_view s, int width);
    void writeFill(char c, size_t n);
    void flushLog();
    void writeReport();
    void cutDesignEfficiency();
    void recountConcurrences();
    void listConcurrences(bool block);
    void defaultLabels();
    void loadLabels();
    void randomize();
    void listPlan();
    void handOver(int randomization);
    void numberList(std::span<const int> values);

    std::vector<int> randomPermutation(int n);
    void randomPermutation(int n, std::vector<int>& out);
    std::vector<int> reverseOrIdentity(int n);
    std::vector<int> groupedPermutation(int n, const std::vector<int>& sizes, bool replicateMode);
    void groupedPermutation(int n, const std::vector<int>& sizes, bool replicateMode, std::vector<int>& out);
    std::vector<int> layeredPermutation(const std::vector<int>& sizes);
    std::vector<int> contiguousGroups(int n, int c) const;
    // Shown replicate index at which each long column group starts, in the long-group order.
    std::vector<int> longGroupStarts() const;
    // The label of every plot of the randomization, for the plan and the hand-over.
    void placeLabels();
    const std::string& cellLabel(int rep, int row, int col, bool& empty) const;

    RunContext& ctx_;
    TDesignStruct p_;
    TDesign design_;
    std::FILE* log_ = nullptr;
    std::string out_; // listing text not yet written
    int v_ = 0, R_ = 0, K_ = 0, B_ = 0, F_ = 1;
    size_t labelSize_ = 6; // buffer bytes of one label, NUL included
    bool randomised_ = false;
    int levelsCount_ = 0;
    std::vector<int> local_; // [rep][plot][block]
    std::vector<int> cells_; // [rep][plot][block]: label index of the listed plan, -1 empty
    std::vector<std::string> labels_;
    std::vector<int> treatmentPerm_, inversePerm_, repPerm_, blockPerm_, plotPerm_;
    std::vector<int> longGroupOrder_;
    int largestGroupPos_ = 0;
    // Scratch of the permutations, kept between the many small ones of a large design.
    std::vector<int> freeNext_, groupStarts_, groupOrder_, groupInner_;

    int& local(int i, int j, int k) { return local_[(static_cast<size_t>(i) * K_ + j) * B_ + k]; }
    int local(int i, int j, int k) const { return local_[(static_cast<size_t>(i) * K_ + j) * B_ + k]; }
    int& blockPerm(int i, int k) { return blockPerm_[static_cast<size_t>(i) * B_ + k]; }
    int blockPerm(int i, int k) const { return blockPerm_[static_cast<size_t>(i) * B_ + k]; }
    int& plotPerm(int i, int k, int j) { return plotPerm_[(static_cast<size_t>(i) * B_ + k) * K_ + j]; }
    int plotPerm(int i, int k, int j) const { return plotPerm_[(static_cast<size_t>(i) * B_ + k) * K_ + j]; }
};

} // namespace lattix
