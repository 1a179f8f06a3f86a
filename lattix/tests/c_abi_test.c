/* Binds LattixDesign at run time through dlopen, seeing only the public
 * header, and runs a small alpha design and one bad record. */
#include "lattix/LattixDesign.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* The header leaves the caller's names alone: a caller may have its own. */
static const int YES = 11, NO = 12, BLOCK = 13, OTHER = 14, MAXF = 15;

/* Each failed CHECK prints its description and adds one here; main returns 1 at the end if any
   failed, so every check still runs after the first failure. */
static int failures = 0;
#define CHECK(cond, what)                                                                                              \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            fprintf(stderr, "FAILED: %s\n", what);                                                                     \
            ++failures;                                                                                                \
        }                                                                                                              \
    } while (0)

int main(void)
{
    /* The library's directory comes from the environment and defaults to the current directory. */
    const char* dir = getenv("FENNARO_LIB_DIR");
    char path[1024];
    snprintf(path, sizeof path, "%s/liblattix.so", dir ? dir : ".");
    /* RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here rather than
       inside the first call. */
    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        return 1;
    }
    TLattixDesign fn;
    *(void**)(&fn) = dlsym(lib, "LattixDesign");
    if (!fn) {
        fprintf(stderr, "no LattixDesign in %s\n", path);
        return 1;
    }

    /* 11 + 12 + 13 + 14 + 15 = 65, so this passes only if the caller's names kept their values
       beside the header. */
    CHECK(YES + NO + BLOCK + OTHER + MAXF == 65, "caller's own names");
    TDesignStruct p;
    /* Zeroing the record leaves every field not set below at zero. */
    memset(&p, 0, sizeof p);
    p.DesignType = LATTIX_BLOCK;
    p.Resolvable = LATTIX_YES;
    p.NumberTreatments = 9;
    p.BlockSize = 3;
    p.BlocksPerReplicate = 3;
    p.Replicates = 2;
    p.Replications = 2;
    p.NumberOfContiguousColumns = 1;
    p.NumberOfContiguousRows = 1;
    p.NumberOfLongColumnGroups = 1;
    p.LongColumnGroupSizes[0] = 2;
    p.NumberOfFactors = 1;
    p.FactorLevels[0] = 9;
    p.NumberOfNestedGroups = 1;
    p.NestedGroupSizes[0] = 9;
    p.SolutionMethod = LATTIX_ALPHA;
    p.SeedNumber = 444;
    p.Stage1Time = 0.1;
    p.RandomisedDesign = 1;
    p.NumberOfRandomisations = 1;
    snprintf(p.DesignLogFile, sizeof p.DesignLogFile, "/tmp/lattix_c_abi_%d.log", (int)getpid());

    /* The buffer's shape must match the record: R replicates, K rows (the block size), B blocks,
       and CELL characters per label. */
    enum { R = 2, K = 3, B = 3, CELL = 6 };
    static char buffers[R][K][B][CELL];
    /* The four pointer levels turn the flat cell array into the char**** the call takes: one
       design, then replicate, row and block, each leading to a cell. */
    char* l4[R][K][B];
    char** l3[R][K];
    char*** l2[R];
    char**** l1[1];
    for (int i = 0; i < R; ++i) {
        for (int j = 0; j < K; ++j) {
            for (int k = 0; k < B; ++k)
                l4[i][j][k] = buffers[i][j][k];
            l3[i][j] = l4[i][j];
        }
        l2[i] = l3[i];
    }
    l1[0] = l2;

    TDesignResults res;
    memset(&res, 0, sizeof res);
    char msg[LattixDesignMessageSize];
    /* Filling with 'x' rather than zero means the terminator check below passes only if the
       library wrote its own NUL. */
    memset(msg, 'x', sizeof msg);
    int32_t made = fn(p, l1, &res, msg);
    CHECK(made == 1, "a 3x3 lattice is made");
    CHECK(memchr(msg, '\0', sizeof msg) != NULL, "message is terminated");
    /* The window runs from 0.6666 to just above 0.6667, which holds 2/3. */
    CHECK(res.Efficiency[0] > 0.6666 && res.Efficiency[0] < 0.6667 + 1e-7, "efficiency of the simple lattice is 2/3");
    /* Indexed by treatment 1 to 9, with index 0 unused; a label outside that range is not counted,
       so the all-once check fails. */
    int seen[10] = {0};
    for (int j = 0; j < K; ++j)
        for (int k = 0; k < B; ++k) {
            int t = atoi(buffers[0][j][k]);
            if (t >= 1 && t <= 9) seen[t]++;
        }
    int all = 1;
    for (int t = 1; t <= 9; ++t)
        all &= seen[t] == 1;
    CHECK(all, "every treatment once in replicate 1");

    /* The same record with one replicate; the long column group shrinks to match, and the call
       must refuse it with a message. */
    p.Replicates = 1;
    p.Replications = 1;
    p.LongColumnGroupSizes[0] = 1;
    made = fn(p, l1, &res, msg);
    CHECK(made == 0, "one replicate is refused");
    CHECK(strlen(msg) > 0, "refusal has a message");

    /* A large alpha design with a short limit per stage: the call ends within the
     * limits plus a generous margin and hands a design over, and the listing's
     * treatment randomization reads back as every treatment once. */
    enum { V = 20000, K2 = 10, B2 = V / K2 };
    p.NumberTreatments = V;
    p.BlockSize = K2;
    p.BlocksPerReplicate = B2;
    p.Replicates = R;
    p.Replications = R;
    p.LongColumnGroupSizes[0] = R;
    p.FactorLevels[0] = V;
    p.NestedGroupSizes[0] = V;
    p.SeedNumber = 1;
    /* Stage times are given in minutes, as the limit test also uses: 0.3 / 60 is 0.3 seconds per
       stage. */
    p.Stage1Time = 0.3 / 60;
    p.Stage2Time = 0.3 / 60;
    remove(p.DesignLogFile);
    /* 2 x 10 x 2000 cells and their pointer tables are static, keeping them off the stack. */
    static char big[R][K2][B2][CELL];
    static char* b4[R][K2][B2];
    static char** b3[R][K2];
    char*** b2[R];
    char**** b1[1];
    for (int i = 0; i < R; ++i) {
        for (int j = 0; j < K2; ++j) {
            for (int k = 0; k < B2; ++k)
                b4[i][j][k] = big[i][j][k];
            b3[i][j] = b4[i][j];
        }
        b2[i] = b3[i];
    }
    b1[0] = b2;
    struct timespec t0, t1;
    /* A monotonic clock keeps wall-clock adjustments out of the measured time. */
    clock_gettime(CLOCK_MONOTONIC, &t0);
    made = fn(p, b1, &res, msg);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    const double took = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9;
    CHECK(made == 1, "a large alpha design is made within its time");
    CHECK(took < 0.3 + 2.0, "the call ends within its stage time and a margin");
    FILE* log = fopen(p.DesignLogFile, "r");
    CHECK(log != NULL, "the listing is written");
    if (log) {
        static char text[1 << 22];
        /* Reading at most one byte fewer than the buffer leaves room for the terminator; a longer
           listing is cut short. */
        const size_t n = fread(text, 1, sizeof text - 1, log);
        text[n] = '\0';
        fclose(log);
        const char* heading = "\nTreatment randomization:\nGroup  1:\n";
        const char* at = strstr(text, heading);
        CHECK(at != NULL, "the treatment randomization is listed");
        static unsigned char listed[V + 1];
        int count = 0, once = 1;
        if (at) {
            const char* c = at + strlen(heading);
            /* The scan stops at the blank line that ends the section, at the end of the text, or
               at the first token that is not a number. */
            while (*c && !(c[0] == '\n' && c[1] == '\n')) {
                char* end = NULL;
                const long x = strtol(c, &end, 10);
                if (end == c) break;
                /* The range check comes before indexing; listed[x]++ is already nonzero the second
                   time x is seen, which marks a repeat. */
                if (x < 1 || x > V || listed[x]++) once = 0;
                ++count;
                c = end;
            }
        }
        CHECK(count == V && once, "every treatment number of the randomization stands apart, each once");
    }

    remove(p.DesignLogFile);
    dlclose(lib);
    if (failures) return 1;
    printf("c abi test passed\n");
    return 0;
}
