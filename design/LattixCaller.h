#pragma once
// The design library caller: loads liblattix.so through its C export, as any
// outside program binds it, and makes alpha (and row-column) designs with it:
// the plots of the field are prepared here, the library lays out the levels of
// factor 1 once per level of factor 2, and the treatment numbers it returns are
// copied into the prepared plots. Its listing goes to the plot list's log file.
//
// A production may run on a worker thread (the library searches for seconds);
// the caller then touches nothing but its arguments and the counters below.

#include "DesignProducer.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

struct TDesignStruct;
struct TDesignResults;

namespace fennaro {

// The library's export as the caller binds it (TLattixDesign of its C header).
using LattixExport = int32_t (*)(TDesignStruct, char*****, TDesignResults*, char*);

class TLattixCaller : public ILibraryDesignProducer {
public:
    // The process's caller; it registers itself as the design producers' library producer.
    static TLattixCaller& instance();
    static void install() { TDesignProducer::setLibraryProducer(&instance()); }

    // Loads the library once (the program's library folder, FENNARO_LIB_DIR first);
    // false with *error set when it cannot be loaded or lacks the export.
    bool load(QString* error = nullptr);
    // The default listing file: lattixDesign.log in the local data folder.
    static QString defaultLogFile();
    // The library calls of one production: one per combination of the levels of
    // factors 2 to 4. Each call takes its stage time, so the wait is this many.
    static int callCount(int antFak, int antLedF2, int antLedF3, int antLedF4);

    int opretAlphaFak1(TDesignParams& p, TParcObjList& aResultatParcelListe) override;
    int opretRowColFak1(TDesignParams& p, TParcObjList& aResultatParcelListe) override;

    // Progress of the running production: library calls made and to make.
    std::atomic<int> callsDone{0};
    std::atomic<int> callsTotal{0};

    // What the library said of the designs of the last production that it made all
    // the same (a design the time limit handed over unscored), each text once, as the
    // library wrote it; empty when it said nothing beyond "Optimum found".
    QStringList lastNotices() const;

    // Tests: the seed numbers handed to the library by the last production.
    QList<int> lastSeedNumbers() const;
    // Tests: a stand-in for the library's export (nullptr: the library's own again).
    static void setExportForTests(LattixExport call);

private:
    TLattixCaller() = default;
    int produce(TDesignParams& p, TParcObjList& out, bool rowCol);
};

} // namespace fennaro
