#pragma once
// The rules of the measurement page without a widget: levels, the node objects
// and texts of the measurement tree, the multi-selection rule, which commands a
// node allows, how keys act in the value grids, copying a value to empty
// cells, pasting a spreadsheet's numbers and marking outliers. The page and the
// tests call these; the grids are plain client datasets here.

#include "ClientDataSet.h"
#include "DomainClasses.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>

namespace fennaro {

using dataset::ClientDataSet;

enum class TNiveauKode {
    NiveauKode_Ingen,
    NiveauKode_Parcel,
    NiveauKode_Led,
    NiveauKode_Forsoeg,
    NiveauKode_UkendtNiveau
};
enum TRelatedType {
    RelatedType_Unknown = 0,
    RelatedType_ParcMaal = 1,
    RelatedType_LedMaal = 2,
    RelatedType_ResMaal = 3,
    RelatedType_ForcMaal = 4
};

namespace maalparm {

// The level letter of a NIVEAU text ("Forsøg", "Led", "Parcel" or their letters).
QChar levelLetter(const QString& niveau);
// "Forsøg", "Led", "Parcel" for F, L, P; empty otherwise.
QString levelText(QChar letter);
// 1 trial, 2 treatment, 3 plot, -1 any other letter: what the server's value methods take.
int levelNumber(QChar letter);
TNiveauKode niveauKode(QChar letter);
// P 1, L 2, R 3, F 4; any other letter RelatedType_Unknown, an assertion unless unknownIsOk.
TRelatedType relatedType(QChar letter, bool unknownIsOk);

// The node object of a measurement time (current row of cdMaaltid) and of a parameter (cdMaalparm).
void fillMaaltid(TMp& mp, ClientDataSet& maaltid);
void fillMaalparm(TMp& mp, ClientDataSet& maalparm);

// Texts: origin text of a letter (empty: show the letter) and the short text of a level.
struct TNodeTexts {
    std::function<QString(const QString& originLetter)> originText;
    std::function<QString(const QString& niveau)> levelShortText;
};
QString maaltidNodeText(ClientDataSet& maaltid, const TNodeTexts& texts);
QString maalparmNodeText(ClientDataSet& maalparm, const TNodeTexts& texts);
// MP_STATUS, plus 4 when approved.
int maalparmImageIndex(ClientDataSet& maalparm);

struct TMpTreeItem {
    TMp mp;
    QString text;
    int image = -1;
    QList<TMpTreeItem> children;
};
// One root per measurement time, under it its parameters in cdMaalparm's order ("Result" left out).
// cdMaalparm's filter is restored afterwards.
QList<TMpTreeItem> buildMpTree(ClientDataSet& maaltid, ClientDataSet& maalparm, const TNodeTexts& texts);

// What the page shows of the current parameter, for the multi-selection rule.
struct TShownParm {
    int mpStatus = 0;
    QVariant maalFlad;
    bool udfoert = true;
    bool mpOk = false;
    QVariant indsendtDato;
    int stdFlad = -1;
};
// The multi-selection stays only when every node (compared from the last to the first) matches the shown
// parameter; withStdFlad also compares the standard measuring area (before activation).
bool multiSelectionKeeps(const QList<const TMp*>& selected, QChar valgtNiveau, const TShownParm& shown,
                         bool withStdFlad);

// --- commands ---------------------------------------------------------------------------

struct TMpActionContext {
    bool readOnly = false;
    bool nationalUser = false;
    // The copied parameter (by id; 0: none) and its node object while it still exists.
    const TMp* copy = nullptr;
    bool nodeHasChildren = false;
    // The parameter codes of the node's measurement time.
    QStringList codesInTime;
};
// Enabled state of the page's commands for a node (nullptr: nothing selected). Commands not named keep their state.
QHash<QString, bool> enableMpActions(const TMp* node, const TMpActionContext& ctx);
// Marking an outlier: one plot-level node of calculation type 3, or another calculation type than 1.
bool canMarkOutlayer(int selectedCount, const TMp& mp, int beregnTypeId);
// Why marking an outlier is not offered, in the order the person is told (None: it is offered).
enum class TOutlierBlock { None, NotPlotLevel, NotOneSelected, Approved, Mean };
TOutlierBlock outlierBlock(int selectedCount, const TMp& mp, int beregnTypeId);
struct TGridPopupState {
    QHash<QString, bool> enabled;
    QHash<QString, QString> captionKeys; // translation key of a command's caption
};
TGridPopupState enableDisableActionMaalinger(const TMp& node, int selectedCount, bool clipboardHasText,
                                             bool canMarkOutlier, bool rowIsOutlier);

// --- value grids -----------------------------------------------------------------------

// The current grid row is to be measured: not excluded, or every row while editLedfra is on.
bool rowToBeMeasured(const ClientDataSet& grid, bool editLedfra);
bool rowIsOrdinary(const ClientDataSet& grid); // plot type "ALM"

// How a value cell of the plot or treatment grid is drawn: closed when its row is not to be measured, is no
// ordinary plot or (plot grid) holds an outlier. Typing follows its own rules; this is the look only.
struct TCellLook {
    bool closed = false;
    bool outlier = false;
};
TCellLook valueCellLook(const ClientDataSet& grid, int viewRow, bool editLedfra);
// The text of a closed cell: empty for no value, else the value as the parameter shows it; an outlier's
// text reads outlierWord, "(", the text and ")".
QString closedCellText(const TMp& mp, const QVariant& value, bool outlier, const QString& outlierWord);

enum class TKeyAction { Pass, Swallow, SwallowNoMeasurement, MoveOn };
// A modifier key pressed alone: no typing (it begins Shift+Tab, a menu's Alt letter or a command).
bool isModifierKey(int key);
// What a key does in the plot and treatment grids (the trial grid: canEdit only).
TKeyAction gridKeyAction(int key, bool canEdit, bool measured, bool ordinary);
// The record number Enter moves to from the last column: the next row below that is to be measured and
// ordinary; 0 when there is none.
int nextMeasurableRow(ClientDataSet& grid, int fromRecNo, bool editLedfra);

enum class TCopyType { All, Led, Gent };
// Copies the current row's value of valueField into every empty, measured, ordinary row (of the same
// treatment or replicate). Returns the number of rows written; -1 when the current value is empty.
int copyMaalingerInGrid(ClientDataSet& grid, const QString& valueField, TCopyType type, bool editLedfra,
                        const std::function<void()>& step = {});

// The clipboard's lines; a trailing empty line (the line end after the last row) is not a line.
QStringList clipboardLines(const QString& text);
// Columns of the first line: tab-separated parts, empty parts at the end of the line not counted; at least 1.
int pasteColumnCount(const QString& firstLine);
struct TPasteTarget {
    QString field;
    double min = 0;
    double max = 99999;
};
struct TPasteResult {
    bool failed = false;
    int stored = 0;
    int linesUsed = 0;
    QString rangeErrors; // one formatted line per value outside its limits
};
// Pastes lines from the current row down: columns parts per line, part i to targets[start + i]. An empty part
// leaves its cell alone. rangeError(max, min) gives the message of a value outside its limits.
TPasteResult pasteIntoGrid(ClientDataSet& grid, const QStringList& lines, int columns, int start,
                           const QList<TPasteTarget>& targets, bool editLedfra, const QLocale& locale,
                           const std::function<QString(double max, double min)>& rangeError);

} // namespace maalparm
} // namespace fennaro
