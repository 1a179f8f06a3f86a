#pragma once
// What the terminal-lists window does, without the window: the unit's terminals,
// the trials on the chosen terminal and those free for it in a host year, the
// grouping of the free ones, and moving trials on and off a terminal. Works on the
// register's data module and its connection; the server decides who may do what.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace fennaro {
class TdtmMain;
namespace dataset {
class ClientDataSet;
}
} // namespace fennaro

namespace fennaro::terminals {

// A tab of the lists window: a terminal (id), a trial group (id, -1 for none) or a
// responsible person (strId, empty for none).
struct TID {
    qint64 id = 0;
    QString strId;
    QString caption;
    bool operator==(const TID&) const = default;
};

enum class THtGrouping { None = 0, ByGroup = 1, ByResponsible = 2 };

class THtLists {
public:
    explicit THtLists(TdtmMain& dm);

    dataset::ClientDataSet* inTerminal() const;    // trials on the terminal (kardex_id, terminal_id, ...)
    dataset::ClientDataSet* notInTerminal() const; // the unit's trials of the year not on it (id, ...)

    // One tab per terminal of the unit, captioned "nr: navn".
    QList<TID> terminalTabs();
    // The unit has trial groups (grouping by group is possible).
    bool hasGroups();
    // The grouping tabs; the last is "<Ingen>" (noneCaption). Responsible persons count
    // only when they have trials in the register's host year.
    QList<TID> groupingTabs(THtGrouping grouping, const QString& registerHostAar, const QString& noneCaption);

    // Both lists for a terminal (0: none, both closed), a host year and a grouping tab,
    // sorted by the register's trial order.
    void fill(qint64 terminalId, const QString& hostaar, THtGrouping grouping, const TID& tab,
              const QString& forsorder);
    void closeLists();

    // Trials on and off the terminal, then both lists refreshed. A trial the server
    // refuses (on another terminal, not the user's to change) does not stop the
    // others; the refusals are returned in the server's words. Each trial's move is
    // a kept call: a lost connection keeps every move not yet answered for its person
    // (named by its trial and terminalWords) and is thrown on to the one door.
    QStringList moveIn(const QList<qint64>& kardexIds, qint64 terminalId, const QString& terminalWords);
    QStringList moveOut(const QList<QPair<qint64, qint64>>& kardexAndTerminal, const QString& terminalWords);
    // Every row of a list as filtered.
    QList<qint64> allNotInTerminal() const;
    QList<QPair<qint64, qint64>> allInTerminal() const;
    // The keys of rows of a list by view row.
    qint64 notInTerminalId(int row) const;
    QPair<qint64, qint64> inTerminalKey(int row) const;

    // Another terminal of the unit has the number (ownId: the terminal itself, 0 for a new one).
    bool terminalExists(int nr, qint64 ownId);
    // The terminal's number as the server has it now; 0 when it no longer exists.
    int terminalNr(qint64 terminalId);

private:
    void refresh();
    TdtmMain& m_dm;
};

// How a move kept at a lost connection is sent again at the next sign-in (registered once at start).
void registerTerminalKeptCalls();

} // namespace fennaro::terminals
