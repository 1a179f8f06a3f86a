#pragma once
// The channel to the communication program: the command and result files in the
// working folder, and the program itself, started by us and watched as our own
// process (another program of the same kind does not count as ours).

#include "HtError.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QProcess;

namespace fennaro::terminals {

class IKvChannel {
public:
    virtual ~IKvChannel() = default;
    virtual QString workingDir() const = 0;
    // The communication program's path.
    virtual QString program() const = 0;
    // Starts the communication program from the working folder; false with *error (the
    // platform's return value) when it cannot.
    virtual bool start(QString* error) = 0;
    // Our communication program still runs.
    virtual bool isRunning() const = 0;
    // Removes an old result, then places the command file whole.
    virtual bool writeCommand(const QStringList& lines, HtText* error) = 0;
    virtual bool commandPending() const = 0;
    virtual std::optional<QStringList> readResult() = 0;
    virtual void removeCommand() = 0;
};

// The production channel: kvserver started as a child process.
class KvProcessChannel final : public IKvChannel {
public:
    // program: the communication program (default: kvserver beside this executable).
    explicit KvProcessChannel(QString workingDir, QString program = QString(), QStringList arguments = {});
    ~KvProcessChannel() override;

    QString workingDir() const override { return m_dir; }
    QString program() const override { return m_program; }
    bool start(QString* error) override;
    bool isRunning() const override;
    bool writeCommand(const QStringList& lines, HtText* error) override;
    bool commandPending() const override;
    std::optional<QStringList> readResult() override;
    void removeCommand() override;

    static QString defaultProgram();

private:
    QString m_dir;
    QString m_program;
    QStringList m_arguments;
    std::unique_ptr<QProcess> m_process;
};

} // namespace fennaro::terminals
