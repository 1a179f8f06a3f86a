// dataset-bench: opens a provider of 100 000 rows and applies 10 000 changed
// rows through a client dataset, the socket connection and a real server
// process; then does the same work directly on the server's SQLite file.
//
//   dataset-bench [--rows N] [--changes M] [--server PATH]
//
// Ends with: open ratio R1 apply ratio R2 peak MiB M

#include "ClientDataSet.h"
#include "SocketConnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace fennaro;

namespace {
// Prints the message to standard error with the program's name in front and exits with status 1,
// so a failed step never reaches the closing ratio line.
[[noreturn]] void die(const QString& message)
{
    std::fprintf(stderr, "dataset-bench: %s\n", qPrintable(message));
    std::exit(1);
}

// Reports the largest resident size this process has had, taken once at the end. RUSAGE_SELF
// leaves out child processes, so the server's memory is not in the figure; only the client dataset
// and the direct read count.
double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Starts the server executable with port 0 and --print-port and reads the port it chose from the
// first line on its standard output. Its standard error is thrown away. It allows 10 s for the
// process to start and 20 s for the line.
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
        // Polls in 200 ms steps until a whole line can be read or 20 s have passed. If no line
        // came, readLine gives an empty string, toInt gives 0, and the check below ends the run.
        while (!m_process.canReadLine() && t.elapsed() < 20000)
            m_process.waitForReadyRead(200);
        m_port = QString::fromLatin1(m_process.readLine()).trimmed().toInt();
        if (m_port <= 0) die(QStringLiteral("the server printed no port"));
    }
    ~Server() { stop(); }
    // Asks the process to terminate, then kills it if it has not ended after 5 s. A process that
    // is not running returns at once, so the destructor's call after main's explicit stop does
    // nothing.
    void stop()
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

struct Times {
    double openMs = 0, applyMs = 0;
};

// Signs in, has the server fill the provider's table with `rows` rows, then times three things
// apart: opening the dataset, editing it locally, and applying the edits. Only the open and apply
// times are returned. The 600 000 ms call timeout keeps a large fill or apply from timing out.
Times viaClient(int port, int rows, int changes)
{
    remote::SocketConnection c;
    c.setAddress(QStringLiteral("127.0.0.1"));
    c.setPort(port);
    c.setCallTimeoutMs(600000);
    c.open();
    QVariantList login{QStringLiteral("bent"), QStringLiteral("demo"), QString(), QString(), QString()};
    // The server answers Login with the text "true". Any other answer ends the run before anything
    // is timed.
    if (c.invoke(QStringLiteral("Login"), login).toString() != u"true") die(QStringLiteral("login refused"));
    c.call(QStringLiteral("testFillRows"), {rows});

    Times t;
    dataset::ClientDataSet ds(QStringLiteral("cdBench"));
    ds.setRemoteServer(&c);
    ds.setProviderName(QStringLiteral("prvTestRows"));
    QElapsedTimer timer;
    timer.start();
    ds.open();
    t.openMs = double(timer.nsecsElapsed()) / 1e6;
    // A short open would make the timing cover less than the whole provider, so it ends the run.
    if (ds.recordCount() != rows) die(QStringLiteral("opened %1 rows, expected %2").arg(ds.recordCount()).arg(rows));

    // Every (rows / changes)th row gets a new name and amount.
    timer.restart();
    // Spreads the changes evenly over the rows. With 100 000 rows and 10 000 changes the step is
    // 10, so records 1, 11, 21 … are edited. With 100 rows and 30 changes the step is 3, and the
    // loop stops once 30 rows are done.
    const int step = qMax(1, rows / changes);
    dataset::Field& name = ds.fieldByName(QStringLiteral("name"));
    dataset::Field& amount = ds.fieldByName(QStringLiteral("amount"));
    int changed = 0;
    // recNo counts from 1. The clamp keeps the next position at most one past the last record, and
    // the break below stops before a step would pass the end.
    for (ds.first(); !ds.eof() && changed < changes; ds.setRecNo(qMin(ds.recNo() + step, ds.recordCount() + 1))) {
        ds.edit();
        name.setValue(QStringLiteral("changed %1").arg(changed));
        amount.setValue(changed * 0.5);
        ds.post();
        ++changed;
        if (ds.recNo() + step > ds.recordCount()) break;
    }
    const double editMs = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    // Returns how many rows the server refused. Any refusal ends the run, so the apply time only
    // ever stands for a complete apply.
    const int errors = ds.applyUpdates(0);
    t.applyMs = double(timer.nsecsElapsed()) / 1e6;
    if (errors != 0) die(QStringLiteral("%1 rows refused").arg(errors));
    // The request count shows how many round trips the apply took.
    std::printf("client: open %d rows %.1f ms, edit %d rows %.1f ms, apply %.1f ms (%lld requests)\n", rows, t.openMs,
                changed, editMs, t.applyMs, c.requestCount());
    std::fflush(stdout);
    return t;
}

// Repeats the client's work straight on the SQLite file the server wrote, after the server has
// stopped. The inner block destroys the connection and its queries before removeDatabase; a
// connection still in use when it is removed makes Qt warn.
Times direct(const QString& dbPath, int rows, int changes)
{
    Times t;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(dbPath);
        if (!db.open()) die(db.lastError().text());
        QElapsedTimer timer;
        timer.start();
        // The same read the provider does, into memory.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral(
                "SELECT id, name, amount, note, day, flag, stamp, count, tvk_nr FROM test_rows ORDER BY id")))
            die(q.lastError().text());
        QList<QVariantList> data;
        data.reserve(rows);
        while (q.next()) {
            QVariantList r;
            r.reserve(9);
            for (int i = 0; i < 9; ++i)
                r.append(q.value(i));
            data.append(std::move(r));
        }
        t.openMs = double(timer.nsecsElapsed()) / 1e6;

        // The same optimistic updates, in one transaction.
        timer.restart();
        const int step = qMax(1, rows / changes);
        db.transaction();
        QSqlQuery u(db);
        // The name in the WHERE clause repeats the optimistic check: a row is written only if its
        // name still equals the value just read. Anything other than exactly one row changed ends
        // the run.
        u.prepare(QStringLiteral("UPDATE test_rows SET name = ?, amount = ? WHERE id = ? AND name = ?"));
        int changed = 0;
        // i counts from 0, so rows 0, step, 2·step … here are the same rows as records 1, 1+step …
        // on the client side.
        for (int i = 0; i < data.size() && changed < changes; i += step, ++changed) {
            u.addBindValue(QStringLiteral("direct %1").arg(changed));
            u.addBindValue(changed * 0.25);
            u.addBindValue(data[i][0]);
            u.addBindValue(data[i][1]);
            if (!u.exec() || u.numRowsAffected() != 1) die(QStringLiteral("direct update of row %1 failed").arg(i));
        }
        db.commit();
        t.applyMs = double(timer.nsecsElapsed()) / 1e6;
        std::printf("direct: read %lld rows %.1f ms, update %d rows %.1f ms\n", qint64(data.size()), t.openMs, changed,
                    t.applyMs);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return t;
}
} // namespace

int main(int argc, char** argv)
{
    // Without TZ, glibc re-reads the zone file for every local-time conversion;
    // the program and the server set it the same way.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"rows", "rows of the provider", "n", "100000"});
    parser.addOption({"changes", "changed rows to apply", "n", "10000"});
    parser.addOption({"server", "server executable", "path",
                      QCoreApplication::applicationDirPath() + QStringLiteral("/fennaro-appserver")});
    parser.addHelpOption();
    parser.process(app);
    const int rows = parser.value("rows").toInt();
    const int changes = parser.value("changes").toInt();
    // Rejecting changes above rows keeps rows / changes at 1 or more; qMax guards the step as
    // well.
    if (rows <= 0 || changes <= 0 || changes > rows) die(QStringLiteral("bad --rows or --changes"));

    QTemporaryDir dir;
    if (!dir.isValid()) die(QStringLiteral("no temporary folder"));
    const QString db = dir.filePath(QStringLiteral("bench.sqlite"));

    Times client;
    {
        // The server creates and fills bench.sqlite in the temporary folder. It is stopped before
        // the direct pass so that the two processes never work on the file at the same time.
        Server server(parser.value("server"), db);
        client = viaClient(server.port(), rows, changes);
        server.stop();
    }
    const Times sqlite = direct(db, rows, changes);

    // Each ratio is client time over direct time. The 0.001 ms floor avoids dividing by zero.
    // Example: client open 850 ms and direct read 170 ms give 5.00.
    const double r1 = client.openMs / qMax(0.001, sqlite.openMs);
    const double r2 = client.applyMs / qMax(0.001, sqlite.applyMs);
    std::printf("open ratio %.2f apply ratio %.2f peak MiB %.0f\n", r1, r2, peakMiB());
    return 0;
}
