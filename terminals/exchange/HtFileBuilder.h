#pragma once
// Builds, in the local folder tree, everything a terminal is to receive and the
// copy commands for it: per trial whose template changed its treatment and plot
// design, measurement parameters (with supplementary texts, allowed values and
// the values of unfinished parameters) and measurement times; the basic data of
// all its trials; and, when they changed, the norm tables, built from the whole
// tables. Every file is written whole.

#include "HtLogs.h"
#include "HtServer.h"
#include "HtTexts.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace fennaro::terminals {

struct HtBuildContext {
    IHtServer& server;
    HtMemos& memos;
    HtProgress& progress;
    HtTranslator translate;
    QString workingDir;
    qint64 terminalId = 0;
    int terminalNr = 0;
    QString lastHtLanguageId; // the language the terminal's files were last built in
    std::function<void(const QString&)> storeLanguageId;
    std::function<void(const QString&)> building; // the file being built, for the window
    // Trials (htTrialKey) whose registrations stayed on the terminal in this exchange: their
    // files are not replaced now (that would overwrite what the terminal still holds); they
    // are sent again at the exchange that takes their registrations over.
    QSet<QString> held;
    // Why, as the read phase logged it: said again here, where the person reads it last.
    QHash<QString, QStringList> heldReasons = {};
    // The read phase's delete commands of the trials taken over (by htTrialKey). A trial's files
    // are deleted on the terminal only in the batch that sends them again: such a trial is built
    // whatever its template's age, and one that cannot be built keeps its files there.
    QHash<QString, QStringList> deletes = {};
};

struct HtBuildResult {
    QStringList commands; // the command list, closed by "Stop N"
    int writeLogId = 0;
    int trialsSent = 0;
    bool normsSent = false;
    QList<qint64> refused; // trials not sent: a value does not fit the terminal's files, or held
    int heldRefused = 0;   // of those, the held ones
    // The values the files of the trials sent hold, for the server's record of what the terminal
    // was given: [{"k": trial, "p": [{"id": parameter, "n": level, "v": [[unit, value], ...]}]}].
    QByteArray sentValues;
};

// commandList: the display line of the batch.
// A trial with a value that does not fit its files (a code that is no number, a number
// outside its field) is left out with a log line naming it and the field; the others are
// built. Throws the server's error or HtFileError for what concerns every trial (a norm file).
HtBuildResult CopyFilesToTerminal(HtBuildContext& ctx, QStringList commandList);

// Writes bytes to path whole (a temporary file renamed into place).
void writeFileWhole(const QString& path, const QByteArray& bytes);

} // namespace fennaro::terminals
