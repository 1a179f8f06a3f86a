#pragma once
// The user's settings of the terminal connection, of data from the terminal, of
// printouts and of entering measurement values, as the settings dialog edits
// them: every value text in the user's store, a Boolean as "1" or "0".

#include <QString>
#include <QStringList>

namespace fennaro {
class SettingsStore;
}

namespace fennaro::terminals {

struct THtSetupValues {
    bool autoMpOk = true;                       // "Maalparm" / "autoMpOk"
    QString port = QStringLiteral("COM1");      // "HTSetup" / "Port"
    QString baudRate = QStringLiteral("19200"); // "HTSetup" / "BaudRate"
    QString timeOut = QStringLiteral("15");     // "HTSetup" / "TimeOut"
    QString godkMp = QStringLiteral("Nej");     // "HTSetup" / "GodkMp"
    QString bottomLeft;                         // "PrintSetup" / "BottomLeft"

    static THtSetupValues read(const SettingsStore& store);
    void write(SettingsStore& store) const;
    bool operator==(const THtSetupValues&) const = default;

    // The lists the dialog offers (stored values, never translated).
    static QStringList ports();
    static QStringList baudRates();
    static QStringList godkMpChoices();
};

} // namespace fennaro::terminals
