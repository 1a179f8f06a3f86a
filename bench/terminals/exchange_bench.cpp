// exchange-bench: the server update of a terminal exchange against writing the
// same rows through client datasets. 20 trials of 500 plots and 20 plot-level
// parameters are put on terminal 1 of a stand-in server, sent to the terminal
// (kvserver and the simulator's drive), given a value for every plot by the
// simulator, and read back; the update writes one transaction per trial.
//   exchange-bench [trials plots params]
// Summary line: update ms A apply ms B ratio R

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "HtExchange.h"
#include "HtServer.h"
#include "KvChannel.h"
#include "LookupHandler.h"
#include "Paths.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TerminalSimulator.h"
#include "TestDoubles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace fennaro;
using namespace fennaro::terminals;

namespace {

// Any restart request does nothing, so the bench process keeps running.
class NoRestart final : public IRestarter {
public:
    void restart() override {}
};

// Answers Keep::No to every question about keeping PC data and makes beep silent, so an exchange
// never waits for a person.
class KeepAll final : public IHtPrompts {
public:
    Keep askKeepPcData(const QString&) override { return Keep::No; }
    void beep() override {}
};

// ok and message come from the finished signal. updateMs stays -1 unless both update messages were
// seen. values is read once the wait ends.
struct Run {
    bool ok = false;
    QString message;
    qint64 updateMs = -1;
    int values = 0;
};

Run exchange(IHtServer& server, const QString& work, const QString& drive, QString* language)
{
    // Each exchange builds a new channel for the work folder, running the default program on the
    // drive with 5 ms polling.
    KvProcessChannel channel(work, KvProcessChannel::defaultProgram(),
                             {QStringLiteral("--drive"), drive, QStringLiteral("--poll-ms"), QStringLiteral("5")});
    HtExchangeSettings s;
    s.termId = 1;
    s.saetMpOk = QStringLiteral("Ja");
    s.intervalMs = 10;
    // The language goes in from the caller and is written back through storeLanguageId, so the
    // second exchange starts from whatever the first stored.
    s.lastHtLanguageId = *language;
    s.storeLanguageId = [language](const QString& id) { *language = id; };
    KeepAll prompts;
    HtExchange ex(s, channel, server, prompts);
    Run r;
    bool done = false;
    QElapsedTimer update;
    // The update time runs from the translated msgUpdateDb text to msgUpdateDbOk, and only if the
    // start was seen.
    QObject::connect(&ex, &HtExchange::messageChanged, [&](const QString& m) {
        if (m == defaultHtTranslator()(QStringLiteral("string.msgUpdateDb"))) update.start();
        if (m == defaultHtTranslator()(QStringLiteral("string.msgUpdateDbOk")) && update.isValid())
            r.updateMs = update.elapsed();
    });
    QObject::connect(&ex, &HtExchange::finished, [&](bool ok, const QString& m) {
        done = true;
        r.ok = ok;
        r.message = m;
    });
    ex.start();
    QElapsedTimer t;
    t.start();
    // Pumps events in 10 ms slices for up to ten minutes. If finished never fires, the run keeps
    // ok false and an empty message.
    while (!done && t.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    r.values = ex.valuesWritten();
    return r;
}

} // namespace

int main(int argc, char* argv[])
{
    // Set before QApplication is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    // The three numbers are read only when all are given, because index 0 is the program. With
    // only two, such as "5 100", all defaults of 20, 500 and 20 apply.
    const int trials = a.size() > 3 ? a[1].toInt() : 20;
    const int plots = a.size() > 3 ? a[2].toInt() : 500;
    const int params = a.size() > 3 ? a[3].toInt() : 20;
    // Set only when absent, pointing at the bench's own folder.
    if (!qEnvironmentVariableIsSet("FENNARO_BIN_DIR"))
        qputenv("FENNARO_BIN_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());

    QTemporaryDir dir;
    Paths::overrideAll(dir.path());
    SettingsStore::setUserStoreFile(dir.filePath(QStringLiteral("user.ini")));
    fennaro::testing::AppServerProcess serverProcess;
    if (!serverProcess.start()) {
        std::fprintf(stderr, "exchange-bench: %s\n", qPrintable(serverProcess.errorString()));
        return 1;
    }
    {
        QFile f(Paths::programDir() + QStringLiteral("connection.ini"));
        // Truncate replaces any earlier content; the scope closes the file before any connection
        // is opened.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(serverProcess.port()).toUtf8());
    }
    ScriptedPrompt prompt;
    // Installs the scripted prompt for as long as this object lives, which is up to the end of
    // main.
    ScopedServices services(&prompt);
    NoRestart restarter;
    int rc = 0;
    {
        TdtmCommon common({});
        common.setRestarter(&restarter);
        common.testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        TdtmMain dm;
        // Unit 11 is set on the module and as the connection's tvknr before the hook builds data
        // for terminal 1 with the given trials, plots and parameters.
        dm.Settvknr(11);
        dm.shConTovelund()->open();
        dm.shConTovelund()->setProperty(QStringLiteral("tvknr"), 11);
        dm.shConTovelund()->call(QStringLiteral("testMakeHtBenchData"), {1, trials, plots, params});
        RemoteHtServer server(dm);

        const QString work = dir.filePath(QStringLiteral("work"));
        const QString drive = dir.filePath(QStringLiteral("drive"));
        QDir().mkpath(work);
        QDir().mkpath(drive);
        QString language;
        QElapsedTimer t;
        t.start();
        const Run send = exchange(server, work, drive, &language);
        std::printf("send: %s in %lld ms\n", send.ok ? "ok" : qPrintable(send.message), t.elapsed());

        kvserver::TerminalSimulator sim(drive);
        int registered = 0;
        // The seed starts at 7 and rises per trial, so each trial is filled from a different seed.
        // registered sums the values reported.
        quint32 seed = 7;
        for (const QString& name : sim.trialNames())
            registered += sim.fillAllValues(name, seed++);
        std::printf("registered on the terminal: %d values\n", registered);

        t.restart();
        const Run back = exchange(server, work, drive, &language);
        std::printf("exchange back: %s in %lld ms, %d values written, update %lld ms\n",
                    back.ok ? "ok" : qPrintable(back.message), t.elapsed(), back.values, back.updateMs);
        // A failed exchange sets the exit status but still lets the apply comparison run.
        if (!send.ok || !back.ok) rc = 1;

        // The same rows through client datasets: every plot value of every bench parameter, one apply each.
        QList<qint64> parms;
        {
            // Lists the trials for terminal 1 and keeps only parameters whose lsnnr starts with
            // "07", whose niveau is "P" and whose maaltid is "A01".
            dataset::ClientDataSet ids;
            ids.setRemoteServer(dm.shConTovelund());
            ids.setProviderName(QStringLiteral("prvForsoegTilTerminalAlleAar"));
            ids.params().createParam(QStringLiteral("pTerminal_id")).setValue(1);
            ids.params().createParam(QStringLiteral("pLanguageId")).setValue(QStringLiteral("da"));
            ids.open();
            for (ids.first(); !ids.eof(); ids.next())
                for (const HtMaalparmRow& p :
                     server.maalparm(ids.fieldByName(QStringLiteral("kardex_id")).asLargeInt()))
                    if (p.lsnnr.startsWith(QLatin1String("07")) && p.niveau == u"P" && p.maaltid == u"A01")
                        parms.append(p.id);
        }
        int applied = 0;
        t.restart();
        for (qint64 id : std::as_const(parms)) {
            dataset::ClientDataSet ds;
            ds.setRemoteServer(dm.shConTovelund());
            ds.setProviderName(QStringLiteral("prvParcmaal"));
            ds.params().createParam(QStringLiteral("pMaalparm_ID")).setValue(id);
            ds.open();
            for (ds.first(); !ds.eof(); ds.next()) {
                ds.edit();
                ds.fieldByName(QStringLiteral("VAERDI"))
                    .setValue(ds.fieldByName(QStringLiteral("VAERDI")).asFloat() + 1);
                ds.post();
                ++applied;
            }
            // A failed apply sets the exit status; the loop goes on with the next parameter.
            if (ds.applyUpdates(0) != 0) rc = 1;
        }
        const qint64 applyMs = t.elapsed();
        std::printf("apply through client datasets: %d rows of %lld parameters in %lld ms\n", applied,
                    qint64(parms.size()), applyMs);
        // The ratio is 0 when the apply took 0 ms. An updateMs of -1 makes it negative.
        const double ratio = applyMs > 0 ? double(back.updateMs) / double(applyMs) : 0.0;
        std::printf("update ms %lld apply ms %lld ratio %.2f\n", back.updateMs, applyMs, ratio);
    }
    // Releases the lookup handler instance after the modules are gone, then clears the settings
    // and path overrides.
    TLookupHandler::FreeInstance();
    SettingsStore::setUserStoreFile(QString());
    Paths::overrideAll(QString());
    return rc;
}
