#pragma once
// The stand-in communication program: it takes the command file the exchange
// writes in the working folder, carries out its batch against the folder that
// stands for the terminal's drive, writes the result file whole and only then
// deletes the command file. Faults can be asked for per batch, so the exchange's
// handling of every result line can be tried.

#include "KvFiles.h"
#include "TerminalDrive.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <optional>

namespace fennaro::kvserver {

enum class BatchKind { Connect, ReadAll, Write, Stop, Other };
QString batchKindName(BatchKind kind);

// One fault to answer with: "wrong-com", "timeout", "cancelled", "discon", "epath",
// "error:<n>", "wrong:<n>" (another terminal), "exit" (the program dies without an
// answer) or "no-result" (the command file goes but no result file comes),
// optionally "@connect", "@readall" or "@write" (default: the connect batch).
struct KvFault {
    QString answer;
    BatchKind batch = BatchKind::Connect;
};
// A comma-separated list of faults; nullopt (error filled) for an unknown one.
std::optional<QList<KvFault>> parseFaults(const QString& spec, QString* error = nullptr);

struct KvServerOptions {
    QString workingDir;
    QString drive;
    std::optional<int> terminal; // the number of the terminal in the cradle; any when unset
    std::optional<int> port;     // the port it is on; any of COM1 to COM4 when unset
    QList<KvFault> faults;
    int pollMs = 50;
    int idleTimeoutMs = 10 * 60 * 1000;
};

class KvServer {
public:
    explicit KvServer(KvServerOptions options);

    enum class Step { Idle, Answered, Exit, Crash };
    // Takes the waiting batch, if a whole one is there.
    Step poll();
    // Polls until a batch closed by "Stop N" or the idle time-out; the exit code.
    int run();

    // Carries out one batch's commands; the result lines. exitAfter: closed by "Stop N".
    QStringList carryOut(const QList<terminals::KvCommand>& commands, bool* exitAfter);

private:
    QStringList connect(const QStringList& args);
    QStringList readAll(const QString& root);
    QString del(const QString& terminalPath);
    QString copy(const QString& local, const QString& remote);
    std::optional<KvFault> takeFault(BatchKind kind);
    void log(const QString& line) const;

    KvServerOptions m_options;
    TerminalDrive m_drive;
    bool m_connected = false;
    QElapsedTimer m_idle;
    QElapsedTimer m_incomplete;
};

BatchKind batchKindOf(const QList<terminals::KvCommand>& commands);

} // namespace fennaro::kvserver
