#pragma once
// One exchange with one terminal: a timer steps five states (start the
// communication program and connect, read the terminal's new files, interpret
// them and update the server, build and copy the terminal's files, record the
// success). The communication program is driven through the command and result
// files; each batch is written only when the last one is answered. No window:
// the exchange window shows what this reports.

#include "HtLogs.h"
#include "HtServer.h"
#include "HtTexts.h"
#include "KvChannel.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>

class QTimer;

namespace fennaro::terminals {

struct HtExchangeSettings {
    qint64 termId = 0;
    QString port = QStringLiteral("1"); // one digit
    QString baudrate = QStringLiteral("19200");
    QString timeout = QStringLiteral("15");
    QString saetMpOk = QStringLiteral("Nej");
    QString lastHtLanguageId;
    std::function<void(const QString&)> storeLanguageId;
    int intervalMs = 1200;
};

class HtExchange : public QObject {
    Q_OBJECT
public:
    enum WaitState { wStartup = 0, wConnect, wReadAll, wWriteAll, wAllDone };
    Q_ENUM(WaitState)

    HtExchange(HtExchangeSettings settings, IKvChannel& channel, IHtServer& server, IHtPrompts& prompts,
               HtTranslator translate = defaultHtTranslator(), QObject* parent = nullptr);
    ~HtExchange() override;

    // Prepares the folder tree and starts the timer (the window was shown).
    void start();
    // Asks to stop: honoured between steps, never inside a batch or a file.
    void cancel();
    // One step of the machine (the timer's tick).
    void tick();

    bool running() const { return m_running; }
    bool updateOk() const { return m_updateOk; }
    WaitState waitState() const { return m_state; }
    const HtMemos& memos() const { return m_memos; }
    const HtProgress& progress() const { return m_progress; }
    QString message() const { return m_message; }
    const QStringList& inFiles() const { return m_inFiles; }
    int valuesWritten() const { return m_valuesWritten; }
    // What this exchange did not carry: registrations the server refused, and trials whose
    // registrations stayed on the terminal or whose files were not sent.
    int refusedRegistrations() const { return m_refusedRegistrations; }
    int trialsHeldBack() const { return m_trialsHeldBack; }
    bool incomplete() const { return m_refusedRegistrations > 0 || m_trialsHeldBack > 0; }
    // The master log of the read phase (what came from the terminal and what was refused), which
    // the write phase's log replaces in the memos.
    const QString& readLog() const { return m_readLog; }

signals:
    void stateChanged(int state);
    void messageChanged(const QString& text); // the current step
    void progressChanged(int position, int maximum);
    void logsChanged();
    void copying(const QString& what); // the file being built or the batch being carried out
    // The exchange ended; ok false with the reason the user is told.
    void finished(bool ok, const QString& message);

private:
    QString txt(const char* key) const { return m_translate(QLatin1String(key)); }
    void setMessage(const QString& text);
    void setState(WaitState s);
    void writeBatch(const QStringList& lines);
    QStringList loadResult(); // throws when the result file is not there
    bool errorFound(const QStringList& result, QString* message);
    void emergencyStop();
    void finish(bool ok, const QString& message);
    void doStartup();
    void doConnect();
    void doReadAll();
    void doWriteAll();
    void doAllDone();

    HtExchangeSettings m_settings;
    IKvChannel& m_channel;
    IHtServer& m_server;
    IHtPrompts& m_prompts;
    HtTranslator m_translate;
    QTimer* m_timer;
    HtMemos m_memos;
    HtProgress m_progress;

    WaitState m_state = wStartup;
    bool m_running = false;
    bool m_started = false; // the communication program was started by us
    bool m_cancel = false;
    bool m_updateOk = false;
    int m_terminalNr = 0;
    int m_writeLogId = 0;
    int m_valuesWritten = 0;
    bool m_readingsStored = false; // the read phase took the terminal's registrations over
    int m_refusedRegistrations = 0;
    int m_trialsHeldBack = 0;
    QString m_readLog;
    QString m_message;
    QString m_connectStr;
    QStringList m_commandList;
    QStringList m_inFiles;
    QList<qint64> m_refused;                   // trials the build left out
    QByteArray m_sentValues;                   // what the built files hold
    QSet<QString> m_held;                      // trials whose registrations stay on the terminal this time
    QHash<QString, QStringList> m_heldReasons; // and why, by trial
    QHash<QString, QStringList> m_deletes;     // the files of the trials taken over, by trial
};

} // namespace fennaro::terminals
