#pragma once
// Design producers: turn the parameters of a plot list into plots. The
// systematic, springer, factor-1-randomized, fully randomized and strip-plot
// layouts are made here; the alpha and row-column layouts are made by the
// design library through the library producer.

#include "ParcInfo.h"

#include <QString>

#include <memory>

namespace fennaro {

// The two layouts the design library makes. The library caller implements
// this and registers itself with TDesignProducer::setLibraryProducer.
class ILibraryDesignProducer {
public:
    virtual ~ILibraryDesignProducer() = default;
    virtual void opretAlphaFak1(int aAntFak, int antGent, int antLedF1, int antLedF2, int antLedF3, int antLedF4,
                                int antRaek, int antDelBlok, int antledDelblok, bool latinized,
                                TParcObjList& aResultatParcelListe, int& FantParc, int& randomStart,
                                QString& logfil) = 0;
    virtual void opretRowColFak1(int aAntFak, int antGent, int antLedF1, int antLedF2, int antLedF3, int antLedF4,
                                 int antRaek, int antDelBlok, int antledDelblok, bool latinized,
                                 TParcObjList& aResultatParcelListe, int& FantParc, int& randomStart,
                                 QString& logfil) = 0;
};

class IDesignProducer {
public:
    virtual ~IDesignProducer() = default;
    virtual void opretSystema(int aAntFak, int antGent, int antLedF1, int antLedF2, int antLedF3, int antLedF4,
                              int antRaek, TParcObjList& aResultatParcelListe, int& FantParc) = 0;
    virtual void opretSpringer(int aAntFak, int antGent, int antLedF1, int antLedF2, int antLedF3, int antLedF4,
                               int antRaek, TParcObjList& aResultatParcelListe, int& FantParc) = 0;
    virtual void opretRandomFak1(int aAntFak, int antGent, int antLedF1, int antLedF2, int antLedF3, int antLedF4,
                                 int antRaek, TParcObjList& aResultatParcelListe, int& FantParc, int& randomStart) = 0;
    virtual void opretFuldRandom(int aAntFak, int antGent, int antLedF1, int antLedF2, int antLedF3, int antLedF4,
                                 int antRaek, TParcObjList& aResultatParcelListe, int& FantParc, int& randomStart) = 0;
    virtual void opretAlphaFak1(int aAntFak, int antGent, int antLedF1, int antLedF2, int antLedF3, int antLedF4,
                                int antRaek, int antDelBlok, int antledDelblok, bool latinized,
                                TParcObjList& aResultatParcelListe, int& FantParc, int& randomStart,
                                QString& logfil) = 0;
    virtual void opretRowColFak1(int aAntFak, int antGent, int antLedF1, int antLedF2, int antLedF3, int antLedF4,
                                 int antRaek, int antDelBlok, int antledDelblok, bool latinized,
                                 TParcObjList& aResultatParcelListe, int& FantParc, int& randomStart,
                                 QString& logfil) = 0;
    virtual void OpretStripPlot(int aRepetitionCount, int aLedF1Count, int aLedF2Count, int aRowCount,
                                TParcObjList& aResultParcelResult, int& FantParc, int& randomStart) = 0;
};

class TDesignProducer : public IDesignProducer {
public:
    void opretSystema(int aAntFak, int antGent, int antLedF1, int antLedF2, int antLedF3, int antLedF4, int antRaek,
                      TParcObjList& aResultatParcelListe, int& FantParc) override;
    void opretSpringer(int aAntFak, int antGent, int antLedF1, int antLedF2, int antLedF3, int antLedF4, int antRaek,
                       TParcObjList& aResultatParcelListe, int& FantParc) override;
    void opretRandomFak1(int aAntFak, int antGent, int antLedF1, int antLedF2, int antLedF3, int antLedF4, int antRaek,
                         TParcObjList& aResultatParcelListe, int& FantParc, int& randomStart) override;
    void opretFuldRandom(int aAntFak, int antGent, int antLedF1, int antLedF2, int antLedF3, int antLedF4, int antRaek,
                         TParcObjList& aResultatParcelListe, int& FantParc, int& randomStart) override;
    void opretAlphaFak1(int aAntFak, int antGent, int antLedF1, int antLedF2, int antLedF3, int antLedF4, int antRaek,
                        int antDelBlok, int antledDelblok, bool latinized, TParcObjList& aResultatParcelListe,
                        int& FantParc, int& randomStart, QString& logfil) override;
    void opretRowColFak1(int aAntFak, int antGent, int antLedF1, int antLedF2, int antLedF3, int antLedF4, int antRaek,
                         int antDelBlok, int antledDelblok, bool latinized, TParcObjList& aResultatParcelListe,
                         int& FantParc, int& randomStart, QString& logfil) override;
    void OpretStripPlot(int aRepetitionCount, int aLedF1Count, int aLedF2Count, int aRowCount,
                        TParcObjList& aResultParcelResult, int& FantParc, int& randomStart) override;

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
