#pragma once
// The register's changes kept at a lost connection are stored again as its data module saves
// them: on its connection to the register's remote module, with the standard reconcile dialog,
// and the changed trials' change date stamped afterwards. A server method that changes a trial in
// one call (deleting or moving it, making a form) is sent as a kept call.

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace fennaro {

// The register's calls kept until the server answers them.
enum class TRegisterCall {
    DeleteTrial,
    MoveTrial,
    AddOrgStof,
    AddOrg50,
    DeleteForsbeh,
    PasteForsbeh,
    DeleteForsdos,
    DeleteSekmid,
    AddForsdos,
    AddSekmid
};

// Sends the call through the register's connection, the trial and words naming its kept line. A
// lost connection keeps it and is thrown on; a refusal is thrown as the server's refusal. Answers
// what the server answers.
QVariant sendRegisterCall(TRegisterCall what, const QVariantList& args, qint64 trialId, const QString& words);

// The trial as the list shows it (010052601-001), else its id.
QString registerTrialWords(qint64 trialId);

// Registers the register's saver of kept changes (at program start).
void registerRegisterKeptChanges();

} // namespace fennaro
