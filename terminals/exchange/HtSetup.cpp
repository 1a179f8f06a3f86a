/*
 * Loads and saves the terminal connection settings, each field under a fixed section and key of
 * the settings store, and supplies the fixed choice lists the settings dialog offers. read starts
 * from a default-built value and passes each field's default as the fallback, so an absent key
 * keeps the struct's default. write stores every field and then calls sync once, after all six
 * values.
 */
#include "HtSetup.h"

#include "SettingsStore.h"

namespace fennaro::terminals {

namespace {
// Three sections share the store: the terminal connection, the measurement parameters and the
// printout settings.
const QString kHt = QStringLiteral("HTSetup");
const QString kMaalparm = QStringLiteral("Maalparm");
const QString kPrint = QStringLiteral("PrintSetup");
} // namespace

THtSetupValues THtSetupValues::read(const SettingsStore& store)
{
    THtSetupValues v;
    // A second default-built value supplies each field's fallback, so the defaults live only in
    // the struct's field initialisers.
    const THtSetupValues d;
    v.autoMpOk = store.readBool(kMaalparm, QStringLiteral("autoMpOk"), d.autoMpOk);
    v.port = store.readString(kHt, QStringLiteral("Port"), d.port);
    v.baudRate = store.readString(kHt, QStringLiteral("BaudRate"), d.baudRate);
    v.timeOut = store.readString(kHt, QStringLiteral("TimeOut"), d.timeOut);
    v.godkMp = store.readString(kHt, QStringLiteral("GodkMp"), d.godkMp);
    v.bottomLeft = store.readString(kPrint, QStringLiteral("BottomLeft"), d.bottomLeft);
    return v;
}

void THtSetupValues::write(SettingsStore& store) const
{
    store.writeBool(kMaalparm, QStringLiteral("autoMpOk"), autoMpOk);
    store.writeString(kHt, QStringLiteral("Port"), port);
    store.writeString(kHt, QStringLiteral("BaudRate"), baudRate);
    store.writeString(kHt, QStringLiteral("TimeOut"), timeOut);
    store.writeString(kHt, QStringLiteral("GodkMp"), godkMp);
    store.writeString(kPrint, QStringLiteral("BottomLeft"), bottomLeft);
    // sync comes after the last write, so all six values are written before it is called.
    store.sync();
}

QStringList THtSetupValues::ports()
{
    // A fixed list of four ports; nothing here checks which ports the machine actually has.
    return {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")};
}

QStringList THtSetupValues::baudRates()
{
    return {QStringLiteral("1200"), QStringLiteral("2400"),  QStringLiteral("4800"),
            QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400")};
}

QStringList THtSetupValues::godkMpChoices()
{
    // These two words are the stored values of godkMp, matching its default of "Nej", not texts
    // shown through the translator.
    return {QStringLiteral("Ja"), QStringLiteral("Nej")};
}

} // namespace fennaro::terminals
