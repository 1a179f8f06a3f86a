#include "HtExchange.h"

#include "ExceptProcessor.h"
#include "HtFileBuilder.h"
#include "HtFolders.h"
#include "HtReadBack.h"
#include "HtServerUpdate.h"
#include "HtTexts.h"
#include "KvFiles.h"
#include "RemoteErrors.h"

#include <QDir>
#include <QTimer>
#include <exception>

namespace fennaro::terminals {

namespace {
// The result file was not there when the finished batch said it would be.
struct ResultFileNotReady {
    QString message;
};

// A failure as the person reads it: the terminal files' refusals in the person's
// language; the server's come translated already; a lost connection in the program's own
// words, never the socket's.
QString describe(std::exception_ptr e, const HtTranslator& translate)
{
    try {
        std::rethrow_exception(e);
    } catch (const HtFileError& x) {
        return htTranslate(x.text(), translate);
    } catch (const remote::SocketError&) {
        return translate(QStringLiteral("string.msgServerForbindelseTabt"));
    } catch (const remote::RemoteError& x) {
        return x.message();
    } catch (const std::exception& x) {
        return QString::fromStdString(x.what());
    } catch (...) {
        return QString();
    }
}
} // namespace

HtExchange::HtExchange(HtExchangeSettings settings, IKvChannel& channel, IHtServer& server, IHtPrompts& prompts,
                       HtTranslator translate, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_channel(channel), m_server(server), m_prompts(prompts),
      m_translate(std::move(translate)), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("timStart"));
    m_timer->setInterval(m_settings.intervalMs);
    connect(m_timer, &QTimer::timeout, this, &HtExchange::tick);
    m_memos.onChanged = [this] { emit logsChanged(); };
    m_progress.onChanged = [this](int pos, int max) { emit progressChanged(pos, max); };
}

HtExchange::~HtExchange() = default;

void HtExchange::setMessage(const QString& text)
{
    m_message = text;
    emit messageChanged(text);
}

void HtExchange::setState(WaitState s)
{
    m_state = s;
    emit stateChanged(int(s));
}

void HtExchange::start()
{
    m_writeLogId = 0;
    m_refused.clear();
    m_sentValues.clear();
    m_held.clear();
    m_heldReasons.clear();
    m_deletes.clear();
    m_updateOk = false;
    m_cancel = false;
    m_started = false;
    m_valuesWritten = 0;
    m_readingsStored = false;
    m_refusedRegistrations = 0;
    m_trialsHeldBack = 0;
    m_readLog.clear();
    m_memos.MasterClear();
    m_memos.DetailClear();
    m_progress.setMaximum(0);
    m_inFiles.clear();
    m_commandList.clear();
    m_running = true;
    try {
        m_terminalNr = m_server.terminalNr(m_settings.termId);
        m_connectStr = connectCommand(m_terminalNr, m_settings.port, m_settings.baudrate, m_settings.timeout);
        m_channel.removeCommand(); // one left from an earlier exchange is never carried out
        setMessage(txt("string.opretterMapper"));
        HtText error;
        if (!ensureHtTree(m_channel.workingDir(), &error) || !clearHtTree(m_channel.workingDir(), &error))
            throw HtFileError(error);
    } catch (...) {
        finish(false, describe(std::current_exception(), m_translate));
        return;
    }
    setState(wStartup);
    m_timer->start();
}

void HtExchange::cancel()
{
    if (!m_running) return;
    m_cancel = true;
    setMessage(txt("string.msgAfbryderEfterTrin"));
    // Nothing has been started yet: stop at once.
    if (m_state == wStartup && !m_started) finish(false, txt("string.msgCancelled"));
}

void HtExchange::writeBatch(const QStringList& lines)
{
    HtText error;
    if (!m_channel.writeCommand(lines, &error)) throw HtFileError(error);
    if (lines.size() > 1) emit copying(lines.value(0));
}

QStringList HtExchange::loadResult()
{
    const auto r = m_channel.readResult();
    if (!r) throw ResultFileNotReady{txt("string.msgSynkroniseringsproblem")};
    return *r;
}

bool HtExchange::errorFound(const QStringList& result, QString* message)
{
    const KvResult r = scanResult(result);
    if (r.error == KvError::None) return false;
    *message = m_translate(messageKey(r.error));
    if (r.error == KvError::ErrorNo || r.error == KvError::WrongTerminal) *message += u' ' + r.errorNumber;
    return true;
}

void HtExchange::emergencyStop()
{
    // Only our own running program can take the batch; for no other would it be carried out.
    if (!m_started || !m_channel.isRunning()) return;
    HtText error;
    m_channel.writeCommand(emergencyBatch(), &error);
}

void HtExchange::finish(bool ok, const QString& message)
{
    m_timer->stop();
    m_running = false;
    m_updateOk = ok;
    // The result goes into the exchange log with the rest, also when the window closes by itself.
    m_memos.Master(message);
    try {
        int logId = m_writeLogId;
        if (logId == 0) logId = m_server.addMasterLog();
        m_server.writeMasterLog(logId, m_writeLogId != 0 ? QStringLiteral("3") : QStringLiteral("2"),
                                m_memos.masterText(), m_terminalNr);
    } catch (...) {
        // the log is secondary to the result the user is told
    }
    emit finished(ok, message);
}

void HtExchange::tick()
{
    if (!m_running) return;
    if (m_channel.commandPending()) {
        // The last batch is not done yet; it never will be when our program has gone.
        if (m_started && !m_channel.isRunning()) {
            m_channel.removeCommand();
            QString message = txt("string.msgKommunikationsFejl");
            // Stopped with the write batch pending: the terminal keeps its files, and what the
            // read phase took over of them is stored (it is not taken twice).
            if (m_state == wAllDone) {
                if (m_readingsStored) message += QStringLiteral("\n\n") + txt("string.msgRegistreringerGemt");
                message += QStringLiteral("\n\n") + txt("string.msgTerminalBeholderFiler");
            }
            finish(false, message);
        }
        return;
    }
    if (m_cancel && m_state != wAllDone) {
        emergencyStop();
        finish(false, txt("string.msgCancelled"));
        return;
    }
    m_timer->stop();
    try {
        switch (m_state) {
        case wStartup:
            doStartup();
            break;
        case wConnect:
            doConnect();
            break;
        case wReadAll:
            doReadAll();
            break;
        case wWriteAll:
            doWriteAll();
            break;
        case wAllDone:
            doAllDone();
            break;
        }
    } catch (const ResultFileNotReady& e) {
        emergencyStop();
        finish(false, e.message);
    } catch (...) {
        const QString what = describe(std::current_exception(), m_translate);
        emergencyStop();
        finish(false, txt("string.msgUpdateDbFejl") + (what.isEmpty() ? QString() : QStringLiteral("\n\n") + what));
        // A lost connection goes on through the one door, which keeps the changes and restarts.
        routeLostConnection();
    }
}

void HtExchange::doStartup()
{
    setMessage(txt("string.msgStartKommunikation"));
    writeBatch(connectBatch(txt("string.msgForbinder"), m_connectStr));
    QString error;
    if (!m_channel.start(&error)) {
        m_channel.removeCommand();
        finish(false, htFill(txt("string.msgKanIkkeStarte"), {QDir::toNativeSeparators(m_channel.program()), error}));
        return;
    }
    m_started = true;
    setState(wConnect);
    m_timer->start();
}

void HtExchange::doConnect()
{
    const QStringList result = loadResult();
    setMessage(txt("string.msgKopiererFraHt"));
    QString message;
    if (errorFound(result, &message)) {
        emergencyStop();
        finish(false, message);
        return;
    }
    writeBatch(readAllBatch(txt("string.msgKopiererFraHt"), htPath()));
    setState(wReadAll);
    m_timer->start();
}

void HtExchange::doReadAll()
{
    const QStringList result = loadResult();
    setMessage(txt("string.msgFortolkerFraHt"));
    QString message;
    if (errorFound(result, &message)) {
        emergencyStop();
        finish(false, message);
        return;
    }
    const KvResult r = scanResult(result);
    m_inFiles.clear();
    m_commandList = QStringList{txt("string.msgKopiererTilHt")};
    if (!r.none) {
        m_inFiles = r.readPaths;
        m_progress.setMaximum(qMax(0, int(m_inFiles.size()) - 1));
        HtReadHooks hooks;
        hooks.master = [this](const QString& l) { m_memos.Master(l); };
        hooks.fileRead = [this] { m_progress.step(); };
        // What reading skipped or changed goes with the files' lines: the update clears the
        // detail log for each trial it writes.
        hooks.log = [this](const HtText& l) { m_memos.Master(htTranslate(l, m_translate)); };
        emit copying(QString::number(m_inFiles.size()));
        const HtTmpData data = readTerminalData(
            m_channel.workingDir(), m_inFiles, m_settings.saetMpOk, [this](const QString& k) { return m_translate(k); },
            hooks);
        setMessage(txt("string.msgUpdateDb"));
        HtUpdateContext ctx{m_server, m_prompts, m_memos, m_progress, m_translate, m_settings.termId, m_terminalNr};
        const HtUpdateResult u = updateServerFromTerminal(ctx, data);
        m_valuesWritten = u.valuesWritten;
        m_readingsStored = u.trialsUpdated > 0;
        m_refusedRegistrations = u.refusedRegistrations;
        m_held = u.held;
        m_heldReasons = u.heldReasons;
        // Only files whose registrations are on the server go from the terminal, and only when
        // the build sends them again.
        m_deletes = u.deleteCommands;
        setMessage(txt("string.msgUpdateDbOk"));
    } else {
        m_memos.Master(txt("string.msgIngenNyeData"));
    }
    m_readLog = m_memos.masterText();
    setState(wWriteAll);
    m_timer->start();
}

void HtExchange::doWriteAll()
{
    setMessage(txt("string.msgMakeFiles"));
    HtText error;
    if (!clearHtTree(m_channel.workingDir(), &error)) throw HtFileError(error);
    HtBuildContext ctx{m_server,
                       m_memos,
                       m_progress,
                       m_translate,
                       m_channel.workingDir(),
                       m_settings.termId,
                       m_terminalNr,
                       m_settings.lastHtLanguageId,
                       m_settings.storeLanguageId,
                       [this](const QString& f) { emit copying(f); },
                       m_held,
                       m_heldReasons,
                       m_deletes};
    const HtBuildResult built = CopyFilesToTerminal(ctx, m_commandList);
    m_writeLogId = built.writeLogId;
    m_refused = built.refused;
    m_sentValues = built.sentValues;
    // Held trials still on the terminal's list are among those not sent: counted once.
    m_trialsHeldBack = int(m_held.size() + m_refused.size()) - built.heldRefused;
    writeBatch(built.commands);
    setState(wAllDone);
    m_timer->start();
    setMessage(txt("string.msgWaitKvServer"));
}

void HtExchange::doAllDone()
{
    const QStringList result = loadResult();
    QString message;
    if (errorFound(result, &message)) {
        emergencyStop();
        finish(false, message);
        return;
    }
    m_server.updateForsITerminal(m_settings.termId, m_writeLogId, m_refused, m_sentValues);
    m_prompts.beep();
    // A success that left something behind says so, in one line, instead of looking whole.
    const QString done = incomplete() ? htIncompleteText(m_translate, m_refusedRegistrations, m_trialsHeldBack)
                                      : txt("string.msgOpdateringOk");
    setMessage(done);
    finish(true, done);
}

} // namespace fennaro::terminals

#include "moc_HtExchange.cpp"
