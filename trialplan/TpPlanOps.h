#pragma once
// The operations on whole plans and the choices of the basis and design pages,
// without widgets: add, copy, delete, approve and extend a plan, its change notes,
// the checks each runs first, and the replicate, row and factor rules of a design
// type. The server checks every rule again; these checks save the user the trip.

#include "ShowDesignForPlan.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>

namespace fennaro {

class TdtmTrialPlan;

// A design type's row of the design norm, as the design page needs it.
struct TpDesignType {
    bool found = false;
    int parcFordKode = 0; // 1 alpha design, 3 square design
    int maxF1 = 0, maxF2 = 0, maxF3 = 0, maxF4 = 0;
    int minGent = 0, maxGent = 0;
};

// The design type of the strip-plot design, whose rows follow factor 2.
constexpr int kStripPlotDesignType = 120124;

// Replicates offered: the square design only its maxF1, others MinGent to MaxGent.
QList<int> replicateChoices(const TpDesignType& type);
// Rows offered: the strip-plot F2 (and F2 x replicates above 1), others the divisors of the replicates.
QList<int> rowChoices(const QString& forsnr, int f2, int antGent);
// Every factor of the design type has at least one level.
bool factorsComplete(int noOfFaktor, const int (&f)[4]);
// A message's "%d" markers filled one by one with the numbers, in their order.
QString fillNumbers(QString text, std::initializer_list<int> numbers);

using ShowDesignForPlanFactory = std::function<std::unique_ptr<IShowDesignForPlan>()>;
// Set by the program at start; a test without one sees no preview.
ShowDesignForPlanFactory& showDesignForPlanFactory();

struct KeptCallSpec;
// The approval as a kept call (caption: how a kept line names it, in the session's language).
KeptCallSpec tpApprovalCall(const QString& caption = QString());

class TpPlanOps {
public:
    explicit TpPlanOps(TdtmTrialPlan& dtm) : m_dtm(dtm) {}

    // --- numbers -------------------------------------------------------------------
    QStringList plannumre(const QString& hostaar, const QString& fagomraade, int tvknr);
    bool plannrExists(const QString& plannr);
    // The proposed number of next year's plan; "FEJL6735/" when the server has none.
    QString ForlaengetPlanNrFromPivotPlanId(int planid);
    // The deviation reports of a plan as one text (empty when there are none).
    // label(key) gives the translated label of each block.
    QString deviationReports(int planid, const std::function<QString(const QString&)>& label);

    // --- plans ----------------------------------------------------------------------
    int addPlanId(const QString& plannr, const QString& hostaar, int fagomr);
    // The source id goes by value: whatever the server answers leaves the caller's copy alone.
    int copyPlanId(int sourceId, const QString& plannr, const QString& hostaar, int fagomr);
    // The key of the message that refuses the delete of the current plan; empty when it may go.
    QString deleteRefusalKey() const;
    void deletePlanid(int planid);
    // The plan record read again finds no plan: another person deleted it.
    bool planGone() const;
    // The plan record, as last read, holds an approval.
    bool planApproved() const;
    // What the person is told of a plan another person deleted.
    static QString planGoneText(const std::function<QString(const QString&, const QString&)>& text);
    // The approval's message when the plan may not be approved (formatted); empty when it may. Read
    // again first: a plan deleted or approved meanwhile is said so.
    QString acceptRefusal(const std::function<QString(const QString&, const QString&)>& text);
    // Approved now by the server's clock, with the order deadline (invalid: none). Sent as a kept
    // call: a lost connection keeps it for its person, a line captioned caption that says words, and
    // it is stored once.
    void acceptPlan(int planid, const QDate& deadline, const QString& caption = QString(),
                    const QString& words = QString());
    QString extendRefusal(const std::function<QString(const QString&, const QString&)>& text) const;
    int forlaengPlan(int planid, const QString& newPlannr);
    // The lock warning's text for the current plan; empty when there is nothing to warn of.
    QString lockWarning(const std::function<QString(const QString&, const QString&)>& text) const;

    // --- change notes and page upkeep -------------------------------------------
    int addPlanret(int planid);
    void deletePlanret(int planretId);
    void deleteFaktorerOver(int planid, int nyAntFak);
    void addFakbetp(int planid, int nyAntFak);
    // The plan's design type (seen: the type the person changed from) and its number of factors stored
    // together in one kept call; standardModel gives the plan the standard calculation model with it. A
    // lost connection keeps it for its person, a line that says words, and it is stored once.
    void changeDesignType(int planid, const QString& seen, const QString& chosen, int factors, bool standardModel,
                          const QString& words);
    void checkAddTilskudstekstp(int planid);
    void checkDeleteTilskudstekstp(int planid);

    // --- the design norm -----------------------------------------------------------
    TpDesignType designType(const QString& forsnr);
    int minAlphaLed();
    int maxAlphaLed();

private:
    TdtmTrialPlan& m_dtm;
};

// A design type change as a kept call, its kept line captioned in the session's language.
KeptCallSpec tpDesignTypeCall();

} // namespace fennaro
