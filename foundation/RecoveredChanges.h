#pragma once
// What a restart after a lost connection kept: each folder under the recovery
// folder holds the unsent changes of one restart, one data packet with its
// change log per dataset, and who kept them (KeptChanges.h). At their next
// sign-in that person is offered them once, to see and to store again.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace fennaro {
namespace dataset {
class ClientDataSet;
}

// Folders of kept changes not offered yet, oldest first.
QStringList recoveredChangeFolders();
// The changes of one folder as the person reads them: per dataset, each changed
// row with its key and each changed field's old and new value.
QString describeRecoveredChanges(const QString& folder);
// The texts a folder is offered with, in the session's language: the question (the folder's
// path as %1) and the title of the window that lists them.
enum class RecoveryText { Question, Title };
QString recoveryText(RecoveryText which);
// The folder is not offered again.
void markRecoveredChangesOffered(const QString& folder);

// The unsent changes kept in a packet file in words a person reads, written beside it: per
// changed row the trial by its plan number and serial (or the plan by its number), the row as
// the window shows it, each field by its caption (as the window shows it), old -> new.
// A deleted row is listed with the values it had ("slettet række").
// rows, when given, gets each line's row: its place in the packet (-1 for a deleted row, which has none).
// names, when given, gets how each trial and plan was named ("t<id>", "p<id>" -> its number): the
// reconcile dialog of a change stored again names them so, when the module that names them is not open.
// heads, when given, gets each line's row as the window names it (the line's words before its changes).
QStringList readableChanges(const QString& packetFile, const dataset::ClientDataSet& captionsFrom,
                            QList<int>* rows = nullptr, QHash<QString, QString>* names = nullptr,
                            QStringList* heads = nullptr);
// Which row a dataset's row is, as the window shows it ("Forsøg 0101-1, Parcel 112"): its trial and
// the fields below; valueOf gives the row's value of a field. Empty when nothing names it.
QString rowAsShown(const dataset::ClientDataSet& ds, const std::function<QVariant(const QString&)>& valueOf);
// How a row's trial (its kardex_id) is named; the register sets it (the trial's number).
void setRecoveryTrialNamer(std::function<QString(qint64 trialId)> namer);
// How a row's plan (its planid_id) is named; the trial plan sets it (the plan's number).
void setRecoveryPlanNamer(std::function<QString(qint64 planId)> namer);
// The namers set now (empty when none is).
std::function<QString(qint64)> recoveryTrialNamer();
std::function<QString(qint64)> recoveryPlanNamer();
// A dataset whose rows carry no kardex_id (a measurement's values) names its trial by this
// property (the trial's id), set by the module that made it.
extern const char* const kRecoveryTrialProperty;
// ... and a dataset whose rows carry no planid_id (a text of a plan's section) names its plan by this one.
extern const char* const kRecoveryPlanProperty;
// What the rows belong to where no trial or plan does, as the window names it (a norm table).
extern const char* const kRecoveryOwnerProperty;
// The row above the rows, as the window shows it (the section a text belongs to), set by its module.
extern const char* const kRecoveryContextProperty;
// The fields that say which row a value belongs to, as the window shows it (a QStringList, lookup and
// calculated fields too); without it the measurement time, level, treatment and plot the rows carry.
extern const char* const kRecoveryRowFieldsProperty;
// The dataset the window shows those rows in, when it is not the dataset itself (a QObject*).
extern const char* const kRecoveryRowSourceProperty;
// The fields that find a row there (a QStringList; "kept=shown" where the names differ); without it the
// key, else every unchanged field.
extern const char* const kRecoveryRowMatchProperty;
// The dataset whose window names the fields when this one is shown in none (a text's master row), a QObject*.
extern const char* const kRecoveryCaptionSourceProperty;
// The field that links a row to its master row (a QString), named by the context, so no line lists it.
extern const char* const kRecoveryLinkFieldProperty;
// The server module a dataset's kept changes are stored again through, where its connection does not
// tell (a kept call sends through a connection of its own).
extern const char* const kRecoveryModuleProperty;
// A kept call's dataset (KeptCalls.h): its one row is the call, named by its trial, what it does and its words.
extern const char* const kRecoveryCallProperty;
// The row being stored again, as its kept line names it (a QString): the window that named it may not be open.
extern const char* const kRecoveryRowNameProperty;
// How a trial is named in a kept line ("Forsøg 010052601-001"), by the namer set now, else by its id.
QString keptTrialWords(qint64 trialId);
// A kept call's line: whose it is (its trial, as keptTrialWords names it; empty for none), what the
// call does and the words that name what it changes on the page, each said once.
QString keptCallLine(const QString& who, const QString& caption, const QString& words);
// The texts a page shows a dataset's codes by where no lookup field of the dataset does (a month with
// its season), a QVariantMap: field -> (code -> text). A code missing there is said to be missing.
extern const char* const kRecoveryShownValuesProperty;
// Sets them for one field from the list the page shows its codes from (each row's code and text).
void setRecoveryShownValues(dataset::ClientDataSet& ds, const QString& field, dataset::ClientDataSet& list,
                            const QString& codeField, const QString& textField);
// The file of those words in a folder of kept changes.
extern const char* const kReadableChangesFile;

} // namespace fennaro
