#pragma once
// The real program, run as a person starts it, against a stand-in server started with
// its web part (--web-port 0): signed in through the sign-in page by a script the
// program runs on the page under its test switch, its test log read line by line.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace fennaro::testing {

class AppServerProcess;

struct ProgramRun {
    QStringList lines; // the test log (of a restarted program too)
    int exitCode = -2; // -1: it did not end normally
    qint64 pid = 0;    // the first program's process

    // Runs the program signing in as user/password against server, whose sign-in realm is
    // realm (server_settings signInAudience). stopOn: a log line after which the program is ended (it would wait for a
    // person). With extra environment, a program the first one starts (a restart) is waited for too.
    static ProgramRun run(const AppServerProcess& server, const QString& realm, const QString& user,
                          const QString& password, const QString& stopOn = QString(),
                          const QList<QPair<QString, QString>>& extraEnv = {});
    // A restart after a lost connection while the register is open and its window will not close
    // (its save cannot reach the server), signed in as user: the server's keep-alive answers that
    // the connection is lost for the run.
    static ProgramRun restartAfterALostConnection(const AppServerProcess& server, const QString& realm,
                                                  const QString& user);
    // Checks a run of restartAfterALostConnection: one message, the old program gone, the new one
    // signed in and ended.
    void expectTheRestartEndedTheOldProgram() const;
    // Whether the process of the first program still runs as this program.
    bool stillRuns() const;
    QString joined() const { return lines.join(QStringLiteral(" | ")); }
};

} // namespace fennaro::testing
