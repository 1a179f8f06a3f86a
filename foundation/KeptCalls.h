#pragma once
// A server method that stores a person's work in one call (a design wizard's result) is sent as a
// kept call: one new row of a small dataset that joins the kept changes. A lost connection keeps it
// with the person's other unsent changes; it is offered at their next sign-in and sent again through
// the same method. The row's own mark goes with every send as the method's last argument, and the
// method stores a call once per mark: a call whose answer was lost is answered as stored.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace fennaro {
// The call through the connection of the module that sends it (method, arguments).
using KeptCallInvoke = std::function<QVariant(const QString& method, QVariantList& args)>;

struct KeptCallSpec {
    QString module;  // the server module the method belongs to ("rdmMidasServer")
    QString method;  // the method; the mark is added as its last argument
    QString name;    // the kept dataset's name (its saver is registered under module/name)
    QString caption; // how a kept line names the call, in the session's language
    // How a refusal of the call sent again reads to its person, where the server's words carry markers
    // the module translates (a design file's findings); without it the server's words as they stand.
    std::function<QString(const QString& refusal)> refusalWords = {};
};

// Sends the call through call and answers its result. A refusal is thrown as the server gave it
// (nothing is kept); a lost connection leaves the call kept, named by its trial and words (by its
// words alone when trialId is 0: a call that is no trial's), and is thrown on to the one door. A
// call that changes a trial plan names its plan by planId, so the line and what follows its store
// (the plan's change date, an approved plan's change note) know it.
QVariant sendKeptCall(const KeptCallInvoke& call, const KeptCallSpec& spec, const QVariantList& args, qint64 trialId,
                      const QString& words, qint64 planId = 0);

// How kept calls of this kind are sent again after a restart: through the saver of the module
// (its connection, told who the person is, and what its save does afterwards).
void registerKeptCall(const KeptCallSpec& spec);

} // namespace fennaro
