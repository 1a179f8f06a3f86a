#include "AppServerProcess.h"

#include "Patience.h"
#include <QThread>

#include <csignal>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// The demo database as the server makes it from its scripts, made once per test program: a
// server started without a database of its own gets a copy, so each test still has a fresh
// database and a fresh server, and the scripts run once instead of at every start (about a
// second each, several under the sanitizers). FENNARO_TEST_FRESH_DATABASE=1 makes every start
// run them again.
struct AppServerDemoDatabase {
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    bool tried = false;
};

QString appServerDemoDatabase()
{
    static AppServerDemoDatabase made;
    if (made.tried) return made.path;
    made.tried = true;
    if (qEnvironmentVariableIntValue("FENNARO_TEST_FRESH_DATABASE") != 0) return {};
    made.dir = std::make_unique<QTemporaryDir>();
    if (!made.dir->isValid()) return {};
    const QString path = made.dir->filePath(QStringLiteral("demo.db"));
    {
        AppServerProcess maker;
        if (!maker.start(path)) return {};
        // Ended as a person ends it: the server closes its database.
        maker.signalAndWait(SIGTERM);
    }
    // Everything in the one file, whatever the server left in its log.
    const QString name = QStringLiteral("appserver-demo-database");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        bool ok = db.open();
        if (ok) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        db.close();
        if (!ok) {
            QSqlDatabase::removeDatabase(name);
            return {};
        }
    }
    QSqlDatabase::removeDatabase(name);
    made.path = path;
    return made.path;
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
