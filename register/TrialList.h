#pragma once
// The trial list's rules without a widget: the units and host years a user may
// choose, the grouping tabs and their filters, sorting and quick search on the
// list, the header text of a trial, the series-mode lookups, and the rights
// the window shows (statistics tab, test menu, deleting a trial). The window
// shows what these return; the server decides again on every call.

#include "Roles.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace fennaro {

class TdtmMain;
class TdtmCommon;
namespace dataset {
class ClientDataSet;
}

struct TTrialUnit {
    int number = 0;
    QString name;
    // "11, Landsforsøg Sjælland": what the unit combo shows.
    QString text() const;
};

struct TGroupTab {
    QString caption;
    int tag = 0; // group id, person number, or -1 for the trials without one
};

struct TChoice {
    QString text;
    int id = 0;
    QString planNr; // series only
};

enum class TGrouping { None = 0, Groups = 1, Persons = 2 };

class TTrialList {
public:
    explicit TTrialList(TdtmMain& dm) : m_dm(dm) {}

    // The units the user may choose (the statement by role; the server checks again).
    QList<TTrialUnit> readUnits();
    static QString unitsStatement(int role);
    // Host years of a unit as the server orders them.
    QStringList hostYears(int tvk);
    // Chooses the year: the wanted one when offered, else the last; the current calendar year without any.
    static QString chooseYear(const QStringList& years, const QString& wanted, int currentYear);

    // Shows the unit on the server; -1 is series mode.
    void setServerUnit(int tvk, bool nationalUser, int loginTvk);
    // Reopens the list for the year (and series) after applying nothing: the caller applied first.
    void openList(const QString& hostaar, const QString& fagOmr, const QString& planNr);

    QList<TGroupTab> groupTabs(TGrouping g, const QString& hostaar, const QString& noneCaption);
    static QString groupFilter(TGrouping g, int tag);

    // "PLANNR;Lbnr" for plan number and title (equal ones by serial number), else the field alone.
    static QString sortIndex(const QString& field);
    // Digits: plan numbers beginning with the text, then titles; letters: titles. False when none found.
    static bool quickSearch(dataset::ClientDataSet& list, const QString& text);
    static QString headerText(dataset::ClientDataSet& list);

    // Series mode: subject areas and the series of an area in a year.
    static QList<TChoice> subjectAreas(TdtmCommon& common);
    static QList<TChoice> series(TdtmCommon& common, const QString& year, int area);

    // Rights the register window shows.
    static bool sletKardexVisible(int shownTvk, int loginTvk, int role);
    // Why a person may not delete a trial, asked before any question: the role only reads, the trial's
    // unit is one the person only reads, or its host year is closed for changes.
    enum class TDeleteRefusal { None, ReadsOnly, OtherUnit, YearLocked };
    static TDeleteRefusal sletKardexRefusal(int role, int loginTvk, int trialTvk, bool yearLocked, bool serverReadOnly);
    static bool statistikTabVisible(bool settingOn, TdtmCommon& common);
    static bool mayUseSeriesMode(int role) { return remote::roleRights(role).nationalView; }

private:
    TdtmMain& m_dm;
};

} // namespace fennaro
