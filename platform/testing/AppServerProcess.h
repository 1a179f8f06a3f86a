#pragma once
// A real fennaro-appserver process for integration tests: started from
// FENNARO_BIN_DIR with --port 0 --print-port --test-hooks and a database in a
// temporary folder, on 127.0.0.1; killed when the fixture goes. Every wait is
// bounded, each bound scaled for the machine (Patience.h).

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace fennaro::testing {

class AppServerProcess {
public:
    AppServerProcess();
    ~AppServerProcess();
    AppServerProcess(const AppServerProcess&) = delete;
    AppServerProcess& operator=(const AppServerProcess&) = delete;

    // Starts the server and reads its port (waits at most patientMs(timeoutMs)). False with
    // errorString() on failure. dbPath empty: a new database in the temporary folder.
    bool start(const QString& dbPath = QString(), int timeoutMs = 20000, const QStringList& extraArgs = {});
    // Kills the server at once (a lost server, as the client sees it).
    void kill();
    // Starts it again on the same database (a new port).
    bool restart(int timeoutMs = 20000);
    // Kills it and starts it again on the same database and the same port (a link that drops while
    // the server comes back where the client reached it); after kill(), on the port it last had.
    bool restartOnSamePort(int timeoutMs = 20000);

    bool isRunning() const;
    qint64 pid() const;
    // Sends the signal and waits (at most patientMs(timeoutMs)) for the server to end.
    // True when it ended by itself with exit code 0.
    bool signalAndWait(int signal, int timeoutMs = 10000);
    quint16 port() const { return m_port; }
    quint16 webPort() const { return m_webPort; } // 0 unless started with "--web-port"
    QString dbPath() const { return m_dbPath; }
    QString tempDir() const { return m_dir ? m_dir->path() : QString(); }
    QString errorString() const { return m_error; }
    // What the server stored: the first value of the first row a query on its database file
    // answers (the server itself runs no statement it does not know). A statement that does not
    // run fails the test.
    QVariant storedValue(const QString& sql, const QVariantList& params = {}) const;
    static QString executable();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_dbPath;
    QStringList m_extraArgs;
    quint16 m_port = 0;
    quint16 m_samePort = 0; // the port the next start takes; 0: any
    quint16 m_lastPort = 0; // the port of the server last killed
    quint16 m_webPort = 0;
    QString m_error;
};

} // namespace fennaro::testing
