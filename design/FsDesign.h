#pragma once
// The plot list of one field design: the parameters it is made from, the
// plots a producer made for them, and the guard, renumbering and numbering
// operations the design tab, the wizard and the preview apply to it.

#include "DesignProducer.h"
#include "DomainClasses.h" // TParcford
#include "ParcInfo.h"

#include <QString>
#include <QStringList>

namespace fennaro {

// The method a design-type row of the design norm selects by its ParcFord_kode
// (and SplitPlot "Ja"/"Nej"); any other code leaves the current method.
TParcford parcfordFromKode(int aParcFordKode, const QString& aSplitPlot, TParcford aCurrent);

// Guard codes of the guard norm (vaernnr).
enum TVaernKode { vkFoerOgEfterBlok = 1, vkFoerBlok = 2, vkFoerOgEfterRaekke = 3, vkFoerRaekke = 4 };

class TParcList {
public:
    TParcList() = default;
    TParcList(const TParcList&) = delete;
    TParcList& operator=(const TParcList&) = delete;

    // Parameters.
    int antRaek() const { return m_antRaek; }
    void setAntRaek(int v) { m_antRaek = v; }
    int antGent() const { return m_antGent; }
    void setAntGent(int v) { m_antGent = v; }
    int antLedDelblok() const { return m_antLedDelblok; }
    void setAntLedDelblok(int v) { m_antLedDelblok = v; }
    int antDelblok() const; // levels of factor 1 per mini-block, rounded up; 0 without mini-blocks
    void setAntDelblok(int v) { m_antDelblok = v; }
    int antFak() const { return m_antFak; }
    void setAntFak(int v) { m_antFak = v; }
    int antLedF1() const { return m_antLedF[0]; }
    int antLedF2() const { return m_antLedF[1]; }
    int antLedF3() const { return m_antLedF[2]; }
    int antLedF4() const { return m_antLedF[3]; }
    void setAntLedF1(int v) { m_antLedF[0] = v; }
    void setAntLedF2(int v) { m_antLedF[1] = v; }
    void setAntLedF3(int v) { m_antLedF[2] = v; }
    void setAntLedF4(int v) { m_antLedF[3] = v; }
    int antParc() const { return m_antParc; }
    int randomStart() const { return m_randomStart; }
    void setRandomStart(int v) { m_randomStart = v; } // 0: draw a fresh seed
    TParcford parcford() const { return m_parcford; }
    void setParcford(TParcford v) { m_parcford = v; }
    const QString& logfil() const { return m_logfil; }
    void setLogfil(const QString& v) { m_logfil = v; }
    bool latinized() const { return m_latinized; }
    void setLatinized(bool v) { m_latinized = v; }
    double stageTime() const; // minutes handed to the design library
    // The parameters as the producers take them.
    TDesignParams designParams() const;

    // Plots.
    int Count() const { return static_cast<int>(m_pList.size()); }
    TParcObj& ParcObj(int i) { return *m_pList.at(static_cast<size_t>(i)); }
    const TParcObj& ParcObj(int i) const { return *m_pList.at(static_cast<size_t>(i)); }
    void ClearItems(); // antParc is left as it is
    void AddItem(std::unique_ptr<TParcObj> parc);

    // Produces the plots for the current parameters (the method's rules are
    // checked first) and numbers them without guards.
    void makeDesign();
    // The whole production as the callers run it: makeDesign, the guards of the
    // guard code, then numbers without guards and route numbers.
    void makeDesignWithGuards(int aVaernKode);

    void addVaernFoer();
    void addVaernEfter();
    void addVaernFoerRaekke();
    void addVaernEfterRaekke();
    void addVaerneRaekke(int aParcnr, bool aBefore);
    void deleteVaerneRaekke(int aParcnr);
    void removeVaerneRaekker();
    void addVaernTommeLed();
    void removeTommeLed();
    void moveSmallBlockBottom();
    void updateDelblokInverse();
    void SetAllParcelsRuteNr();
    void SetAllParcelsUdenVaernNr();
    QString vaerneListe();

    // Raises EFsDesignError with the first rule of the design method broken.
    void checkLegal() const;

    // Plot dataset: stores the list as the trial's plots (every earlier plot
    // record of the dataset is deleted first), and loads it back.
    void saveToDataSet(IPlotDataSet& aDataSet, int aKardexId) const;
    void loadFromDataSet(IPlotDataSet& aDataSet, bool aSkipAssignRuteNr);

private:
    bool sameGroup(const TParcObj& a, const TParcObj& b) const;
    int groupCount() const;
    std::unique_ptr<TParcObj> newVaern(const TParcObj& like) const;
    void insertAt(int pos, std::unique_ptr<TParcObj> parc);
    void renumberAfterRemoval();
    int plotsPerRow() const;

    TParcObjList m_pList;
    int m_antRaek = 0;
    int m_antGent = 0;
    int m_antLedDelblok = 0;
    int m_antDelblok = 0;
    int m_antFak = 0;
    int m_antLedF[4] = {0, 0, 0, 0};
    int m_antParc = 0;
    int m_randomStart = 0;
    QStringList m_vaernParcList;
    TParcford m_parcford = TParcford::systema;
    QString m_logfil;
    bool m_latinized = false;
};

// What a trial's design is made from, as the trial stores it (its design parameters, its design
// type's row of the design norm and the guard code of its guard kind).
struct TStoredDesign {
    int antGent = 0;
    int antLedF[4] = {0, 0, 0, 0};
    int antRaek = 0;
    int randomStart = 0;
    int antFak = 0;
    int parcfordKode = 0;
    QString splitPlot;
    QString latinized;
    int vaernKode = 0;
};
// Sets the list's parameters from the stored ones and makes the design with its guards, as the
// design tab makes a trial's default design; the same seed gives the same plots.
void makeStoredDesign(TParcList& aList, const TStoredDesign& aStored);

// The rules of a design method for a set of parameters; the first rule broken
// raises EFsDesignError with its message. Producers run it before they draw.
void checkDesignRules(TParcford aMethod, int aAntFak, int aAntGent, int aAntLedF1, int aAntLedF2, int aAntLedF3,
                      int aAntLedF4, int aAntRaek);

} // namespace fennaro
