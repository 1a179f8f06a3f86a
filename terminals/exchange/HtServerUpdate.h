#pragma once
// Writes what the terminal registered to the server: one call per trial, which
// the server carries out in one transaction. The approval question for a
// parameter already approved and carried out on the PC is asked here, before
// the trial is sent.

#include "HtLogs.h"
#include "HtReadBack.h"
#include "HtServer.h"
#include "HtTexts.h"

#include <QHash>
#include <QSet>

namespace fennaro::terminals {

struct HtUpdateContext {
    IHtServer& server;
    IHtPrompts& prompts;
    HtMemos& memos;
    HtProgress& progress;
    HtTranslator translate;
    qint64 terminalId = 0;
    int terminalNr = 0;
};

struct HtUpdateResult {
    // Of the trials taken over, by trial (htTrialKey): their files may go from the terminal, when
    // the same exchange sends the trial's files again.
    QHash<QString, QStringList> deleteCommands;
    int trialsUpdated = 0;
    int valuesWritten = 0;
    int refusedRegistrations = 0; // values and parameters the server did not take
    // Trials (htTrialKey) whose files stay on the terminal for the next exchange: refused by
    // the server, unknown to it, or with a file that could not be read.
    QSet<QString> held;
    // Why a held trial's registrations were not taken over, as the log says it (by trial key).
    QHash<QString, QStringList> heldReasons;
};

// A trial the server refuses (no longer on the terminal, or not to be changed by the user)
// is logged with the server's reason and its files stay on the terminal; the others go on.
// Throws the server's error after logging which trial failed; trials before it stay updated.
HtUpdateResult updateServerFromTerminal(HtUpdateContext& ctx, const HtTmpData& data);

// The request of one trial (exposed for tests): times with their parameters, the
// answers to the approval question as keepPc.
QByteArray makeTrialPayload(const HtTmpTrial& trial, const QHash<QString, bool>& keepPc,
                            const std::function<QString(const QString&)>& mtBetNr,
                            const std::function<QString(const HtTmpParm&)>& noteTitle);
QString parmKey(const QString& maaltid, const QString& lsnnr, const QString& niveau);

} // namespace fennaro::terminals
