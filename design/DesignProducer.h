#pragma once
// Design producers: turn the parameters of a plot list into plots. The
// systematic, springer, factor-1-randomized, fully randomized and strip-plot
// layouts are made here; the alpha and row-column layouts are made by the
// design library through the library producer.

#include "ParcInfo.h"

#include <QString>

#include <memory>

namespace fennaro {

// The parameters of one production, in one record. The producers read the
// counts; the randomized ones write the seed they used back into randomStart
// (0 or less asks for a fresh seed), the library ones also the listing file.
struct TDesignParams {
    int antFak = 1;   // factors in use, 1 to 4
    int antGent = 0;  // replicates
    int antLedF1 = 0; // levels of factors 1 to 4
    int antLedF2 = 0;
    int antLedF3 = 0;
    int antLedF4 = 0;
    int antRaek = 0;       // rows of the field
    int antDelBlok = 0;    // mini-blocks per replicate (alpha)
    int antLedDelblok = 0; // treatments per mini-block (alpha)
    bool latinized = false;
    int randomStart = 0;
    QString logfil; // the design library's listing file
};

// The two layouts the design library makes. The library caller implements
// this and registers itself with TDesignProducer::setLibraryProducer. Each
// returns the number of plots made.
class ILibraryDesignProducer {
public:
    virtual ~ILibraryDesignProducer() = default;
    virtual int opretAlphaFak1(TDesignParams& p, TParcObjList& aResultatParcelListe) = 0;
    virtual int opretRowColFak1(TDesignParams& p, TParcObjList& aResultatParcelListe) = 0;
};

// Every producer fills the empty list and returns the number of plots made.
class IDesignProducer {
public:
    virtual ~IDesignProducer() = default;
    virtual int opretSystema(const TDesignParams& p, TParcObjList& aResultatParcelListe) = 0;
    virtual int opretSpringer(const TDesignParams& p, TParcObjList& aResultatParcelListe) = 0;
    virtual int opretRandomFak1(TDesignParams& p, TParcObjList& aResultatParcelListe) = 0;
    virtual int opretFuldRandom(TDesignParams& p, TParcObjList& aResultatParcelListe) = 0;
    virtual int opretAlphaFak1(TDesignParams& p, TParcObjList& aResultatParcelListe) = 0;
    virtual int opretRowColFak1(TDesignParams& p, TParcObjList& aResultatParcelListe) = 0;
    // Strip plot: antLedF1 vertical and antLedF2 horizontal levels.
    virtual int OpretStripPlot(TDesignParams& p, TParcObjList& aResultParcelResult) = 0;
};

class TDesignProducer : public IDesignProducer {
public:
    int opretSystema(const TDesignParams& p, TParcObjList& aResultatParcelListe) override;
    int opretSpringer(const TDesignParams& p, TParcObjList& aResultatParcelListe) override;
    int opretRandomFak1(TDesignParams& p, TParcObjList& aResultatParcelListe) override;
    int opretFuldRandom(TDesignParams& p, TParcObjList& aResultatParcelListe) override;
    int opretAlphaFak1(TDesignParams& p, TParcObjList& aResultatParcelListe) override;
    int opretRowColFak1(TDesignParams& p, TParcObjList& aResultatParcelListe) override;
    int OpretStripPlot(TDesignParams& p, TParcObjList& aResultParcelResult) override;

    // Minutes the design library may search per level of factor 2.
    static double getStageTime(int FantLedF1) { return FantLedF1 / 4.0 / 60.0; }

    // The design library's producer; no ownership. Without one the two library
    // layouts are refused with a message.
    static void setLibraryProducer(ILibraryDesignProducer* producer);
};

// A new producer for one production.
std::unique_ptr<IDesignProducer> DesignProducer();

// A randomization gives up after this many attempts (each restarted because one
// plot needed more than 100 draws) and refuses the layout.
inline constexpr int MaxRandomAttempts = 1000;

} // namespace fennaro
