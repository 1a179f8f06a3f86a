#include "KeptChanges.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "Exceptions.h"
#include "Paths.h"
#include "ReconcileHandler.h"
#include "RecoveredChanges.h"
#include "RemoteErrors.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "Translation.h"

#include <QCborArray>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>

#include <map>

namespace fennaro {

namespace {
const char* const kDescriptionFile = "kept.json";

QJsonValue idValue(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? QJsonValue(v.toLongLong()) : QJsonValue();
}

QVariant idOf(const QJsonValue& v)
{
    return v.isDouble() ? QVariant(qint64(v.toDouble())) : QVariant();
}

// A line's outcome as the kept file holds it.
const char* keptStateName(KeptLineState state)
{
    switch (state) {
    case KeptLineState::Stored:
        return "stored";
    case KeptLineState::Dropped:
        return "dropped";
    case KeptLineState::NotStored:
        return "refused";
    case KeptLineState::Kept:
        break;
    }
    return "kept";
}

KeptLineState keptStateOf(const QString& name)
{
    for (KeptLineState s :
         {KeptLineState::Stored, KeptLineState::Dropped, KeptLineState::NotStored, KeptLineState::Kept})
        if (name == QLatin1String(keptStateName(s))) return s;
    return KeptLineState::Kept;
}

QJsonArray intArray(const QList<int>& values)
{
    QJsonArray a;
    for (int v : values)
        a.append(v);
    return a;
}

std::map<QString, KeptChangeSaverFactory>& savers()
{
    static std::map<QString, KeptChangeSaverFactory> all;
    return all;
}

// The datasets that joined, in the order they joined (the save order of a module's datasets), and those
// whose changes are the program's own.
struct KeptJoined {
    QList<dataset::ClientDataSet*> all;
    QSet<const dataset::ClientDataSet*> never;
};
KeptJoined& joined()
{
    // Never destroyed: a dataset that goes at the very end of the program still finds it.
    static auto* j = new KeptJoined;
    return *j;
}
void keptForget(dataset::ClientDataSet* gone)
{
    auto& j = joined();
    j.all.removeOne(gone);
    j.never.remove(gone);
}
} // namespace

// --- joining -------------------------------------------------------------------------------------

void keepOnLostConnection(dataset::ClientDataSet* ds, const KeptRowWords& words)
{
    if (!ds) return;
    if (!words.rowFields.isEmpty()) ds->setProperty(kRecoveryRowFieldsProperty, words.rowFields);
    if (words.rowSource) ds->setProperty(kRecoveryRowSourceProperty, QVariant::fromValue(words.rowSource));
    if (!words.rowMatch.isEmpty()) ds->setProperty(kRecoveryRowMatchProperty, words.rowMatch);
    if (!words.owner.isEmpty()) ds->setProperty(kRecoveryOwnerProperty, words.owner);
    if (!words.context.isEmpty()) ds->setProperty(kRecoveryContextProperty, words.context);
    auto& j = joined();
    if (j.all.contains(ds)) return;
    j.all.append(ds);
    QObject::connect(ds, &QObject::destroyed, [ds] { keptForget(ds); });
}

void keepOnLostConnection(dataset::ClientDataSet* ds, const QStringList& rowFields)
{
    KeptRowWords words;
    words.rowFields = rowFields;
    keepOnLostConnection(ds, words);
}

void neverKeepOnLostConnection(dataset::ClientDataSet* ds)
{
    if (!ds) return;
    keepOnLostConnection(ds);
    joined().never.insert(ds);
}

QList<dataset::ClientDataSet*> keptDataSets()
{
    QList<dataset::ClientDataSet*> out;
    for (dataset::ClientDataSet* ds : std::as_const(joined().all))
        if (!joined().never.contains(ds)) out.append(ds);
    return out;
}

bool keepsOnLostConnection(const dataset::ClientDataSet* ds)
{
    return joined().all.contains(const_cast<dataset::ClientDataSet*>(ds)) && !joined().never.contains(ds);
}

void keepEveryDataSetOnLostConnection(bool on)
{
    if (on)
        dataset::ClientDataSet::setMadeHook([](dataset::ClientDataSet* ds) { keepOnLostConnection(ds); });
    else
        dataset::ClientDataSet::setMadeHook(nullptr);
}

std::optional<KeptFolder> KeptFolder::read(const QString& folder)
{
    QFile f(QDir(folder).filePath(QLatin1String(kDescriptionFile)));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    if (o.isEmpty()) return std::nullopt;
    KeptFolder k;
    k.folder = folder;
    k.login = o.value(QStringLiteral("login")).toString();
    k.userId = o.value(QStringLiteral("userId")).toInt();
    k.language = o.value(QStringLiteral("language")).toString();
    for (const QJsonValue& pv : o.value(QStringLiteral("packets")).toArray()) {
        const QJsonObject po = pv.toObject();
        KeptPacket p;
        p.file = po.value(QStringLiteral("file")).toString();
        p.dataSet = po.value(QStringLiteral("dataSet")).toString();
        p.module = po.value(QStringLiteral("module")).toString();
        p.provider = po.value(QStringLiteral("provider")).toString();
        p.commandText = po.value(QStringLiteral("commandText")).toString();
        const QByteArray params = QByteArray::fromBase64(po.value(QStringLiteral("params")).toString().toLatin1());
        if (!params.isEmpty()) p.params = remote::paramsFromCbor(QCborValue::fromCbor(params).toArray());
        p.trialId = idOf(po.value(QStringLiteral("trialId")));
        p.planId = idOf(po.value(QStringLiteral("planId")));
        const QJsonObject captions = po.value(QStringLiteral("captions")).toObject();
        for (auto it = captions.begin(); it != captions.end(); ++it)
            p.captions.insert(it.key(), it.value().toString());
        const QJsonObject names = po.value(QStringLiteral("names")).toObject();
        for (auto it = names.begin(); it != names.end(); ++it)
            p.names.insert(it.key(), it.value().toString());
        for (const QJsonValue& l : po.value(QStringLiteral("lines")).toArray())
            p.lines << l.toString();
        for (const QJsonValue& r : po.value(QStringLiteral("rows")).toArray())
            p.rows << r.toInt();
        for (const QJsonValue& h : po.value(QStringLiteral("heads")).toArray())
            p.heads << h.toString();
        for (const QJsonValue& r : po.value(QStringLiteral("outcomes")).toArray()) {
            const QJsonObject ro = r.toObject();
            p.outcomes << KeptLineResult{keptStateOf(ro.value(QStringLiteral("state")).toString()),
                                         ro.value(QStringLiteral("reason")).toString()};
        }
        p.stored = po.value(QStringLiteral("stored")).toBool();
        // A file name with a folder in it is no packet of this folder.
        if (p.file.isEmpty() || p.file != QFileInfo(p.file).fileName()) continue;
        while (p.rows.size() < p.lines.size())
            p.rows << -1;
        while (p.heads.size() < p.lines.size())
            p.heads << QString();
        k.packets << p;
    }
    return k;
}

bool KeptFolder::write() const
{
    QJsonObject o;
    o.insert(QStringLiteral("login"), login);
    o.insert(QStringLiteral("userId"), userId);
    o.insert(QStringLiteral("language"), language);
    QJsonArray packetsOut;
    for (const KeptPacket& p : packets) {
        QJsonObject po;
        po.insert(QStringLiteral("file"), p.file);
        po.insert(QStringLiteral("dataSet"), p.dataSet);
        po.insert(QStringLiteral("module"), p.module);
        po.insert(QStringLiteral("provider"), p.provider);
        po.insert(QStringLiteral("commandText"), p.commandText);
        po.insert(QStringLiteral("params"),
                  QString::fromLatin1(QCborValue(remote::paramsToCbor(p.params)).toCbor().toBase64()));
        po.insert(QStringLiteral("trialId"), idValue(p.trialId));
        po.insert(QStringLiteral("planId"), idValue(p.planId));
        QJsonObject captions;
        for (auto it = p.captions.begin(); it != p.captions.end(); ++it)
            captions.insert(it.key(), it.value());
        po.insert(QStringLiteral("captions"), captions);
        QJsonObject names;
        for (auto it = p.names.begin(); it != p.names.end(); ++it)
            names.insert(it.key(), it.value());
        po.insert(QStringLiteral("names"), names);
        po.insert(QStringLiteral("lines"), QJsonArray::fromStringList(p.lines));
        po.insert(QStringLiteral("rows"), intArray(p.rows));
        po.insert(QStringLiteral("heads"), QJsonArray::fromStringList(p.heads));
        QJsonArray outcomes;
        for (const KeptLineResult& r : p.outcomes)
            outcomes.append(QJsonObject{{QStringLiteral("state"), QLatin1String(keptStateName(r.state))},
                                        {QStringLiteral("reason"), r.reason}});
        po.insert(QStringLiteral("outcomes"), outcomes);
        po.insert(QStringLiteral("stored"), p.stored);
        packetsOut.append(po);
    }
    o.insert(QStringLiteral("packets"), packetsOut);
    QSaveFile f(QDir(folder).filePath(QLatin1String(kDescriptionFile)));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(QJsonDocument(o).toJson());
    return f.commit();
}

bool KeptFolder::belongsTo(const QString& who, int id) const
{
    if (login.isEmpty() || who.isEmpty()) return false;
    if (login.compare(who, Qt::CaseInsensitive) != 0) return false;
    return userId == 0 || id == 0 || userId == id;
}

bool KeptFolder::allStored() const
{
    for (const KeptPacket& p : packets)
        if (!p.stored) return false;
    return true;
}

QStringList keptChangeFoldersOf(const QString& login, int userId)
{
    QStringList out;
    // A folder that names no person is offered to nobody: whose changes they are cannot be told.
    for (const QString& folder : recoveredChangeFolders())
        if (const auto kept = KeptFolder::read(folder); kept && kept->belongsTo(login, userId)) out << folder;
    return out;
}

// --- savers ------------------------------------------------------------------------------------

QSet<qint64> keptRowOwners(dataset::ClientDataSet& kept, const QList<qint64>& storedRows, const QString& ownerField,
                           const QString& ownDataSet, const char* ownerProperty)
{
    QSet<qint64> owners;
    const dataset::Field* owner = kept.findField(ownerField);
    if (!owner && kept.objectName().compare(ownDataSet, Qt::CaseInsensitive) == 0)
        owner = kept.findField(QStringLiteral("id"));
    for (qint64 row : storedRows) {
        if (!owner || !kept.bookmarkValid(row)) continue;
        kept.gotoBookmark(row);
        if (!owner->isNull()) owners.insert(owner->value().toLongLong());
    }
    if (owners.isEmpty()) {
        const QVariant own = kept.property(ownerProperty);
        if (own.isValid() && !own.isNull()) owners.insert(own.toLongLong());
    }
    return owners;
}

void registerKeptChangeSaver(const QString& key, KeptChangeSaverFactory factory)
{
    if (factory)
        savers()[key.toLower()] = std::move(factory);
    else
        savers().erase(key.toLower());
}

namespace {
// The common connection's datasets: applied on it, with the standard reconcile answer.
class CommonSaver final : public IKeptChangeSaver {
public:
    remote::IAppServer& connection() override { return dtmCommon->commonServer(); }
    dataset::ReconcileAction reconcile(dataset::ClientDataSet& ds, const dataset::ReconcileError& e,
                                       dataset::ReconcileRow& row) override
    {
        return standardReconcile(ds, e, &row);
    }
};
} // namespace

namespace {
// A module's datasets: applied on a connection of their own to the module, told who the person is as
// the data module's connect step does, with the standard reconcile answer.
class ModuleSaver final : public IKeptChangeSaver {
public:
    explicit ModuleSaver(const KeptModule& m) : m_module(m), m_con(dtmCommon->makeSharedConnection(m.server))
    {
        if (m_module.tellWho) m_con->afterConnect = [this] { m_module.tellWho(*m_con); };
    }
    remote::IAppServer& connection() override
    {
        if (!m_opened) {
            m_con->open();
            m_opened = true;
        }
        return *m_con;
    }
    dataset::ReconcileAction reconcile(dataset::ClientDataSet& ds, const dataset::ReconcileError& e,
                                       dataset::ReconcileRow& row) override
    {
        return standardReconcile(ds, e, &row);
    }
    void afterStore(dataset::ClientDataSet& kept, const QList<qint64>& storedRows) override
    {
        if (!m_module.afterStore) return;
        connection();
        m_module.afterStore(*m_con, kept, storedRows);
    }

private:
    KeptModule m_module;
    std::unique_ptr<remote::SharedConnection> m_con;
    bool m_opened = false;
};
} // namespace

void registerKeptModule(KeptModule module)
{
    const QString key = module.server;
    registerKeptChangeSaver(key, [module = std::move(module)]() -> std::unique_ptr<IKeptChangeSaver> {
        if (!dtmCommon) return nullptr;
        return std::make_unique<ModuleSaver>(module);
    });
}

std::unique_ptr<IKeptChangeSaver> keptChangeSaverFor(const KeptPacket& packet)
{
    for (const QString& key : {packet.module + u'/' + packet.dataSet, packet.module}) {
        const auto it = savers().find(key.toLower());
        if (it != savers().end() && it->second) return it->second();
    }
    if (packet.module.isEmpty() && dtmCommon) return std::make_unique<CommonSaver>();
    return nullptr;
}

// --- storing -------------------------------------------------------------------------------------

namespace {

QString keptText(const char* key, const char* danish)
{
    return getTranslation(QStringLiteral("global"), QLatin1String(key), QString::fromUtf8(danish));
}

// The person's own change reached the server before the connection went: what is stored in the
// fields in conflict is what was kept. A kept delete whose row is gone is done (the server answers
// a row still stored but changed with what is stored now: that row meets the reconcile dialog).
bool alreadyStored(const dataset::ReconcileError& e, dataset::ReconcileRow& row)
{
    if (e.code == 1 && e.kind == remote::DeltaKind::Delete) return e.current.isEmpty();
    if (e.code != 1 || e.current.isEmpty() || e.kind != remote::DeltaKind::Modify) return false;
    for (auto it = e.current.cbegin(); it != e.current.cend(); ++it) {
        const QVariant kept = row.value(it.key());
        const QVariant stored = it.value();
        if (kept.isNull() != stored.isNull()) return false;
        if (kept.isNull()) continue;
        bool a = false, b = false;
        const double x = kept.toDouble(&a), y = stored.toDouble(&b);
        if (a && b) {
            if (qAbs(x - y) > 1e-9 * std::max(1.0, qAbs(x))) return false;
        } else if (kept.toString() != stored.toString()) {
            return false;
        }
    }
    return true;
}

void storePacket(const KeptFolder& folder, KeptPacket& p, QList<KeptLineResult>& results)
{
    auto notStored = [&results](const QString& reason) {
        for (KeptLineResult& r : results)
            r = {KeptLineState::NotStored, reason};
    };
    std::unique_ptr<IKeptChangeSaver> saver = keptChangeSaverFor(p);
    if (!saver) {
        notStored(keptText("string.ingenGemmer", "Ingen del af programmet gemmer disse ændringer."));
        return;
    }
    dataset::ClientDataSet kept(p.dataSet);
    kept.setObjectName(p.dataSet);
    // Its changes are this folder's: a connection lost while they are sent leaves the folder to offer again.
    neverKeepOnLostConnection(&kept);
    try {
        kept.loadFromFile(QDir(folder.folder).filePath(p.file));
    } catch (const std::exception& e) {
        notStored(QString::fromUtf8(e.what()));
        return;
    }
    // The same provider, command and parameters as the dataset that kept them.
    kept.setProviderName(p.provider);
    for (const remote::ParamValue& v : std::as_const(p.params))
        kept.params().createParam(v.name, v.type, v.direction).setValue(v.value);
    kept.setCommandText(p.commandText);
    if (p.trialId.isValid()) kept.setProperty(kRecoveryTrialProperty, p.trialId);
    if (p.planId.isValid()) kept.setProperty(kRecoveryPlanProperty, p.planId);
    // The reconcile dialog names the trial or plan by its number as the window did, also when the
    // module that names them is not open (the changes are stored at sign-in).
    const auto trialNamerBefore = recoveryTrialNamer();
    const auto planNamerBefore = recoveryPlanNamer();
    auto keptNamer = [&p](const std::function<QString(qint64)>& live, const QString& kind) {
        return [live, names = p.names, kind](qint64 id) {
            const QString name = live ? live(id) : QString();
            return name.isEmpty() ? names.value(kind + QString::number(id)) : name;
        };
    };
    setRecoveryTrialNamer(keptNamer(trialNamerBefore, QStringLiteral("t")));
    setRecoveryPlanNamer(keptNamer(planNamerBefore, QStringLiteral("p")));
    const auto namersBack = qScopeGuard([trialNamerBefore, planNamerBefore] {
        setRecoveryTrialNamer(trialNamerBefore);
        setRecoveryPlanNamer(planNamerBefore);
    });
    // The reconcile dialog names each field as the window did.
    for (int i = 0; i < kept.fieldCount(); ++i) {
        dataset::Field& f = kept.field(i);
        const QString caption = p.captions.value(f.fieldName());
        if (!caption.isEmpty()) f.setDisplayLabel(caption);
    }
    // Each line's row, by its place in the packet.
    QList<dataset::Bookmark> marks;
    {
        QList<dataset::Bookmark> all;
        for (kept.first(); !kept.eof(); kept.next())
            all << kept.bookmark();
        // Deleted rows follow the shown ones, as the kept lines count them.
        for (const dataset::ClientDataSet::DeletedRow& d : kept.deletedRows())
            all << d.row;
        for (int at : std::as_const(p.rows))
            marks << (at >= 0 && at < all.size() ? all[at] : 0);
    }
    QHash<qint64, dataset::ReconcileAction> answers;
    QHash<qint64, QString> reasons;
    QSet<qint64> there; // already stored before the connection went
    QSet<qint64> gone;  // deleted by another person meanwhile
    bool waits = false; // a row the person kept for later (or a stop): nothing more is sent
    kept.onReconcileError = [&](dataset::ClientDataSet& d, const dataset::ReconcileError& e, dataset::ReconcileRow& r) {
        if (alreadyStored(e, r)) {
            there.insert(e.row);
            return dataset::ReconcileAction::Cancel;
        }
        // The dialog names the row as its line does.
        const qsizetype line = marks.indexOf(dataset::Bookmark(e.row));
        d.setProperty(kRecoveryRowNameProperty, line >= 0 ? p.heads.value(line) : QString());
        const dataset::ReconcileAction a = saver->reconcile(d, e, r);
        d.setProperty(kRecoveryRowNameProperty, QVariant());
        // A row another person deleted is refused, whatever the answer: its person dropped nothing.
        if (e.code == 1 && e.current.isEmpty()) gone.insert(e.row);
        answers.insert(e.row, a);
        reasons.insert(e.row, e.message);
        waits = waits || a == dataset::ReconcileAction::Skip || a == dataset::ReconcileAction::Abort;
        return a;
    };
    bool storedAny = false;
    try {
        kept.setRemoteServer(&saver->connection());
        // A refused row dropped at the person's word leaves the others to send: sent again, as the
        // module's next save would.
        for (int round = 0; round < 3 && kept.changeCount() > 0 && !waits; ++round)
            storedAny = kept.applyUpdates(0) == 0 || storedAny;
    } catch (const remote::SocketError&) {
        throw; // the one door: the program restarts, and the folder is offered again
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        const auto* withMessage = dynamic_cast<const ENonFatalError*>(&e);
        if (!storedAny) {
            notStored(withMessage ? withMessage->message() : QString::fromUtf8(e.what()));
            return;
        }
    }
    const bool left = kept.changeCount() > 0;
    // A row whose change is still in the log was not stored (all or nothing: nor were the others).
    QSet<qint64> deletesLeft; // a delete still in the log is in no view
    for (const dataset::ClientDataSet::DeletedRow& d : kept.deletedRows())
        deletesLeft.insert(d.row);
    auto stillKept = [&kept, left, &deletesLeft](dataset::Bookmark m) {
        if (!left || !m) return false;
        if (deletesLeft.contains(m)) return true;
        if (!kept.bookmarkValid(m)) return false;
        kept.gotoBookmark(m);
        return kept.updateStatus() != dataset::UpdateStatus::Unmodified;
    };
    QString firstReason;
    for (const QString& r : std::as_const(reasons))
        if (firstReason.isEmpty()) firstReason = r;
    for (int i = 0; i < results.size() && i < marks.size(); ++i) {
        const dataset::Bookmark m = marks[i];
        if (there.contains(m)) {
            results[i] = {KeptLineState::Stored, QString()};
        } else if (answers.contains(m) && (answers[m] == dataset::ReconcileAction::Cancel ||
                                           answers[m] == dataset::ReconcileAction::Refresh)) {
            // The person dropped it (or took what is stored): nothing of it is sent again.
            results[i] = {gone.contains(m) ? KeptLineState::NotStored : KeptLineState::Dropped, reasons.value(m)};
        } else if (stillKept(m) || (!m && left)) {
            // A line with no row of its own (a deleted row) shares the others' fate: a change left
            // in the log means none was stored.
            results[i] = {KeptLineState::NotStored, reasons.value(m, firstReason)};
        } else {
            results[i] = {KeptLineState::Stored, QString()};
        }
    }
    p.stored = !left;
    QList<qint64> stored;
    for (int i = 0; i < results.size() && i < marks.size(); ++i)
        if (results[i].state == KeptLineState::Stored && marks[i]) stored << marks[i];
    if (!stored.isEmpty()) {
        try {
            saver->afterStore(kept, stored);
        } catch (const remote::SocketError&) {
            throw;
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            // What is stored stays stored; the change date waits for the next save of the page.
            if (dtmCommon)
                dtmCommon->log(QStringLiteral("After storing kept changes: %1").arg(QString::fromUtf8(e.what())));
        }
    }
}

} // namespace

QList<QList<KeptLineResult>> storeKeptChanges(KeptFolder& folder)
{
    QList<QList<KeptLineResult>> all;
    for (KeptPacket& p : folder.packets) {
        QList<KeptLineResult> results(p.lines.size());
        if (p.stored) {
            // Done before: each line as it ended then (a file written before lines had their own says
            // only that the packet is done).
            for (qsizetype i = 0; i < results.size(); ++i)
                results[i] = i < p.outcomes.size() ? p.outcomes[i] : KeptLineResult{KeptLineState::Stored, {}};
        } else {
            storePacket(folder, p, results);
            p.outcomes = results;
            folder.write();
        }
        all << results;
    }
    return all;
}

QString keptLineResultText(const KeptLineResult& result)
{
    switch (result.state) {
    case KeptLineState::Kept:
        return QString();
    case KeptLineState::Stored:
        return keptText("string.gemt", "Gemt");
    case KeptLineState::Dropped: {
        const QString dropped = keptText("string.fortrudt", "Fortrudt");
        return result.reason.trimmed().isEmpty() ? dropped
                                                 : dropped + QStringLiteral(": ") + result.reason.simplified();
    }
    case KeptLineState::NotStored:
        break;
    }
    const QString no = keptText("string.ikkeGemt", "Ikke gemt");
    return result.reason.trimmed().isEmpty() ? no : no + QStringLiteral(": ") + result.reason.simplified();
}

} // namespace fennaro
