#pragma once
// The producer algorithms behind TDesignProducer. They assume parameters that
// passed the method's rules; TDesignProducer checks those first. Tests reach
// them directly to drive inputs the rules would refuse.

#include "DesignRandom.h"
#include "ParcInfo.h"

#include <QList>
#include <QStringList>

namespace fennaro {

enum class TFoundType { nej = 0, ja = 1, inlastrow = 2 };

class TDesignProducerTemplate {
public:
    TDesignProducerTemplate(int aFactorCount, int aReplicationCount, int aF1, int aF2, int aF3, int aF4, int aRowCount,
                            TParcObjList& aParcelResult);
    virtual ~TDesignProducerTemplate() = default;
    virtual void ExecuteDesignProducerAlgo() {}

    int ResultingParcelCount() const { return CalcParcelCount(); }

protected:
    int CalcParcelCount() const;
    void AddParcelResult();
    TFoundType FoundNeighbourRow(int level, int i, int antParcPrRk, bool aOnlyFirstFactor) const;
    void SaveCell(int aOutCellIndex, int aReplicationIndex, int aRowIndex, int aParcIndex, int aFactor1Value,
                  int aFactor2Value, int aFactor3Value, int aFactor4Value);
    void AddEmptyParcels();

    // Seeds the generator: a given seed becomes the state, 0 draws one from the clock.
    void HandleRandom(int& randomStart);
    // The end-of-row exchange shared by the randomized layouts: swaps the levels
    // of position i with earlier plots of the block until the plot above differs.
    void exchangeAtRowEnd(QStringList& blockList, int i, int antParcPrRk, bool aOnlyFirstFactor);
    QString levelKey() const;

    int fwFactorCount;
    int fwReplicationCount;
    int fwFactor1LedCount;
    int fwFactor2LedCount;
    int fwFactor3LedCount;
    int fwFactor4LedCount;
    int fwRowCount;
    TParcObjList& fwParcelResult;
    int IntNr = 0;
    int RkNr = 0;
    int GentNr = 0;
    int LF1 = 0;
    int LF2 = 0;
    int LF3 = 0;
    int LF4 = 0;
    int ParcNr = 0;
    TDesignRandom rng;
};

class TDesignProducerSystemA : public TDesignProducerTemplate {
public:
    using TDesignProducerTemplate::TDesignProducerTemplate;
    void ExecuteDesignProducerAlgo() override;
};

class TDesignProducerSpringer : public TDesignProducerTemplate {
public:
    using TDesignProducerTemplate::TDesignProducerTemplate;
    void ExecuteDesignProducerAlgo() override;
};

class TDesignProducerRandomFak1 : public TDesignProducerTemplate {
public:
    using TDesignProducerTemplate::TDesignProducerTemplate;
    void ExecuteDesignProducerAlgo() override;
    int RandomStart = 0;
    int AntParcPrRk = 0;
    int attemptsUsed = 0;
};

class TDesignProducerFuldRandom : public TDesignProducerTemplate {
public:
    using TDesignProducerTemplate::TDesignProducerTemplate;
    void ExecuteDesignProducerAlgo() override;
    int RandomStart = 0;
    int attemptsUsed = 0;
};

class TDesignProducerStripPlot : public TDesignProducerTemplate {
public:
    // Factor 1 is the vertical factor, factor 2 the horizontal one.
    TDesignProducerStripPlot(int aRepetitionCount, int aVertCount, int aHorzCount, int aRowCount,
                             TParcObjList& aParcelResult);
    void ExecuteDesignProducerAlgo() override;
    int RandomStart = 0;
    QList<int> fFactorVertLedIds;
    QList<int> fFactorHorzLedIds;
};

} // namespace fennaro
