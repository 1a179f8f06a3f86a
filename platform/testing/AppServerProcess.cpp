#include "AppServerProcess.h"

#include "Patience.h"
#include <QThread>

#include <csignal>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace fennaro::testing {

AppServerProcess::AppServerProcess() = default;

namespace {
// One connection to the database file per server process.
QString fileConnection(const AppServerProcess* server)
{
    return QStringLiteral("appserver-file-%1").arg(quintptr(server));
}

// The demo database as the server makes it from its scripts, made once per build of the server and
// shared by every test program: a server started without a database of its own gets a copy, so each
// test still has a fresh database and a fresh server, and the scripts run once instead of at every
// start (about a second each, several under the sanitizers) or in every test program. The file is
// named after the server program it was made by (size and time of its last link, which the scripts,
// built into it, change) and the day, in a folder beside the build's bin folder; the first program
// that needs it makes it under a lock while the others wait. FENNARO_TEST_FRESH_DATABASE=1 makes
// every start run the scripts again.

// Makes the demo database at path: a server started on a new file, ended as a person ends it, and
// everything in the one file, whatever the server left in its log.
bool makeAppServerDemoDatabase(const QString& path)
{
    {
        AppServerProcess maker;
        if (!maker.start(path)) return false;
        maker.signalAndWait(SIGTERM);
    }
    const QString name = QStringLiteral("appserver-demo-database");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        if (ok) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString findOrMakeAppServerDemoDatabase()
{
    if (qEnvironmentVariableIntValue("FENNARO_TEST_FRESH_DATABASE") != 0) return {};
    const QFileInfo server(AppServerProcess::executable());
    if (!server.exists()) return {};
    const QDir folder(server.absoluteDir().absoluteFilePath(QStringLiteral("../test-demo-database")));
    if (!QDir().mkpath(folder.path())) return {};
    // The day too: the demo data holds rows dated from the day it was made (an exchange log two days
    // old), which tests count on.
    const QString file = QStringLiteral("demo-%1-%2-%3.db")
                             .arg(server.size())
                             .arg(server.lastModified().toMSecsSinceEpoch())
                             .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    const QString path = folder.filePath(file);
    if (!QFileInfo::exists(path)) {
        QLockFile lock(folder.filePath(QStringLiteral("make.lock")));
        // Only a lock whose program has ended is taken over: making the file takes longer than any
        // fixed age on a loaded or sanitized machine.
        lock.setStaleLockTime(0);
        if (!lock.tryLock(patientMs(120000))) return {};
        if (!QFileInfo::exists(path)) {
            // What a program that ended while making it left (only one makes it at a time).
            for (const QString& left : folder.entryList({QStringLiteral("making-*")}, QDir::Files))
                QFile::remove(folder.filePath(left));
            const QString making =
                folder.filePath(QStringLiteral("making-%1.db").arg(QCoreApplication::applicationPid()));
            const bool ok = makeAppServerDemoDatabase(making);
            for (const QString& side : {QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(making + side);
            // Renamed whole into place, so a program that finds the file finds it complete.
            if (!ok || !QFile::rename(making, path)) {
                QFile::remove(making);
                return {};
            }
            // The files of servers built before this one are of no further use.
            for (const QString& old : folder.entryList({QStringLiteral("demo-*.db")}, QDir::Files))
                if (old != file) QFile::remove(folder.filePath(old));
        }
    }
    return path;
}

// Found or made once per test program; empty when it could not be had (every start then runs the
// scripts).
QString appServerDemoDatabase()
{
    static const QString path = findOrMakeAppServerDemoDatabase();
    return path;
}
} // namespace

AppServerProcess::~AppServerProcess()
{
    kill();
    if (QSqlDatabase::contains(fileConnection(this))) QSqlDatabase::removeDatabase(fileConnection(this));
}

QVariant AppServerProcess::storedValue(const QString& sql, const QVariantList& params) const
{
    const QString name = fileConnection(this);
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (db.databaseName() != m_dbPath) {
        db.close();
        db.setDatabaseName(m_dbPath);
    }
    if (!db.isOpen() && !db.open()) {
        ADD_FAILURE() << "the server's database " << m_dbPath.toStdString() << " does not open";
        return {};
    }
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    for (const QVariant& v : params)
        q.addBindValue(v);
    if (!q.exec()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

QString AppServerProcess::executable()
{
    QString dir = qEnvironmentVariable("FENNARO_BIN_DIR");
    // Tests land beside the server in the build's bin folder.
    if (dir.isEmpty()) dir = QCoreApplication::applicationDirPath();
    return QDir(dir).absoluteFilePath(QStringLiteral("fennaro-appserver"));
}

bool AppServerProcess::start(const QString& dbPath, int timeoutMs, const QStringList& extraArgs)
{
    kill();
    m_error.clear();
    m_extraArgs = extraArgs;
    if (dbPath.isEmpty()) {
        if (!m_dir) {
            m_dir = std::make_unique<QTemporaryDir>();
            if (!m_dir->isValid()) {
                m_error = QStringLiteral("cannot make a temporary folder");
                return false;
            }
        }
        m_dbPath = m_dir->filePath(QStringLiteral("appserver.db"));
        if (!QFileInfo::exists(m_dbPath)) {
            const QString demo = appServerDemoDatabase();
            if (!demo.isEmpty()) QFile::copy(demo, m_dbPath);
        }
    } else {
        m_dbPath = dbPath;
    }
    const QString exe = executable();
    if (!QFileInfo(exe).isExecutable()) {
        m_error = QStringLiteral("no server executable at %1").arg(exe);
        return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // A test that crashes takes its server along: an orphaned server would hold the test's output
    // open, and the test runner would wait on it as if the test hung.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    const QString portArg = QString::number(m_samePort);
    m_samePort = 0;
    QStringList args = {QStringLiteral("--port"),       portArg,
                        QStringLiteral("--db"),         m_dbPath,
                        QStringLiteral("--print-port"), QStringLiteral("--test-hooks")};
    args << extraArgs;
    m_process->start(exe, args);
    // The bound is a quiet machine's; a loaded or sanitized one gets longer.
    const int boundMs = patientMs(timeoutMs);
    QDeadlineTimer deadline(boundMs);
    if (!m_process->waitForStarted(int(deadline.remainingTime()))) {
        m_error = QStringLiteral("server did not start: %1").arg(m_process->errorString());
        m_process.reset();
        return false;
    }
    // With the web part, its port is the second line.
    const int lines = extraArgs.contains(QStringLiteral("--web-port")) ? 2 : 1;
    QByteArray line;
    while (line.count('\n') < lines) {
        if (deadline.hasExpired() || m_process->state() != QProcess::Running) break;
        if (m_process->bytesAvailable() == 0)
            m_process->waitForReadyRead(int(qMax<qint64>(1, qMin<qint64>(200, deadline.remainingTime()))));
        line += m_process->readAll();
    }
    bool ok = false;
    const int port = line.left(line.indexOf('\n')).trimmed().toInt(&ok);
    if (!ok || port <= 0 || port > 65535) {
        m_error =
            m_process->state() == QProcess::Running
                ? QStringLiteral("server gave no port within %1 ms (output '%2')")
                      .arg(boundMs)
                      .arg(QString::fromUtf8(line.left(200)))
                : QStringLiteral("server ended with exit code %1 before giving its port (its messages are on stderr)")
                      .arg(m_process->exitCode());
        kill();
        return false;
    }
    m_port = quint16(port);
    m_webPort = lines == 2 ? quint16(line.split('\n').value(1).trimmed().toUInt()) : 0;
    return true;
}

void AppServerProcess::kill()
{
    if (m_process) {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(patientMs(5000));
        }
        m_process.reset();
    }
    if (m_port) m_lastPort = m_port;
    m_port = 0;
}

bool AppServerProcess::restart(int timeoutMs)
{
    return start(m_dbPath, timeoutMs, m_extraArgs);
}

bool AppServerProcess::restartOnSamePort(int timeoutMs)
{
    // Killed already (the server down while the client waits): the port it last had.
    const quint16 port = m_port ? m_port : m_lastPort;
    kill();
    m_samePort = port;
    // The port may be held for a moment after the kill: tried again within the bound.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        m_samePort = port;
        if (start(m_dbPath, int(qMax<qint64>(1000, deadline.remainingTime())), m_extraArgs) && m_port == port)
            return true;
        if (deadline.hasExpired()) return false;
        QThread::msleep(100);
    }
}

qint64 AppServerProcess::pid() const
{
    return m_process ? m_process->processId() : 0;
}

bool AppServerProcess::signalAndWait(int signal, int timeoutMs)
{
    if (!isRunning()) return false;
    ::kill(pid_t(m_process->processId()), signal);
    if (!m_process->waitForFinished(patientMs(timeoutMs))) return false;
    return m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
}

bool AppServerProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

} // namespace fennaro::testing
