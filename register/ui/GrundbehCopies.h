#pragma once
// What the basic-treatments page copies, as the person saw it, and how a paste or a delete of a
// whole form is written: through the page's own datasets and their change logs, so a row another
// person stored meanwhile meets the reconcile dialog and a lost connection keeps the change.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace fennaro {

namespace dataset {
class ClientDataSet;
}

// One copied row: field name to value.
using TCopiedRow = QVariantMap;

// A year of the five-year form with the applications of organic matter that belong to it.
struct TCopiedYear {
    TCopiedRow year;
    QList<TCopiedRow> applications;
};

// The basic treatments' copied columns, the fifty-year form's and the five-year form's.
QStringList markbehCopyFields();
QStringList org50CopyFields();
QStringList orgStofCopyFields();
QStringList orgSt1CopyFields();

// The rows of ds at the given view rows (none given: every row), with the fields named.
QList<TCopiedRow> copiedRows(dataset::ClientDataSet* ds, const QStringList& fields, const QList<int>& viewRows = {});

// The five-year form of years as shown, each year with its applications read from the server
// through a dataset like applications (same provider and connection).
QList<TCopiedYear> copiedFiveYearForm(dataset::ClientDataSet* years, dataset::ClientDataSet* applications);

// Appends the copied rows to ds, each posted; newRow gives a new row its keys before the values.
void appendCopiedRows(dataset::ClientDataSet* ds, const QList<TCopiedRow>& rows,
                      const std::function<void(dataset::ClientDataSet&)>& newRow = {});

// Marks every row of ds deleted (the change log then holds one delete per row as it was read).
void deleteAllRows(dataset::ClientDataSet* ds);

// While it lives, the named events of ds are switched off; they come back when it goes.
class TDataSetEventsOff {
public:
    enum Event { Scroll = 1, BeforePost = 2, AfterPost = 4 };
    TDataSetEventsOff(dataset::ClientDataSet* ds, int events);
    ~TDataSetEventsOff();
    TDataSetEventsOff(const TDataSetEventsOff&) = delete;
    TDataSetEventsOff& operator=(const TDataSetEventsOff&) = delete;

private:
    dataset::ClientDataSet* m_ds;
    std::function<void(dataset::ClientDataSet&)> m_beforeScroll, m_afterScroll, m_beforePost, m_afterPost;
};

} // namespace fennaro
