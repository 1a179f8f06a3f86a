#pragma once
// Changes kept at a lost connection belong to the person who typed them. A folder of kept
// changes holds, beside its data packets, who kept them (login and session language) and per
// packet how it is stored again: the dataset, the provider with its command and parameters, and
// the server module its connection reaches. Storing them again goes through the saver that
// module registered: its connection, told who the person is as the module tells it, its apply of
// the same delta (the original values make the server's stale check), its reconcile answer, and
// what its save does afterwards. Each kept line says whether it was stored.

#include "Provider.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace fennaro {
namespace remote {
class SharedConnection;
}
namespace dataset {
class ClientDataSet;
class ReconcileRow;
struct ReconcileError;
enum class ReconcileAction;
} // namespace dataset

// --- joining -------------------------------------------------------------------------------------
// Every dataset a person can type into (a page's, a dialog's, a panel's) joins the kept changes
// when it is made: a lost connection writes its unsent changes, the message lists them, and the
// person is offered them at the next sign-in. Every dataset joins as it is made (a data module's, a
// page's, a dialog's); a dataset a dialog or panel makes gives how its rows are named with one line
// at construction:
//     keepOnLostConnection(ds, QStringList{QStringLiteral("DATO"), QStringLiteral("lsnnavn")});
// The words are how the window names the dataset's rows (the fields that say which row, as its
// grid or panel shows them); without them the kept line names the trial or plan and the row's key.
struct KeptRowWords {
    QStringList rowFields = {};   // fields that name the row, in the window's order
    QObject* rowSource = nullptr; // the dataset the window shows the rows in, when not this one
    QStringList rowMatch = {};    // the fields that find a row there ("kept=shown" where the names differ)
    QString owner = {};           // what the rows belong to, as the window names it (a norm table)
    QString context = {};         // the row above the rows, as the window names it (a text section)
};
void keepOnLostConnection(dataset::ClientDataSet* ds, const KeptRowWords& words = KeptRowWords());
// The same with only the fields that name a row.
void keepOnLostConnection(dataset::ClientDataSet* ds, const QStringList& rowFields);
// The program's own copies (norm tables copied for lookups), whose changes are never a person's: not kept.
void neverKeepOnLostConnection(dataset::ClientDataSet* ds);
// The datasets that joined and still exist, in the order they joined.
QList<dataset::ClientDataSet*> keptDataSets();
bool keepsOnLostConnection(const dataset::ClientDataSet* ds);
// From here every dataset made joins as it is made, so none can be left out (the common data module
// switches it on; a dataset joined so that is kept without a line of its own).
void keepEveryDataSetOnLostConnection(bool on);

// What became of one kept line: still kept (not sent yet, or refused and kept at its person's word),
// stored, dropped by its person (in the reconcile dialog), or not stored (the server refused it).
enum class KeptLineState { Kept, Stored, Dropped, NotStored };
struct KeptLineResult {
    KeptLineState state = KeptLineState::Kept;
    QString reason; // why it was not stored, as the server or the person's answer gave it
};

// One dataset's kept changes.
struct KeptPacket {
    QString file;        // the data packet, in the folder
    QString dataSet;     // the dataset's name
    QString module;      // the server's remote module its connection reaches; empty: the common one
    QString provider;    // where the changes are applied
    QString commandText; // with its parameters, as the dataset applied them
    QList<remote::ParamValue> params;
    QVariant trialId, planId;         // what its rows belong to where they do not carry it
    QHash<QString, QString> captions; // each field as the window named it (field name -> caption)
    QHash<QString, QString> names;    // each trial and plan as the window named it ("t<id>", "p<id>" -> number)
    QStringList lines;                // one line per changed row, in words a person reads
    QList<int> rows;                  // each line's row: its place in the packet
    QStringList heads;                // each line's row as the window named it
    QList<KeptLineResult> outcomes;   // what became of each line when it was last sent
    bool stored = false;              // sent again, nothing left of it
};

// A module's way to store its kept changes again: its server module, how the module tells its
// connection who the person is, and what its save does once rows are stored (the change date).
struct KeptModule {
    QString server; // "rdmMidasServer"
    std::function<void(remote::SharedConnection&)> tellWho;
    std::function<void(remote::SharedConnection&, dataset::ClientDataSet& kept, const QList<qint64>& storedRows)>
        afterStore;
};

// A folder of kept changes and who kept them.
struct KeptFolder {
    QString folder;
    QString login;    // the person signed in when the connection was lost
    int userId = 0;   // ... and the server's id of that person
    QString language; // the session's language then
    QList<KeptPacket> packets;

    // The folder's description; none when it was written without one.
    static std::optional<KeptFolder> read(const QString& folder);
    // Writes the description into the folder (atomically).
    bool write() const;
    // Whether the person signed in is the one who kept them (login without regard to case).
    bool belongsTo(const QString& login, int userId) const;
    bool allStored() const;
};

// Folders of kept changes not offered yet that belong to this person, oldest first.
QStringList keptChangeFoldersOf(const QString& login, int userId);

// How a module stores a kept change again, through its own save path.
class IKeptChangeSaver {
public:
    virtual ~IKeptChangeSaver() = default;
    // The connection the module saves through, opened and told who the person is as the module does.
    virtual remote::IAppServer& connection() = 0;
    // The module's answer to a row the server refused (the reconcile dialog).
    virtual dataset::ReconcileAction reconcile(dataset::ClientDataSet& ds, const dataset::ReconcileError& e,
                                               dataset::ReconcileRow& row) = 0;
    // What the module's save does once a dataset's changes are stored (the change date of a trial);
    // storedRows are the rows stored (bookmarks of the kept dataset).
    virtual void afterStore(dataset::ClientDataSet&, const QList<qint64>& /*storedRows*/) {}
};
using KeptChangeSaverFactory = std::function<std::unique_ptr<IKeptChangeSaver>()>;

// The ids of the records (trials, plans) the stored rows of a kept dataset belong to: each row's
// ownerField, or its own id where the dataset is the records' own (ownDataSet); where no row names
// one, the dataset's ownerProperty (a measurement's values name their trial so).
QSet<qint64> keptRowOwners(dataset::ClientDataSet& kept, const QList<qint64>& storedRows, const QString& ownerField,
                           const QString& ownDataSet, const char* ownerProperty);

// A module registers its saver under its server module ("rdmMidasServer"), or under the module
// and a dataset ("rdmMidasServer/cdFb") where one page saves its own way; an empty factory removes it.
// The common connection's saver is registered by the foundation.
void registerKeptChangeSaver(const QString& key, KeptChangeSaverFactory factory);
// Registers the one saver of a module: its connection, told who the person is once, the standard
// reconcile answer, and its afterStore.
void registerKeptModule(KeptModule module);
// The saver for a packet: its dataset's own, else its module's; none when nothing is registered.
std::unique_ptr<IKeptChangeSaver> keptChangeSaverFor(const KeptPacket& packet);

// Stores the packets not stored yet, each through its module's saver; the folder's description is
// written after each packet, so a lost connection halfway leaves only the rest to store. The
// results per packet and line. A lost connection is thrown on, to the one door of every failure.
QList<QList<KeptLineResult>> storeKeptChanges(KeptFolder& folder);

// The words of a result in the session's language ("Gemt", "Fortrudt: ...", "Ikke gemt: ...").
QString keptLineResultText(const KeptLineResult& result);

} // namespace fennaro
