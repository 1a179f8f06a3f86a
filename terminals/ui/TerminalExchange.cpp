/*
 * Runs the exchange with a handheld terminal. It makes sure the working folder exists, positions
 * the terminals dataset on the wanted terminal, and fills the exchange window's settings from the
 * user store's HTSetup section. Then it shows that window modally and returns its success flag.
 * Logs are shown through showExchangeLogs, which reopens the log dataset so new entries appear and
 * restores its earlier closed state afterwards.
 */
#include "TerminalExchange.h"

#include "ClientDataSet.h"
#include "KvChannel.h"
#include "KvFiles.h"
#include "Paths.h"
#include "SettingsStore.h"
#include "TdtmMain.h"
#include "TfrmLog.h"
#include "TfrmUpdateHT.h"

#include <QDir>

namespace fennaro::terminals {

QString terminalWorkingDir()
{
    return QDir(Paths::localDataDir()).filePath(QStringLiteral("htexchange"));
}

void showExchangeLogs(QWidget* parent, TdtmMain& dm)
{
    dataset::ClientDataSet* logs = dm.cdMasterlog();
    // Remembered so a dataset that was closed before is closed again after viewing, while one
    // already open stays open.
    const bool wasOpen = logs->active();
    // Opened afresh: the exchange just ended wrote its logs.
    logs->close();
    logs->open();
    {
        TfrmLog w(dm, parent);
        w.exec();
    }
    if (!wasOpen) logs->close();
}

bool openTerminalExchange(QWidget* parent, TdtmMain& dm, qint64 terminalId)
{
    const QString dir = terminalWorkingDir();
    // mkpath also creates missing parent folders; its result is not checked here.
    QDir().mkpath(dir);
    RemoteHtServer server(dm);
    dataset::ClientDataSet* t = dm.cdTerminaler();
    if (!t->active()) t->open();
    // An id of 0 means the dataset's current row. With an empty dataset it stays 0, and locate is
    // then asked for id 0.
    if (terminalId == 0 && !t->isEmpty()) terminalId = t->fieldByName(QStringLiteral("id")).asLargeInt();
    // The terminal the person confirmed, and only that one.
    if (!t->locate(QStringLiteral("id"), terminalId)) return false;
    const QString shown = QStringLiteral("%1 - %2").arg(t->fieldByName(QStringLiteral("nr")).asString(),
                                                        t->fieldByName(QStringLiteral("navn")).asString());

    TfrmUpdateHT w(
        server, [dir] { return std::make_unique<KvProcessChannel>(dir); }, parent);
    w.setTerminal(terminalId, shown);
    SettingsStore& reg = SettingsStore::user();
    const QString section = QStringLiteral("HTSetup");
    w.settings.port = portDigit(reg.readString(section, QStringLiteral("Port"), QStringLiteral("COM1")));
    w.settings.baudrate = reg.readString(section, QStringLiteral("BaudRate"), QStringLiteral("19200"));
    w.settings.timeout = reg.readString(section, QStringLiteral("TimeOut"), QStringLiteral("15"));
    // Only the exact stored text "Ja" gives "Ja"; any other value, or a missing key, gives "Nej".
    w.settings.saetMpOk = reg.readString(section, QStringLiteral("GodkMp"), QStringLiteral("Nej")) == u"Ja"
                              ? QStringLiteral("Ja")
                              : QStringLiteral("Nej");
    w.settings.lastHtLanguageId = reg.readString(section, QStringLiteral("lastHtLanguageId"));
    // The exchange window hands back the language id it used, and it is stored for the next
    // exchange.
    w.settings.storeLanguageId = [section](const QString& id) {
        SettingsStore::user().writeString(section, QStringLiteral("lastHtLanguageId"), id);
    };
    // Captures the window by reference, which holds only while exec runs; the log viewer is
    // parented on the exchange window.
    w.showLogs = [&w, &dm] { showExchangeLogs(&w, dm); };
    w.exec();
    return w.UpdateOK();
}

} // namespace fennaro::terminals
