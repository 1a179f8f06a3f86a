// norm-bench: a pesticide table of 5,000 items, made through addNorm on a real
// stand-in server, opened by the norm editor's data module (country rows, the
// edit dataset with its lookups and calculated field, the list order and the
// panel plan) and, in the same run, directly through a client dataset. Then a
// quick search over all items. Medians of five runs.

#include "ClientDataSet.h"
#include "NormPanel.h"
#include "NormTables.h"
#include "Paths.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmNormer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace fennaro;
using namespace fennaro::normeditor;

namespace {

// Writes the message to stderr with the bench prefix and ends the process with status 1, so any
// failed setup step or count check stops the whole run at that point.
[[noreturn]] void die(const QString& message)
{
    std::fprintf(stderr, "norm-bench: %s\n", qPrintable(message));
    std::exit(1);
}

// Takes its own copy, sorts it and returns the element at index size/2. For the five runs this is
// index 2, the true middle. For an even count it would be the upper of the two middle values. The
// vector must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Converts nanoseconds to fractional milliseconds, so 2,500,000 ns reads as 2.5 ms. This is finer
// than the whole milliseconds that elapsed() gives.
double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int items = 5000;
    // Holds the server database, the user settings file and connection.ini, and is removed when it
    // goes out of scope at the end of main.
    QTemporaryDir dir;
    if (!dir.isValid()) die(QStringLiteral("no temporary folder"));
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/fennaro-appserver");
    QProcess server;
    server.setProgram(exe);
    // Port 0 lets the server pick a free port, and --print-port makes it write that port as its
    // first line of output, which is read below.
    server.setArguments({"--port", "0", "--print-port", "--db", dir.filePath(QStringLiteral("bench.sqlite"))});
    // The server's stderr is sent to the null device rather than a pipe, so nothing here has to
    // read it.
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start();
    if (!server.waitForStarted(10000)) die(QStringLiteral("cannot start %1").arg(exe));
    QElapsedTimer wait;
    wait.start();
    // Polls in 200 ms steps for up to 20 s for a full line. If none arrives, readLine gives
    // nothing, toInt yields 0 and the port check stops the run.
    while (!server.canReadLine() && wait.elapsed() < 20000)
        server.waitForReadyRead(200);
    const int port = QString::fromLatin1(server.readLine()).trimmed().toInt();
    if (port <= 0) die(QStringLiteral("the server printed no port"));

    // Paths and the user settings store are pointed at the temporary folder before connection.ini
    // is written under Paths::programDir().
    Paths::overrideAll(dir.path());
    SettingsStore::setUserStoreFile(dir.filePath(QStringLiteral("user.ini")));
    QFile ini(Paths::programDir() + QStringLiteral("connection.ini"));
    if (!ini.open(QIODevice::WriteOnly)) die(QStringLiteral("cannot write connection.ini"));
    // Points the socket connection at the local server on the printed port. The file is closed
    // before any module opens a connection.
    ini.write(QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(port).toUtf8());
    ini.close();

    {
        // This scope ends both modules before the server is terminated below.
        TdtmCommon common({});
        common.testLogin(QStringLiteral("eva"), QStringLiteral("demo"));
        TdtmNormer dm;
        dm.openLanguageLookups();

        // The table, made on request through the editor's own method.
        QElapsedTimer fill;
        fill.start();
        // The loop adds items minus demo rows, that is 4,996. The per-run check expects
        // recordCount to equal 5,000, so it relies on the table already holding demo rows.
        const int demo = 4;
        for (int i = demo; i < items; ++i) {
            // The third argument cycles through 1 + i % 3: i=4 gives 2, i=5 gives 3 and i=6 gives
            // 1.
            QVariantList args{QStringLiteral("norm05"), QStringLiteral("DK"), QString::number(1 + i % 3), QString()};
            dm.shConNormer()->invoke(QStringLiteral("addNorm"), args);
        }
        std::printf("filled %d items in %.0f ms\n", items, ms(fill));

        std::vector<double> open, raw, search;
        for (int run = 0; run < 5; ++run) {
            // The edit dataset and the country rows are closed first, so each timed open fetches
            // from the server again instead of reusing open data.
            ClientDataSet* ds = dm.cdNormEdit(5);
            ds->close();
            dm.cdNorm_country()->close();
            QElapsedTimer t;
            t.start();
            dm.prepareTable(5);
            dm.cdNorm_country()->open();
            ds->open();
            ds->setIndexFieldNames(QStringLiteral("LSNNR"));
            ds->first();
            dm.locateCountryRow(ds->fieldByName(QStringLiteral("lsnnr")).asString());
            (void)ds->fieldByName(QStringLiteral("aktive")).asBoolean();
            const QList<PanelRow> rows = editPanelRows(*ds, normTable(5));
            // The sample is taken before the two checks, so checking is not counted.
            open.push_back(ms(t));
            if (ds->recordCount() != items) die(QStringLiteral("opened %1 items").arg(ds->recordCount()));
            if (rows.isEmpty()) die(QStringLiteral("no panel rows"));

            // A fresh dataset each run, with only the provider and one pLanguageId parameter. Only
            // its open is timed, and it is destroyed at the end of the iteration.
            ClientDataSet direct(QStringLiteral("cdDirect"));
            direct.setRemoteServer(dm.shConNormer());
            direct.setProviderName(QStringLiteral("prvNorm05_edit"));
            direct.params()
                .createParam(QStringLiteral("pLanguageId"), remote::FieldType::String)
                .setValue(QStringLiteral("da"));
            t.restart();
            direct.open();
            raw.push_back(ms(t));
            if (direct.recordCount() != items) die(QStringLiteral("raw open gave %1 rows").arg(direct.recordCount()));

            // A quick search as typed: the code prefix, then a name that matches nothing (all items).
            t.restart();
            ds->locate(QStringLiteral("LSNNR"), QStringLiteral("0549"),
                       dataset::LocateCaseInsensitive | dataset::LocatePartialKey);
            ds->locate(QStringLiteral("LSNBET"), QStringLiteral("zz-no-such"),
                       dataset::LocateCaseInsensitive | dataset::LocatePartialKey);
            // The search time covers both locates; where the cursor ends up is not used.
            search.push_back(ms(t));
        }
        // The ratio is open over raw: for example 60 ms against 20 ms prints 3.00.
        const double a = median(open), b = median(raw);
        std::printf("items %d\n", items);
        std::printf("open ms %.1f raw ms %.1f ratio %.2f\n", a, b, a / b);
        std::printf("search ms %.2f\n", median(search));
    }
    // Waits up to 5 s for the server to stop; the bench returns 0 whether or not it did.
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
