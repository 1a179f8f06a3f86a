/*
 * Runs the communication program as a child process owned by this object and hands the file
 * exchange to the KvFiles functions on the working folder. start launches the program and the
 * destructor ends it. Writing a command, checking whether one is pending, reading the result and
 * removing the command only touch files, so they work whether or not the program runs.
 */
#include "KvChannel.h"

#include "KvFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace fennaro::terminals {

// An empty program falls back to defaultProgram, so a caller can pass extra arguments without
// naming the program.
KvProcessChannel::KvProcessChannel(QString workingDir, QString program, QStringList arguments)
    : m_dir(std::move(workingDir)), m_program(program.isEmpty() ? defaultProgram() : std::move(program)),
      m_arguments(std::move(arguments))
{
}

KvProcessChannel::~KvProcessChannel()
{
    // A program still running after its last batch is given its "Stop N" by the exchange;
    // one that hangs is not left behind.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // The program gets up to three seconds to exit by itself; after that it is killed and
        // given one more second before the QProcess object goes away with the channel.
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
}

QString KvProcessChannel::defaultProgram()
{
    const QString dir = qEnvironmentVariableIsSet("FENNARO_BIN_DIR") ? qEnvironmentVariable("FENNARO_BIN_DIR")
                                                                     : QCoreApplication::applicationDirPath();
    return QDir(dir).filePath(QStringLiteral("kvserver"));
}

bool KvProcessChannel::start(QString* error)
{
    if (isRunning()) return true;
    m_process = std::make_unique<QProcess>();
    m_process->setWorkingDirectory(m_dir);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // The working folder always goes first as --dir, ahead of any extra arguments.
    m_process->start(m_program, QStringList{QStringLiteral("--dir"), m_dir} + m_arguments);
    if (!m_process->waitForStarted(5000)) {
        // The person is told the number; the platform's reason (in English) goes to the log.
        qWarning("cannot start %s: %s", qPrintable(m_program), qPrintable(m_process->errorString()));
        // The text is the QProcess::ProcessError value. Resetting makes isRunning false, so a
        // later start tries again from scratch.
        if (error) *error = QString::number(int(m_process->error()));
        m_process.reset();
        return false;
    }
    return true;
}

bool KvProcessChannel::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool KvProcessChannel::writeCommand(const QStringList& lines, HtText* error)
{
    return writeCommandFile(m_dir, lines, error);
}

bool KvProcessChannel::commandPending() const
{
    return terminals::commandPending(m_dir);
}

std::optional<QStringList> KvProcessChannel::readResult()
{
    return readResultFile(m_dir);
}

void KvProcessChannel::removeCommand()
{
    QFile::remove(CommandsFileName(m_dir));
}

} // namespace fennaro::terminals
