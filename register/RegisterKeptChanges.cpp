/*
 * Sends the register's one-call server changes so that they survive a lost connection, and
 * registers how the register's kept changes are stored again. sendRegisterCall runs a named server
 * method on the data module's shared connection through sendKeptCall. sendKeptCall either answers
 * at once or keeps the call. registerRegisterKeptChanges registers the module's login step and its
 * after-store stamping, then each call spec so a kept call can be found again. registerCallSpec is
 * the one table both paths read, so a call sent and a call replayed carry the same method, name
 * and description.
 */
#include "RegisterKeptChanges.h"

#include "KeptCalls.h"
#include "KeptChanges.h"
#include "RecoveredChanges.h"
#include "RemoteErrors.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "Translation.h"

#include <QSet>

namespace fennaro {

namespace {

QString registerKeptText(const char* key, const char* def)
{
    // Looks the key up among the main form's translations, passing the Danish text along as the
    // default.
    return getTranslation(QStringLiteral("frmMain"), QLatin1String(key), QString::fromUtf8(def));
}

// Each call maps to its module, its server method, a second name of the form cd…, and the
// translated words that describe the kept line.
KeptCallSpec registerCallSpec(TRegisterCall what)
{
    // All ten calls go to the same remote module that registerRegisterKeptChanges registers as the
    // server.
    const QString module = QStringLiteral("rdmMidasServer");
    switch (what) {
    case TRegisterCall::DeleteTrial:
        return {module, QStringLiteral("sletEnkeltforsog"), QStringLiteral("cdKardexSlet"),
                registerKeptText("string.keptSletForsoeg", "Forsøg slettet")};
    case TRegisterCall::MoveTrial:
        return {module, QStringLiteral("flytKardexTilAndenTvk"), QStringLiteral("cdKardexFlyt"),
                registerKeptText("string.keptFlytForsoeg", "Forsøg flyttet til anden forsøgsenhed")};
    case TRegisterCall::AddOrgStof:
        return {module, QStringLiteral("addorg_stof"), QStringLiteral("cdOrgStofNy"),
                registerKeptText("string.keptNyOrgStof", "Femårsskema oprettet")};
    case TRegisterCall::AddOrg50:
        return {module, QStringLiteral("addorg50notater"), QStringLiteral("cdOrg50Ny"),
                registerKeptText("string.keptNyOrg50", "Halvtredsårsskema oprettet")};
    case TRegisterCall::DeleteForsbeh:
        return {module, QStringLiteral("deleteForsbeh"), QStringLiteral("cdForsbehSlet"),
                registerKeptText("string.keptSletBehtid", "Behandlingstid slettet")};
    case TRegisterCall::PasteForsbeh:
        return {module, QStringLiteral("pasteForsbeh"), QStringLiteral("cdForsbehIndsat"),
                registerKeptText("string.keptIndsatBehtid", "Behandlingstid indsat som ny")};
    case TRegisterCall::DeleteForsdos:
        return {module, QStringLiteral("deleteForsdos"), QStringLiteral("cdForsdosSlet"),
                registerKeptText("string.keptSletBehandling", "Behandling slettet")};
    case TRegisterCall::DeleteSekmid:
        return {module, QStringLiteral("deleteSekmid"), QStringLiteral("cdSekmidSlet"),
                registerKeptText("string.keptSletSpecificering", "Specificering af behandling slettet")};
    case TRegisterCall::AddForsdos:
        return {module, QStringLiteral("addForsdos"), QStringLiteral("cdForsdosNy"),
                registerKeptText("string.keptNyBehandling", "Behandling tilføjet")};
    case TRegisterCall::AddSekmid:
        return {module, QStringLiteral("addSekmid"), QStringLiteral("cdSekmidNy"),
                registerKeptText("string.keptNySpecificering", "Specificering af behandling tilføjet")};
    }
    // Reached only for a value outside the enum; it gives an empty spec.
    return {};
}

} // namespace

QString registerTrialWords(qint64 trialId)
{
    // The namer may be unset; then the trial is named by its id alone, so 4711 gives "4711".
    const auto namer = recoveryTrialNamer();
    const QString name = namer ? namer(trialId) : QString();
    return name.isEmpty() ? QString::number(trialId) : name;
}

QVariant sendRegisterCall(TRegisterCall what, const QVariantList& args, qint64 trialId, const QString& words)
{
    // Without the data module there is no connection to send on, so this counts as a programming
    // error, not as a call to keep.
    if (!dtmMain) throw EAssertionFailed("The register's data module does not exist");
    remote::SharedConnection* con = dtmMain->shConTovelund();
    // Opened inside the call, so a connection already lost keeps the call too.
    const KeptCallInvoke call = [con](const QString& method, QVariantList& a) {
        con->open();
        return con->invoke(method, a);
    };
    try {
        // sendKeptCall decides whether the call runs now or is kept, and its answer is returned
        // unchanged.
        return sendKeptCall(call, registerCallSpec(what), args, trialId, words);
    } catch (const remote::ServerMethodError& e) {
        // A server refusal leaves as a DatabaseError with the same message and code, so callers
        // treat it like any other database refusal. Other exceptions, such as a lost connection,
        // pass through untouched.
        throw remote::DatabaseError(e.message(), e.code());
    }
}

void registerRegisterKeptChanges()
{
    KeptModule m;
    // The same module name as in registerCallSpec, so kept calls and kept rows are stored on one
    // server module.
    m.server = QStringLiteral("rdmMidasServer");
    m.tellWho = [](remote::SharedConnection& con) {
        // Before stored changes are sent, the connection gets the login values of the current
        // user's role.
        TdtmMain::passLoginValues(con, TdtmMain::oprindForRole(dtmCommon->userrole()));
    };
    // The trials whose rows were stored get their change date, as the register's save gives it.
    m.afterStore = [](remote::SharedConnection& con, dataset::ClientDataSet& kept, const QList<qint64>& storedRows) {
        // The owners come back as a set, so a trial with several stored rows gets only one
        // updateGlobDato call.
        const QSet<qint64> trials = keptRowOwners(kept, storedRows, QStringLiteral("kardex_id"),
                                                  QStringLiteral("cdKardex"), kRecoveryTrialProperty);
        for (qint64 id : std::as_const(trials))
            con.call(QStringLiteral("updateGlobDato"), {id});
    };
    registerKeptModule(std::move(m));
    // Every value of the enum is listed, so a kept call of any kind can be matched to its spec
    // when it is replayed.
    for (TRegisterCall what :
         {TRegisterCall::DeleteTrial, TRegisterCall::MoveTrial, TRegisterCall::AddOrgStof, TRegisterCall::AddOrg50,
          TRegisterCall::DeleteForsbeh, TRegisterCall::PasteForsbeh, TRegisterCall::DeleteForsdos,
          TRegisterCall::DeleteSekmid, TRegisterCall::AddForsdos, TRegisterCall::AddSekmid})
        registerKeptCall(registerCallSpec(what));
}

} // namespace fennaro
