#pragma once
// The program's start and end, in their fixed order: title and version, the
// standard services, the global registry, the common data module, the login,
// the version check, the start-up window (language strings, latest norm
// change), the launcher as main window, the message loop, then an orderly
// teardown. Every step runs under the exception processor; the silent abort
// ends the program without a message.
//
// Development runs: FENNARO_PROGRAM_DIR names the folder that holds fennaro.ini
// and connection.ini in place of the program's own folder.
//
// Test automation (only with the switch "e2etest"): FENNARO_E2E_LOG names a
// file that gets one line per message, download dialog, sign-in page report
// and the launcher's buttons; FENNARO_E2E_SCRIPT names a script run on every
// sign-in page. Messages and the download dialog are then logged, not shown,
// and the program ends once the launcher has been shown. With FENNARO_E2E_RESTART
// set it opens the register instead, whose window will not close, and finds the
// connection lost: the restart must end it all the same; the program it starts
// (switch "restart") logs "restarted" and ends as above.

#include <QStringList>
#include <functional>
#include <memory>

namespace fennaro {

class TdtmCommon;
class TfrmStartMain;

class TFennaroStartup {
public:
    explicit TFennaroStartup(const QStringList& arguments);
    ~TFennaroStartup();

    // Runs the program to its end; the process exit code.
    int run();
    // The program's modules set their window factories on the launcher here.
    std::function<void(TfrmStartMain&)> wireModules;

private:
    int runSteps();
    void log(const QString& line);
    void loseConnectionWithModuleOpen(TfrmStartMain& launcher, TdtmCommon& dm);

    QStringList m_arguments;
    bool m_e2e = false;
    QString m_e2eLog;
    std::unique_ptr<TdtmCommon> m_dm;
};

} // namespace fennaro
