#pragma once
// The rules of the plan's measurement page and its two dialogs, without widgets:
// the node texts of the tree, which grid cells are editable, the treatments and
// replicates a parameter can be excluded from, the analyses offered for a sample,
// and the save of ticked entries as rows.

#include "ClientDataSet.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

namespace fennaro {

using dataset::ClientDataSet;

// --- tree and grid ------------------------------------------------------------------------

struct TpMaaltidText {
    QString maaltid; // the time code, origin letter and number ("P01")
    QString stadium1, stadium2;
    QDate dato1;
    QString mtbet, suptxt1;
};
struct TpNodeTexts {
    std::function<QString(const QString& originLetter)> originText;
    QString stadiumPrefix = QStringLiteral("St");
    QString datoPrefix = QStringLiteral("Dato");
    std::function<QString(const QDate&)> dateText;
};
// The origin's text, the time's number and its description.
QString tpMaaltidNodeText(const TpMaaltidText& t, const TpNodeTexts& texts);
// The level's text, " - " and the parameter's name.
QString tpMaalparmNodeText(const QString& levelText, const QString& lsnnavn);

// A sample parameter (group 9) has analyses: the code's third character is 9.
bool tpIsSample(const QString& lsnnr);
// Treatments and replicates can be left out only below trial level.
bool tpExcludable(const QString& niveau);

// --- excluded treatments and replicates ---------------------------------------------------

struct TpExcludeItem {
    int id = -1; // the stored row; -1 when none
    int lf4 = 0, lf3 = 0, lf2 = 0, lf1 = 0;
    int gent = 0;
    QString text;
    bool ticked = false;
    bool stored = false; // ticked when the list was built: what the person saw stored
};
// Every treatment of the plan's factors, highest factor outermost: a factor is in the design
// when it has levels, whichever factors below it have none.
QList<TpExcludeItem> tpTreatments(int f1, int f2, int f3, int f4);
QList<TpExcludeItem> tpReplicates(int antGent);
// Marks the items that have a stored row of the open dataset (cdLedfrap or cdGentagelsefrap).
void tpMarkStored(QList<TpExcludeItem>& items, ClientDataSet& ds, bool treatments);
// Writes the ticks the person changed (ticked differs from stored) into the open dataset: a new
// tick without a row appends one, a tick taken off deletes its row; an item the person did not
// touch is left alone, whatever another person stored meanwhile. Answers the number of changes
// made (in the change log, not yet sent).
int tpWriteExcluded(const QList<TpExcludeItem>& items, ClientDataSet& ds, bool treatments);

// --- analyses of a sample -------------------------------------------------------------------

struct TpAnalyseItem {
    QString lsnnr, lsnnavn;
    bool ticked = false;
    bool stored = false; // ticked when the list was built
    QString text() const { return lsnnr + u' ' + lsnnavn; }
};
// The analyses offered for the sample, by name: its fraction's (every one when it has none or
// allFractions), those already chosen, never the samples themselves (group 9). Empty when
// the sample is not in norm07. fraction: set to the sample's fraction.
QList<TpAnalyseItem> tpOfferedAnalyses(ClientDataSet& norm07, const QString& sample, const QSet<QString>& chosen,
                                       bool allFractions, QString* fraction = nullptr);
// The index of the first item whose name begins with text (no case); -1 when none.
int tpFindAnalyse(const QList<TpAnalyseItem>& items, const QString& text);
// Writes the ticks the person changed into the open cdAnalyserP, as tpWriteExcluded does.
int tpWriteAnalyses(const QList<TpAnalyseItem>& items, ClientDataSet& ds);

} // namespace fennaro
