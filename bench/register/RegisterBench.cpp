// register-bench: a stand-in server builds a large unit (2,000 trials with
// their details) on request; the register's data module opens the unit's
// list and moves through 50 trials, opening what the pages open for each;
// then bare client datasets open the same providers with the same
// parameters on their own child connection.
//
//   register-bench [--trials N] [--moves M] [--server PATH]
//
// Then a trial with 1,000 plots and 30 plot parameters: its value grid filled
// by plot, and 1,000 x 30 values pasted and saved, against the same values
// opened and the same rows applied through bare client datasets.
//
// Ends with three lines: "list ms A raw ms B ratio R1",
// "trial change ms C raw ms D ratio R2" and
// "grid fill ms A raw ms B ratio R3 paste+save ms C apply ms D ratio R4".

#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "MaalparmLogic.h"
#include "NodeDataHandler.h"
#include "Paths.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TrialList.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {
// The unit is passed to the generating hook, set as the connection's tvknr properties, and used
// for the list and the host years.
const int kUnit = 90;
// The same year is used to generate the unit, open the list and fetch the kardex count.
const QString kYear = QStringLiteral("2025");
// What the pages open for a trial.
const QStringList kPageDataSets{QStringLiteral("cdGrundopl"), QStringLiteral("cdMarkbeh"),
                                QStringLiteral("cdFb"),       QStringLiteral("cdMaaltid"),
                                QStringLiteral("cdMaalparm"), QStringLiteral("cdNotater")};

[[noreturn]] void die(const QString& message)
{
    std::fprintf(stderr, "register-bench: %s\n", qPrintable(message));
    std::exit(1);
}

double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Owns the server child process. The constructor starts it with port 0, --print-port and
// --test-hooks, then reads the printed port; the destructor stops it.
class Server {
public:
    Server(const QString& exe, const QString& db)
    {
        m_process.setProgram(exe);
        m_process.setArguments({"--port", "0", "--print-port", "--test-hooks", "--db", db});
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        if (!m_process.waitForStarted(10000)) die(QStringLiteral("cannot start %1").arg(exe));
        QElapsedTimer t;
        t.start();
        // Polls in 200 ms steps for up to 20 s. With no line, the port parses as 0 and the
        // constructor stops the run.
        while (!m_process.canReadLine() && t.elapsed() < 20000)
            m_process.waitForReadyRead(200);
        m_port = QString::fromLatin1(m_process.readLine()).trimmed().toInt();
        if (m_port <= 0) die(QStringLiteral("the server printed no port"));
    }
    // Does nothing if the process already exited. Otherwise it asks the process to terminate and
    // waits 5 s; if it is still running, it kills it and waits another 5 s.
    ~Server()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    int port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};

// A bare dataset with the provider and parameters of one of the module's.
std::unique_ptr<ClientDataSet> bareLike(ClientDataSet* of, remote::IAppServer* server)
{
    // The copy is named after the source with a Raw suffix and gets the same remote server
    // argument and provider. Each parameter is recreated in order with its name, declared type,
    // direction and value, so an open sends the same request. The caller owns the result.
    auto ds = std::make_unique<ClientDataSet>(of->objectName() + QStringLiteral("Raw"));
    ds->setRemoteServer(server);
    ds->setProviderName(of->providerName());
    for (int i = 0; i < of->params().count(); ++i) {
        const dataset::Param& p = of->params()[i];
        ds->params().createParam(p.name(), p.declaredType(), p.direction()).setValue(p.value());
    }
    return ds;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // Defaults are 2,000 trials and 50 moves. A non-numeric value converts to 0.
    parser.addOption(
        {QStringLiteral("trials"), QStringLiteral("trials in the unit"), QStringLiteral("n"), QStringLiteral("2000")});
    parser.addOption(
        {QStringLiteral("moves"), QStringLiteral("trial changes"), QStringLiteral("n"), QStringLiteral("50")});
    parser.addOption({QStringLiteral("server"), QStringLiteral("the server executable"), QStringLiteral("path")});
    parser.process(app);
    const int trials = parser.value(QStringLiteral("trials")).toInt();
    const int moves = parser.value(QStringLiteral("moves")).toInt();
    QString exe = parser.value(QStringLiteral("server"));
    if (exe.isEmpty()) exe = QCoreApplication::applicationDirPath() + QStringLiteral("/fennaro-appserver");
    // Checked before any folder, settings file or process is created.
    if (!QFileInfo(exe).isExecutable()) die(QStringLiteral("no server at %1").arg(exe));

    QTemporaryDir dir;
    Paths::overrideAll(dir.path());
    SettingsStore::setUserStoreFile(dir.filePath(QStringLiteral("user.ini")));
    // Declared after dir, so it is destroyed first: the server is stopped before its database
    // folder is removed.
    Server server(exe, dir.filePath(QStringLiteral("bench.sqlite")));
    QFile ini(Paths::programDir() + QStringLiteral("connection.ini"));
    if (!ini.open(QIODevice::WriteOnly)) die(QStringLiteral("cannot write connection.ini"));
    ini.write(QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(server.port()).toUtf8());
    ini.close();

    // A national editor sees every unit; the server builds the large one.
    TdtmCommon common({});
    common.testLogin(QStringLiteral("finn"), QStringLiteral("demo"));
    // Raised to 600,000 ms (ten minutes) because the whole unit is generated in the single call
    // that follows.
    common.scCommon()->setCallTimeoutMs(600000);
    QElapsedTimer t;
    t.start();
    common.scCommon()->call(QStringLiteral("testMakeLargeUnit"), {kUnit, kYear, trials});
    std::printf("generated %d trials in %.0f ms\n", trials, ms(t));

    // --- through the register's data module and list logic -----------------------------
    TdtmMain dm; // loads its norm copies first, outside the timing
    TTrialList list(dm);
    t.restart();
    // The list time covers the full setup sequence: server unit, the three reopened datasets, host
    // years, host year, list open and lock.
    list.setServerUnit(kUnit, common.nationalUser(), common.loginTvknr());
    for (ClientDataSet* ds : {dm.cdForsvrt(), dm.cdFsGrupper(), dm.cdAdrNumre()}) {
        // Closing first forces a fresh fetch even if the module already had these open.
        ds->close();
        ds->open();
    }
    const QStringList years = list.hostYears(kUnit);
    dm.SetHostAar(kYear);
    list.openList(kYear, QString(), QString());
    dm.setHostaarLock();
    const double listMs = ms(t);
    ClientDataSet* k = dm.cdKardex();
    // The count is checked after the list time was taken.
    if (k->recordCount() != trials) die(QStringLiteral("the list holds %1 trials").arg(k->recordCount()));

    // Records the kardex id at each move, so the raw pass can replay the same trials in the same
    // order.
    QList<int> ids;
    t.restart();
    for (int i = 0; i < moves; ++i) {
        k->next();
        ids << dm.CurrentKardexId();
        // The loop only calls open. The change time therefore covers whatever the module does on a
        // cursor move, plus these opens.
        for (const QString& name : kPageDataSets)
            dm.dataSet(name)->open();
    }
    const double changeMs = ms(t);

    // --- the same reads through bare client datasets -------------------------------------
    remote::SharedConnection raw(common.scCommon(), QStringLiteral("rdmMidasServer"));
    raw.open();
    t.restart();
    // Set inside the timing, because the module pass also counted its unit setup.
    raw.setProperty(QStringLiteral("tvknr"), kUnit);
    raw.setProperty(QStringLiteral("Planidtvknr"), kUnit);
    for (ClientDataSet* of : {dm.cdForsvrt(), dm.cdFsGrupper(), dm.cdAdrNumre()})
        bareLike(of, &raw)->open();
    {
        // The years query is built by hand from command text; the scope destroys the dataset right
        // after its open.
        ClientDataSet y(QStringLiteral("cdYears"));
        y.setRemoteServer(&raw);
        y.setProviderName(QStringLiteral("prvTmpProc"));
        y.setCommandText(QStringLiteral("exec pcvl_getHostAar :tvk_nr"));
        y.params()[0].setValue(kUnit);
        y.open();
    }
    QVariantList countArgs{kYear, 0};
    raw.invoke(QStringLiteral("getKardexCount"), countArgs);
    // Copies cdKardex's provider and parameters, so it reads the same list the module opened.
    auto rawList = bareLike(k, &raw);
    rawList->open();
    raw.call(QStringLiteral("editFromyear"));
    const double listRawMs = ms(t);
    if (rawList->recordCount() != trials) die(QStringLiteral("the raw list holds %1").arg(rawList->recordCount()));

    // Built before the timer starts, so creating the datasets is not counted.
    std::vector<std::unique_ptr<ClientDataSet>> details;
    for (const QString& name : kPageDataSets)
        details.push_back(bareLike(dm.dataSet(name), &raw));
    t.restart();
    for (int id : std::as_const(ids)) {
        rawList->next();
        for (auto& ds : details) {
            ds->close();
            // Any parameter named pKardexid, in any letter case, takes the replayed id. A dataset
            // without such a parameter reopens with its parameters unchanged.
            for (int i = 0; i < ds->params().count(); ++i)
                if (ds->params()[i].name().compare(QStringLiteral("pKardexid"), Qt::CaseInsensitive) == 0)
                    ds->params()[i].setValue(id);
            ds->open();
        }
    }
    const double changeRawMs = ms(t);
    std::printf("years %lld, list requests: module and raw on one connection (%lld requests in all)\n",
                qlonglong(years.size()), common.scCommon()->requestCount());
    // max(0.001, …) keeps a raw time of 0 from dividing by zero; such a ratio becomes listMs /
    // 0.001.
    std::printf("list ms %.1f raw ms %.1f ratio %.2f\n", listMs, listRawMs, listMs / std::max(0.001, listRawMs));
    std::printf("trial change ms %.1f raw ms %.1f ratio %.2f\n", changeMs, changeRawMs,
                changeMs / std::max(0.001, changeRawMs));
    // Flushed so the first two result lines are out before the long grid part starts.
    std::fflush(stdout);

    // --- the measurement grid: fill by plot, paste and save -------------------------------
    const int plots = 1000, params = 30;
    const int mk =
        common.scCommon()->call(QStringLiteral("testMakeMeasurementTrial"), {kUnit, kYear, plots, params}).toInt();
    ClientDataSet parms(QStringLiteral("cdParmIds"));
    parms.setRemoteServer(dm.shConTovelund());
    parms.setProviderName(dm.cdMaalparm()->providerName());
    parms.params().createParam(QStringLiteral("pkardexid"), remote::FieldType::Integer).setValue(mk);
    parms.params().createParam(QStringLiteral("pLanguage_id"), remote::FieldType::Integer).setValue(1);
    // Fetched on the module's connection with cdMaalparm's provider. Row order gives the order of
    // the 30 parameter ids used for V0…V29 and the raw sources.
    parms.open();
    QList<int> parmIds;
    for (parms.first(); !parms.eof(); parms.next())
        parmIds << parms.fieldByName(QStringLiteral("id")).asInteger();
    if (parmIds.size() != params) die(QStringLiteral("the measurement trial has %1 parameters").arg(parmIds.size()));
    ClientDataSet* design = dm.cdDesign(); // the plots the grid looks up (type, treatment)
    design->close();
    for (int i = 0; i < design->params().count(); ++i)
        if (design->params()[i].name().compare(QStringLiteral("pKardexid"), Qt::CaseInsensitive) == 0)
            design->params()[i].setValue(mk);
    design->open();
    ClientDataSet* grid = dm.cdParcMaalGrid();
    // The page's grid model follows the dataset while it is filled and pasted into, as on screen.
    dataset::ClientDataSetModel shown(grid);
    std::vector<std::unique_ptr<TMp>> mps;
    TNodeDataHandler reg;
    // Closes the dataset that owns the value field before removing that field by name.
    reg.onCleanUpItem = [](TNodeDataInfo& e) {
        ClientDataSet* g = e.ValueField->dataSet();
        g->close();
        g->removeField(e.ValueField->fieldName());
    };
    t.restart();
    // Closed before fields are added; createDataSet runs only after all 30 fields exist.
    grid->close();
    for (int i = 0; i < params; ++i) {
        auto mp = std::make_unique<TMp>();
        mp->Maalparm_ID = parmIds[i];
        mp->Niveau = u'P';
        mp->Max = 99999;
        // The field names V0 to V29 are matched by name by the paste targets below.
        dataset::Field& f = grid->addField(QStringLiteral("V%1").arg(i), remote::FieldType::Float);
        dm.attachValueTextHandlers(f);
        // Captures dm by reference, so every value change in a grid field is passed to
        // writeBackGridValue.
        f.onChange = [&dm](dataset::Field& fld) { dm.writeBackGridValue(fld); };
        reg.AddItemForTreeNode(mp.get(), mp.get(), dm.makeValueSource(u'P', QStringLiteral("src%1").arg(i)), &f, -1);
        mps.push_back(std::move(mp));
    }
    grid->createDataSet();
    // The module points at the local grid and handler only until the end, where both are reset to
    // nullptr before reg goes out of scope.
    dm.GridDataSet = grid;
    dm.nodeDataHandler = &reg;
    dm.LoadRealDataIntoGridDataSet();
    // The fill time covers adding the fields, createDataSet and LoadRealDataIntoGridDataSet.
    const double fillMs = ms(t);
    if (grid->recordCount() != plots) die(QStringLiteral("the grid holds %1 rows").arg(grid->recordCount()));

    std::vector<std::unique_ptr<ClientDataSet>> rawSrc;
    t.restart();
    for (int i = 0; i < params; ++i) {
        // One bare dataset per parameter, copied from cdParcmaalTemplate with pMaalparm_id
        // changed. All 30 opens make up the raw fill time.
        auto ds = bareLike(dm.cdParcmaalTemplate(), &raw);
        ds->paramByName(QStringLiteral("pMaalparm_id")).setValue(parmIds[i]);
        ds->open();
        rawSrc.push_back(std::move(ds));
    }
    const double fillRawMs = ms(t);

    QStringList lines;
    for (int r = 0; r < plots; ++r) {
        QStringList parts;
        for (int c = 0; c < params; ++c)
            parts << QString::number(1 + (r * 7 + c) % 90);
        lines << parts.join(u'\t');
    }
    QList<maalparm::TPasteTarget> targets;
    for (int i = 0; i < params; ++i)
        targets << maalparm::TPasteTarget{QStringLiteral("V%1").arg(i), 0, 99999};
    t.restart();
    grid->first();
    // Pastes from the first row with the C locale, so parsing the numbers does not depend on the
    // system locale.
    const auto pasted = maalparm::pasteIntoGrid(*grid, lines, params, 0, targets, false, QLocale(QLocale::C), {});
    for (int i = 0; i < params; ++i)
        if (!dm.updateDataset(reg.RealDataSet(i))) die(QStringLiteral("a save was refused"));
    const double pasteMs = ms(t);
    // Expects 1,000 × 30 = 30,000 stored values.
    if (pasted.stored != plots * params) die(QStringLiteral("pasted %1 values").arg(pasted.stored));

    for (auto& ds : rawSrc) { // the rows as the save left them
        ds->close();
        ds->open();
    }
    t.restart();
    for (int i = 0; i < params; ++i) {
        ClientDataSet& ds = *rawSrc[size_t(i)];
        dataset::Field& v = ds.fieldByName(QStringLiteral("VAERDI"));
        int r = 0;
        for (ds.first(); !ds.eof(); ds.next(), ++r) {
            ds.edit();
            // Each value is one more than the value pasted at the same row and column index. For
            // example r=1, i=2 gives 11 against the pasted 10.
            v.setValue(double(2 + (r * 7 + i) % 90));
            ds.post();
        }
        // applyUpdates(0) returns the number of errors; anything but 0 ends the run.
        if (ds.applyUpdates(0) != 0) die(QStringLiteral("a raw apply was refused"));
    }
    const double applyMs = ms(t);
    // Detached before reg and the fill objects are destroyed at the end of main.
    dm.nodeDataHandler = nullptr;
    dm.GridDataSet = nullptr;
    std::printf("grid fill ms %.1f raw ms %.1f ratio %.2f paste+save ms %.1f apply ms %.1f ratio %.2f\n", fillMs,
                fillRawMs, fillMs / std::max(0.001, fillRawMs), pasteMs, applyMs, pasteMs / std::max(0.001, applyMs));
    std::fflush(stdout);
    // Clears the user store and path overrides set at the start.
    SettingsStore::setUserStoreFile(QString());
    Paths::overrideAll(QString());
    return 0;
}
