/*
 * Sends a server method that stores a person's work as the single inserted row of a small dataset
 * joined to the kept changes, so the general apply path carries it and a lost connection keeps it.
 * The arguments are stored as a compact JSON array in the "args" field. When the row is applied,
 * KeptCallServer turns the row back into the call and appends the row's token. sendKeptCall does
 * this once, live. registerKeptCall lets the restart resend kept rows through KeptCallSaver, which
 * wraps the module's own saver and its connection.
 */
#include "KeptCalls.h"

#include "ClientDataSet.h"
#include "KeptChanges.h"
#include "RecoveredChanges.h"
#include "RemoteErrors.h"
#include "Services.h"
#include "Translation.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace fennaro {

namespace {

// Field names shared by the dataset built here, the server's apply and the saver's reconcile;
// renaming one side breaks the others.
const char* const kKeptCallArgs = "args";
const char* const kKeptCallWords = "words";

// Sends each new row of a kept call's dataset as the call itself: its arguments, then its mark. It
// serves nothing else.
class KeptCallServer final : public QObject, public remote::IAppServer {
public:
    KeptCallServer(KeptCallInvoke call, QString method, QObject* parent = nullptr,
                   std::function<QString(const QString&)> refusalWords = {})
        : QObject(parent), m_call(std::move(call)), m_method(std::move(method)), m_refusalWords(std::move(refusalWords))
    {
    }
    remote::DataPacket open(const QString&, const QString&, const QList<remote::ParamValue>&, int) override
    {
        throw remote::ServerMethodError(QStringLiteral("A kept call reads nothing"));
    }
    remote::DataPacket fetch(qint64, int) override
    {
        throw remote::ServerMethodError(QStringLiteral("A kept call reads nothing"));
    }
    void closeCursor(qint64) override {}
    QList<remote::ParamValue> execute(const QString&, const QString&, const QList<remote::ParamValue>&, int*) override
    {
        throw remote::ServerMethodError(QStringLiteral("A kept call runs nothing else"));
    }
    remote::ApplyResult apply(const QString&, const QString&, const QList<remote::ParamValue>&,
                              const remote::Delta& delta, int) override
    {
        remote::ApplyResult result;
        // Without an "args" field (at < 0) every row is skipped and nothing is sent.
        const qsizetype at = delta.fields.indexOf(QLatin1String(kKeptCallArgs));
        for (const remote::DeltaRow& r : delta.rows) {
            if (r.kind != remote::DeltaKind::Insert || at < 0) continue;
            // For example, args [5, "x"] were kept as [5,"x"]; they come back as [5, "x", token],
            // so the mark is always the last argument.
            QVariantList args =
                QJsonDocument::fromJson(r.newValues.value(at).toString().toUtf8()).array().toVariantList();
            args << r.token;
            try {
                // Only the last call's answer survives; each sending dataset holds one row.
                answer = m_call(m_method, args);
            } catch (const remote::SocketError&) {
                // A lost connection propagates out of the apply, so the row stays in the log and
                // is kept.
                throw;
            } catch (const remote::RemoteError& e) {
                const QString message = m_refusalWords ? m_refusalWords(e.message()) : e.message();
                // Code 2 with no current values: the kept-changes store only treats code 1 as
                // already stored or deleted by another person, so a refused call never counts as
                // either.
                result.errors.append({r.row, 2, message, remote::DeltaKind::Insert, {}});
                ++result.errorCount;
            }
        }
        return result;
    }
    QVariant invoke(const QString& method, QVariantList& args) override { return m_call(method, args); }
    QVariant getProperty(const QString&) override { return {}; }
    void setProperty(const QString&, const QVariant&) override {}

    QVariant answer;

private:
    KeptCallInvoke m_call;
    QString m_method;
    std::function<QString(const QString&)> m_refusalWords;
};

// The row's mark-bearing field is "args" (key and where flags), and the module and call properties
// let the recovery code tell which saver resends it.
dataset::ClientDataSet* makeKeptCallDataSet(const KeptCallSpec& spec, QObject* parent)
{
    auto* ds = new dataset::ClientDataSet(spec.name, parent);
    ds->setObjectName(spec.name);
    ds->addField(QStringLiteral("kardex_id"), dataset::FieldType::Integer);
    ds->addField(QLatin1String(kKeptCallWords), dataset::FieldType::String, 500).setDisplayLabel(spec.caption);
    // The call itself is what the row is, not a value a person reads.
    ds->addField(QLatin1String(kKeptCallArgs), dataset::FieldType::Memo)
        .setProviderFlags(remote::FlagKey | remote::FlagInWhere);
    ds->createDataSet();
    ds->setProviderName(spec.name);
    ds->setProperty(kRecoveryModuleProperty, spec.module);
    ds->setProperty(kRecoveryCallProperty, true);
    return ds;
}

// A kept call sent again: through the module's saver's connection, the call in place of an apply.
class KeptCallSaver final : public IKeptChangeSaver {
public:
    KeptCallSaver(std::unique_ptr<IKeptChangeSaver> module, const QString& method,
                  std::function<QString(const QString&)> refusalWords)
        : m_module(std::move(module)), m_method(method), m_refusalWords(std::move(refusalWords))
    {
    }
    remote::IAppServer& connection() override
    {
        // Built once per saver on first use, wrapping the module saver's connection; the call goes
        // through invoke, never through apply on the real server.
        if (!m_server) {
            remote::IAppServer* con = &m_module->connection();
            m_server = std::make_unique<KeptCallServer>(
                [con](const QString& method, QVariantList& args) { return con->invoke(method, args); }, m_method,
                nullptr, m_refusalWords);
        }
        return *m_server;
    }
    // A call the server refuses is told to its person in the server's words, named as its line names
    // it, and kept as a refused change is unless they drop it; there is nothing to merge or correct.
    dataset::ReconcileAction reconcile(dataset::ClientDataSet& ds, const dataset::ReconcileError& e,
                                       dataset::ReconcileRow& row) override
    {
        auto text = [](const char* key, const char* danish) {
            return getTranslation(QStringLiteral("ReconcileErrorForm"), QLatin1String(key), QString::fromUtf8(danish));
        };
        const dataset::Field* wordsField = ds.findField(QLatin1String(kKeptCallWords));
        // The caption is used only when a display label was set that differs from the field name.
        const QString caption = wordsField && wordsField->displayLabel() != wordsField->fieldName()
                                    ? wordsField->displayLabel()
                                    : QString();
        // Named as its kept line names it.
        const QVariant trial = row.value(QStringLiteral("kardex_id"));
        const QString what =
            keptCallLine(trial.isNull() || !trial.isValid() ? QString() : keptTrialWords(trial.toLongLong()), caption,
                         row.value(QLatin1String(kKeptCallWords)).toString());
        const PromptButton b = Services::prompt().ask(
            PromptKind::Error, text("caption", "Opdateringsfejl"),
            QStringLiteral("%1\r\r%2\r\r%3")
                .arg(what, e.message,
                     text("string.ignoreOrCancel", "Ignorer: behold ændringen. Annuller: fortryd den.")),
            {PromptButton::Ignore, PromptButton::Cancel}, PromptButton::Ignore);
        // Skip keeps the row (the store stops sending and leaves it for later); Cancel drops it.
        return b == PromptButton::Cancel ? dataset::ReconcileAction::Cancel : dataset::ReconcileAction::Skip;
    }
    void afterStore(dataset::ClientDataSet& kept, const QList<qint64>& storedRows) override
    {
        // What the module does after its own save also runs after a kept call is stored.
        m_module->afterStore(kept, storedRows);
    }

private:
    std::unique_ptr<IKeptChangeSaver> m_module;
    QString m_method;
    std::function<QString(const QString&)> m_refusalWords;
    std::unique_ptr<KeptCallServer> m_server;
};

} // namespace

QVariant sendKeptCall(const KeptCallInvoke& call, const KeptCallSpec& spec, const QVariantList& args, qint64 trialId,
                      const QString& words, qint64 planId)
{
    // Made before the call and left alive when the connection goes: the restart writes it with the
    // other unsent changes.
    dataset::ClientDataSet* ds = makeKeptCallDataSet(spec, QCoreApplication::instance());
    // Joined before the row is sent, so a lost connection during applyUpdates finds it among the
    // kept datasets.
    keepOnLostConnection(ds, QStringList{});
    // Parented to ds: deleting ds also deletes the server and its answer.
    auto* via = new KeptCallServer(call, spec.method, ds);
    ds->setRemoteServer(via);
    ds->append();
    // A trialId of 0 or below leaves kardex_id null.
    if (trialId > 0) ds->fieldByName(QStringLiteral("kardex_id")).setValue(trialId);
    if (planId > 0) ds->setProperty(kRecoveryPlanProperty, planId);
    ds->fieldByName(QLatin1String(kKeptCallWords)).setValue(words);
    ds->fieldByName(QLatin1String(kKeptCallArgs))
        .setValue(QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(args)).toJson(QJsonDocument::Compact)));
    ds->post();
    QString refusal;
    bool refused = false;
    // A refusal answers Cancel, so the row leaves the log and nothing is kept; the message is
    // thrown after cleanup.
    ds->onReconcileError = [&refusal, &refused](dataset::ClientDataSet&, const dataset::ReconcileError& e,
                                                dataset::ReconcileRow&) {
        refusal = e.message;
        refused = true;
        return dataset::ReconcileAction::Cancel;
    };
    try {
        ds->applyUpdates(0);
    } catch (const remote::SocketError&) {
        // ds is left alive and joined, so the restart writes its row.
        throw; // kept: the restart writes it
    } catch (...) {
        delete ds;
        throw;
    }
    // Read before the delete, since via goes with ds.
    const QVariant answer = via->answer;
    delete ds;
    if (refused) throw remote::ServerMethodError(refusal);
    return answer;
}

void registerKeptCall(const KeptCallSpec& spec)
{
    // Keyed module/name, so keptChangeSaverFor finds this factory before the module's own for
    // packets of this dataset.
    registerKeptChangeSaver(
        spec.module + u'/' + spec.name,
        [module = spec.module, method = spec.method, words = spec.refusalWords]() -> std::unique_ptr<IKeptChangeSaver> {
            // A packet naming only the module looks up "module/" and then "module", so it reaches
            // the module's own saver, not this one again.
            KeptPacket viaModule;
            viaModule.module = module;
            std::unique_ptr<IKeptChangeSaver> inner = keptChangeSaverFor(viaModule);
            // Without a module saver the factory yields none, and the store reports the call's
            // lines as not stored.
            if (!inner) return nullptr;
            return std::make_unique<KeptCallSaver>(std::move(inner), method, words);
        });
}

} // namespace fennaro
