/*
 * Serves the exchange's command file the way the terminal's communication program would. poll
 * reads the command file from the working folder and waits until the file ends in a STOP line. It
 * then classifies the batch and either answers with a fault taken from the options or runs each
 * command through carryOut against the TerminalDrive. The result file is removed before a batch is
 * handled and written whole afterwards, and only then is the command file deleted; the drive's
 * ledger is saved after each batch. m_connected carries the connect state across batches, and run
 * repeats poll until an exit, a crash or the idle time-out.
 */
#include "KvServer.h"

#include "HtFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

namespace fennaro::kvserver {

using terminals::KvCommand;

// Gives the lowercase name used in log lines; for the connect, readall and write kinds it matches
// the words parseFaults accepts after '@'.
QString batchKindName(BatchKind kind)
{
    switch (kind) {
    case BatchKind::Connect:
        return QStringLiteral("connect");
    case BatchKind::ReadAll:
        return QStringLiteral("readall");
    case BatchKind::Write:
        return QStringLiteral("write");
    case BatchKind::Stop:
        return QStringLiteral("stop");
    case BatchKind::Other:
        return QStringLiteral("other");
    }
    return {};
}

// Splits the spec on commas, dropping empty items, and splits each item on '@' into an answer and
// an optional batch kind. Example: "timeout, Error:5@Write" gives {timeout, Connect} and {error:5,
// Write}. An item with two '@', or with an unknown answer or kind, stops parsing and returns
// nullopt with that item named in error. An empty spec gives an empty list.
std::optional<QList<KvFault>> parseFaults(const QString& spec, QString* error)
{
    QList<KvFault> faults;
    for (const QString& item : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        KvFault f;
        const QStringList parts = item.trimmed().split(QLatin1Char('@'));
        f.answer = parts.first().toLower();
        const bool numbered =
            f.answer.startsWith(QLatin1String("error:")) || f.answer.startsWith(QLatin1String("wrong:"));
        // Answers that take no number; poll handles "exit" and "no-result" before any result line
        // is made.
        static const QStringList plain = {"wrong-com", "timeout", "cancelled", "discon", "epath", "exit", "no-result"};
        bool ok = plain.contains(f.answer);
        // For "error:" and "wrong:", ok depends only on whether the rest is an integer, so
        // "error:x" is refused and "error:12" is accepted.
        if (numbered) {
            f.answer.mid(6).toInt(&ok);
        }
        if (ok && parts.size() == 2) {
            const QString b = parts.at(1).toLower();
            if (b == QLatin1String("connect"))
                f.batch = BatchKind::Connect;
            else if (b == QLatin1String("readall"))
                f.batch = BatchKind::ReadAll;
            else if (b == QLatin1String("write"))
                f.batch = BatchKind::Write;
            else
                ok = false;
        } else if (parts.size() > 2) {
            ok = false;
        }
        if (!ok) {
            if (error) *error = QStringLiteral("unknown fault \"%1\"").arg(item);
            return std::nullopt;
        }
        faults.append(f);
    }
    return faults;
}

// The first Connect, ReadAll, Del/Copy or Stop command decides the kind, and other commands such
// as Display or Unknown are passed over. Example: Display, Copy, Stop gives Write. A batch with
// none of these is Other, which no fault can name.
BatchKind batchKindOf(const QList<KvCommand>& commands)
{
    for (const KvCommand& c : commands) {
        switch (c.kind) {
        case KvCommand::Kind::Connect:
            return BatchKind::Connect;
        case KvCommand::Kind::ReadAll:
            return BatchKind::ReadAll;
        case KvCommand::Kind::Del:
        case KvCommand::Kind::Copy:
            return BatchKind::Write;
        case KvCommand::Kind::Stop:
        case KvCommand::Kind::StopAndExit:
            return BatchKind::Stop;
        default:
            break;
        }
    }
    return BatchKind::Other;
}

KvServer::KvServer(KvServerOptions options) : m_options(std::move(options)), m_drive(m_options.drive)
{
    // Starts the idle clock at construction, so run can time out even if no batch ever arrives.
    m_idle.start();
}

void KvServer::log(const QString& line) const
{
    std::fprintf(stderr, "kvserver: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Removes and returns the first listed fault for this kind. Each fault therefore answers one
// batch, and several faults for one kind answer successive batches in list order.
std::optional<KvFault> KvServer::takeFault(BatchKind kind)
{
    for (qsizetype i = 0; i < m_options.faults.size(); ++i)
        if (m_options.faults.at(i).batch == kind) return m_options.faults.takeAt(i);
    return std::nullopt;
}

namespace {
// Turns a fault's answer into the result line, so "error:5" becomes "Error 5". "exit" and
// "no-result" map to an empty string, but poll returns before it asks for them.
QString faultLine(const KvFault& f)
{
    if (f.answer == QLatin1String("wrong-com")) return QStringLiteral("Wrong COM");
    if (f.answer == QLatin1String("timeout")) return QStringLiteral("Timeout");
    if (f.answer == QLatin1String("cancelled")) return QStringLiteral("Cancelled");
    if (f.answer == QLatin1String("discon")) return QStringLiteral("Discon");
    if (f.answer == QLatin1String("epath")) return QStringLiteral("Epath");
    if (f.answer.startsWith(QLatin1String("error:"))) return QStringLiteral("Error ") + f.answer.mid(6);
    if (f.answer.startsWith(QLatin1String("wrong:"))) return QStringLiteral("Wrong ") + f.answer.mid(6);
    return {};
}

// Reports whether the first word of the last non-blank line is STOP, in any case. The loop stops
// before index 0, so the first line is never examined and a one-line batch counts as not closed.
bool closed(const QStringList& lines)
{
    for (qsizetype i = lines.size() - 1; i > 0; --i) {
        const QString t = lines.at(i).trimmed();
        if (t.isEmpty()) continue;
        return t.section(QLatin1Char(' '), 0, 0).compare(QLatin1String("STOP"), Qt::CaseInsensitive) == 0;
    }
    return false;
}
} // namespace

KvServer::Step KvServer::poll()
{
    const QString commandFile = terminals::CommandsFileName(m_options.workingDir);
    QFile file(commandFile);
    // No command file, or one that cannot be opened, means nothing is waiting.
    if (!file.open(QIODevice::ReadOnly)) return Step::Idle;
    const QStringList lines = terminals::decodeKvLines(file.readAll());
    file.close();
    // A batch is taken only when its closing line is there; a writer that does not
    // write whole gets a moment to finish.
    if (!closed(lines)) {
        // The wait starts at the first poll that sees the open batch. After 2000 ms the batch is
        // handled anyway and answered with "Error 1" below.
        if (!m_incomplete.isValid()) m_incomplete.start();
        if (m_incomplete.elapsed() < 2000) return Step::Idle;
    }
    // Invalidating lets the next open batch start its own 2000 ms wait. Restarting m_idle counts
    // the idle time-out from this batch.
    m_incomplete.invalidate();
    m_idle.restart();

    const QString resultFile = terminals::ResultsFileName(m_options.workingDir);
    QFile::remove(resultFile); // an answer to an earlier batch must not stand for this one

    const QList<KvCommand> commands = terminals::parseCommandFile(lines);
    const BatchKind kind = batchKindOf(commands);
    // lines.value(0) gives an empty string for an empty file instead of reading out of range.
    log(QStringLiteral("batch %1: %2").arg(batchKindName(kind), lines.value(0)));

    bool exitAfter = false;
    QStringList result;
    // A batch only gets here still open after the 2000 ms wait ran out.
    if (!closed(lines)) {
        result << QStringLiteral("Error 1");
        log(QStringLiteral("the batch has no closing line"));
    } else if (const auto fault = takeFault(kind)) {
        log(QStringLiteral("answering with the fault %1").arg(fault->answer));
        // "exit" leaves the command file in place and writes no result; run then returns 3.
        if (fault->answer == QLatin1String("exit")) return Step::Crash;
        // "no-result" removes the command file without writing a result, and Answered makes run
        // poll again at once.
        if (fault->answer == QLatin1String("no-result")) {
            QFile::remove(commandFile);
            return Step::Answered;
        }
        // A faulted connect batch leaves the server disconnected, so later ReadAll, Del or Copy
        // batches answer "Discon".
        if (kind == BatchKind::Connect) m_connected = false;
        result << faultLine(*fault);
        // A batch ending in Stop N still ends the server after its fault line is written.
        exitAfter = commands.last().kind == KvCommand::Kind::StopAndExit;
    } else {
        result = carryOut(commands, &exitAfter);
    }
    QString error;
    // A ledger that cannot be saved is only logged; the answer is still written.
    if (!m_drive.saveLedger(&error)) log(error);
    terminals::HtText notWritten;
    // If the result file cannot be written, the command file is left in place and run ends with
    // code 3.
    if (!terminals::writeKvFileWhole(resultFile, result, &notWritten)) {
        log(notWritten.debugText());
        return Step::Crash;
    }
    // Removed only after the result file is written; of the earlier returns, only no-result
    // removes it.
    QFile::remove(commandFile);
    for (const QString& r : result)
        log(QStringLiteral("  ") + r);
    return exitAfter ? Step::Exit : Step::Answered;
}

// Returns 0 for a batch closed by Stop N, or when idleTimeoutMs passes without a taken batch, and
// 3 for a crash step. After an answered batch it polls again at once without sleeping; otherwise
// it checks the idle clock and sleeps pollMs.
int KvServer::run()
{
    for (;;) {
        switch (poll()) {
        case Step::Exit:
            return 0;
        case Step::Crash:
            return 3;
        case Step::Answered:
            continue;
        case Step::Idle:
            break;
        }
        if (m_idle.elapsed() > m_options.idleTimeoutMs) {
            log(QStringLiteral("no command for %1 ms; ending").arg(m_options.idleTimeoutMs));
            return 0;
        }
        QThread::msleep(ulong(m_options.pollMs));
    }
}

// Runs the commands in order and collects their lines. A Stop or Stop N ends the batch with
// "Done", and later commands are not run; Stop N also clears the connection and sets *exitAfter.
// Example: a successful connect to terminal 7, a Del of m:\x and then Stop give "Connected 7",
// "Deleted m:\x", "Done".
QStringList KvServer::carryOut(const QList<KvCommand>& commands, bool* exitAfter)
{
    QStringList result;
    *exitAfter = false;
    // Lines that end a batch early. "Wrong COM" counts through its "Wrong" prefix, while
    // "Cancelled", "None", "Read", "Deleted", "Copied" and "Connected" do not.
    const auto failed = [](const QString& line) {
        return line == QLatin1String("Epath") || line == QLatin1String("Discon") || line == QLatin1String("Timeout") ||
               line.startsWith(QLatin1String("Error")) || line.startsWith(QLatin1String("Wrong"));
    };
    for (const KvCommand& c : commands) {
        QStringList lines;
        switch (c.kind) {
        case KvCommand::Kind::Display:
            break;
        case KvCommand::Kind::Connect:
            lines = connect(c.args);
            break;
        case KvCommand::Kind::ReadAll:
            lines = readAll(c.args.value(0));
            break;
        case KvCommand::Kind::Del:
            lines << del(c.args.value(0));
            break;
        case KvCommand::Kind::Copy:
            lines << copy(c.args.value(0), c.args.value(1));
            break;
        case KvCommand::Kind::Stop:
            return result << QStringLiteral("Done");
        case KvCommand::Kind::StopAndExit:
            *exitAfter = true;
            m_connected = false;
            return result << QStringLiteral("Done");
        case KvCommand::Kind::Unknown:
            log(QStringLiteral("unknown command \"%1\"").arg(c.line));
            lines << QStringLiteral("Error 1");
            break;
        }
        result << lines;
        // Only the last line is checked; for a ReadAll that failed part-way, that line is its
        // "Error 5".
        if (!lines.isEmpty() && failed(lines.last())) return result; // the rest of a failed batch is not carried out
    }
    return result;
}

// Expects exactly four arguments, the first being the terminal number and the second the port. The
// port is checked first, so a port of 9 gives "Wrong COM" even with too few arguments, and a port
// outside 1 to 4 or not a number is never accepted. Failures leave m_connected as it was.
QStringList KvServer::connect(const QStringList& args)
{
    bool okNr = false;
    bool okPort = false;
    const int nr = args.value(0).toInt(&okNr);
    const int port = args.value(1).toInt(&okPort);
    if (!okPort || port < 1 || port > 4) return {QStringLiteral("Wrong COM")};
    if (!okNr || args.size() != 4) return {QStringLiteral("Error 1")};
    // A port set in the options that differs from the one asked for, or a missing drive folder,
    // answers Timeout.
    if ((m_options.port && *m_options.port != port) || !m_drive.exists())
        return {QStringLiteral("Timeout")}; // nothing answers on that port
    // A terminal other than the one set in the options answers with the set number; asking for 7
    // with terminal 3 set gives "Wrong 3".
    if (m_options.terminal && *m_options.terminal != nr) return {QStringLiteral("Wrong %1").arg(*m_options.terminal)};
    m_connected = true;
    return {QStringLiteral("Connected %1").arg(nr)};
}

// Copies each new file in the return folders into the local tree root and lists it as "Read
// <root>\<folder>\<name>" with backslashes, e.g. "Read <root>\maal\led\X", or gives "None" when
// nothing is new. root must resolve to exactly the tree root in the working folder, or the answer
// is Epath. A file that cannot be read or written stops the listing with "Error 5" after the lines
// so far.
QStringList KvServer::readAll(const QString& root)
{
    if (!m_connected) return {QStringLiteral("Discon")};
    terminals::HtText error;
    const QString localRoot = terminals::resolveHtPath(m_options.workingDir, root, &error);
    if (localRoot.isEmpty() ||
        QDir::cleanPath(localRoot) !=
            QDir::cleanPath(QDir(m_options.workingDir).absoluteFilePath(terminals::htRootName()))) {
        log(error.isEmpty() ? QStringLiteral("ReadAll names no tree root: ") + root : error.debugText());
        return {QStringLiteral("Epath")};
    }
    QString prefix = root;
    // The trailing backslash is added only when missing, so "r" and "r\" give the same lines.
    if (!prefix.endsWith(QLatin1Char('\\'))) prefix += QLatin1Char('\\');
    QStringList lines;
    for (const QString& folder : m_drive.returnFolders()) {
        // Resolving through the drive matches each folder without regard to case; a folder missing
        // on the drive is skipped.
        const QString driveDir = m_drive.resolve(QStringLiteral("m:\\") + folder);
        const QDir dir(driveDir);
        if (driveDir.isEmpty() || !dir.exists()) continue;
        // Local folders are lowercase, while the Read line keeps the file name as found on the
        // drive.
        const QString localFolder = folder.toLower();
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            const QString from = dir.filePath(name);
            if (!m_drive.isNew(from)) continue;
            QFile in(from);
            if (!in.open(QIODevice::ReadOnly)) return lines << QStringLiteral("Error 5");
            const QString to = localRoot + QLatin1Char('/') + localFolder + QLatin1Char('/') + name;
            QString notWritten;
            if (!writeWhole(to, in.readAll(), &notWritten)) {
                log(notWritten);
                return lines << QStringLiteral("Error 5");
            }
            // Read is not delivered: the file stays new until the PC deletes it or copies
            // its own over it, so a file held back for the next exchange comes again.
            lines << QStringLiteral("Read ") + prefix +
                         QString(localFolder).replace(QLatin1Char('/'), QLatin1Char('\\')) + QLatin1Char('\\') + name;
        }
    }
    if (lines.isEmpty()) lines << QStringLiteral("None");
    return lines;
}

// Answers "Deleted" with the path as given, even when nothing was there or the path is a folder.
// The ledger entry is dropped before the removal, so a file that cannot be removed ("Error 5") is
// offered as new afterwards.
QString KvServer::del(const QString& terminalPath)
{
    if (!m_connected) return QStringLiteral("Discon");
    QString error;
    const QString path = m_drive.resolve(terminalPath, &error);
    if (path.isEmpty()) {
        log(error);
        return QStringLiteral("Epath");
    }
    m_drive.forget(path);
    if (QFileInfo(path).isFile() && !QFile::remove(path)) return QStringLiteral("Error 5");
    return QStringLiteral("Deleted ") + terminalPath;
}

// local is resolved within the working folder and remote on the drive; when the local path fails,
// the remote one is not resolved. An unreadable source gives Error 2 and a failed write gives
// Error 5.
QString KvServer::copy(const QString& local, const QString& remote)
{
    if (!m_connected) return QStringLiteral("Discon");
    terminals::HtText outside;
    QString error;
    const QString from = terminals::resolveHtPath(m_options.workingDir, local, &outside);
    const QString to = from.isEmpty() ? QString() : m_drive.resolve(remote, &error);
    if (from.isEmpty() || to.isEmpty()) {
        log(from.isEmpty() ? outside.debugText() : error);
        return QStringLiteral("Epath");
    }
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("cannot open %1").arg(from));
        return QStringLiteral("Error 2");
    }
    if (!writeWhole(to, in.readAll(), &error)) {
        log(error);
        return QStringLiteral("Error 5");
    }
    // Records the digest of the bytes now on the drive, so ReadAll does not send the file back
    // until the terminal changes it.
    m_drive.recordSynced(to);
    return QStringLiteral("Copied ") + remote;
}

} // namespace fennaro::kvserver
