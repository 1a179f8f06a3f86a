/*
 * Builds, writes, reads and interprets the CR LF line files through which the program and the
 * communication program hand batches back and forth. On the program's side the helpers compose the
 * lines of a batch, writeCommandFile places it, and commandPending reports it as waiting. Once it
 * is gone, readResultFile and scanResult turn the answer into one error, the read paths and a
 * "None" flag. messageKey maps that error to a text key. parseCommandFile reads the same batch on
 * the communication program's side, and both sides pass their bytes through encodeKvLines and
 * decodeKvLines.
 */
#include "KvFiles.h"

#include "HtCodePage.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace fennaro::terminals {

QString CommandsFileName(const QString& workingDir)
{
    return QDir(workingDir).filePath(QStringLiteral("Command.kv"));
}
QString ResultsFileName(const QString& workingDir)
{
    return QDir(workingDir).filePath(QStringLiteral("Result.kv"));
}

QByteArray encodeKvLines(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines)
        out += toAnsi(line) + "\r\n";
    return out;
}

QStringList decodeKvLines(const QByteArray& bytes)
{
    QStringList lines;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        // Splits only on LF. A final LF yields no empty last line, because pos then equals the
        // size and the loop ends. So "a\r\n\nb" gives "a", "" and "b", and an empty input gives no
        // lines.
        qsizetype lf = bytes.indexOf('\n', pos);
        qsizetype end = lf < 0 ? bytes.size() : lf;
        qsizetype stop = end;
        // Only a CR right before the split point is dropped; a CR elsewhere stays in the line.
        if (stop > pos && bytes.at(stop - 1) == '\r') --stop;
        lines.append(fromAnsi(bytes.mid(pos, stop - pos)));
        pos = end + 1;
    }
    return lines;
}

bool writeKvFileWhole(const QString& path, const QStringList& lines, HtText* error)
{
    QSaveFile file(path);
    // A QSaveFile that is not committed leaves any file already at path as it was. The error text
    // is taken before the object goes out of scope.
    if (!file.open(QIODevice::WriteOnly) || file.write(encodeKvLines(lines)) < 0 || !file.commit()) {
        if (error) *error = HtText(HtKey::KanIkkeSkrive, {QDir::toNativeSeparators(path), file.errorString()});
        return false;
    }
    return true;
}

QString portDigit(const QString& portSetting)
{
    // A setting shorter than four characters gives an empty string.
    return portSetting.mid(3, 1);
}

QString connectCommand(int terminalnr, const QString& port, const QString& baudrate, const QString& timeout)
{
    // The three strings are filled in one pass, so a "%" inside port is never taken as a marker.
    return QStringLiteral("Connect %1 %2 %3 %4").arg(terminalnr).arg(port, baudrate, timeout);
}

QStringList connectBatch(const QString& display, const QString& connect)
{
    return {display, connect, QStringLiteral("STOP")};
}

QStringList readAllBatch(const QString& display, const QString& htPath)
{
    QString root = htPath;
    // Only one trailing backslash is removed.
    if (root.endsWith(QLatin1Char('\\'))) root.chop(1);
    return {display, QStringLiteral("ReadAll ") + root, QStringLiteral("STOP")};
}

QStringList emergencyBatch()
{
    return {QStringLiteral("Stopper server"), QStringLiteral("STOP N")};
}

QString delCommand(const QString& localCommandPath, const QString& htPath)
{
    QString rest = localCommandPath;
    // Removes the first case-insensitive match of htPath wherever it stands. With htPath
    // ".\htdata\", ".\htdata\maal\led\X" becomes "DEL M:\maal\led\X". Without a match, the whole
    // path follows "M:\".
    const qsizetype at = rest.indexOf(htPath, 0, Qt::CaseInsensitive);
    if (at >= 0) rest.remove(at, htPath.size());
    return QStringLiteral("DEL M:\\") + rest;
}

QString copyCommand(const QString& htPath, const QString& localFolder, const QString& name,
                    const QString& terminalFolder)
{
    // No separator is inserted, so each folder must end with its own backslash.
    return QStringLiteral("Copy LOC::") + htPath + localFolder + name + QStringLiteral(" REM::") + terminalFolder +
           name;
}

bool writeCommandFile(const QString& workingDir, const QStringList& lines, HtText* error)
{
    const QString result = ResultsFileName(workingDir);
    // If an old result cannot be removed, no command file is written.
    if (QFile::exists(result) && !QFile::remove(result)) {
        if (error) *error = HtText(HtKey::KanIkkeFjerneResultat, {QDir::toNativeSeparators(result)});
        return false;
    }
    return writeKvFileWhole(CommandsFileName(workingDir), lines, error);
}

bool commandPending(const QString& workingDir)
{
    return QFile::exists(CommandsFileName(workingDir));
}

std::optional<QStringList> readResultFile(const QString& workingDir)
{
    QFile file(ResultsFileName(workingDir));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return decodeKvLines(file.readAll());
}

KvResult scanResult(const QStringList& lines)
{
    KvResult r;
    // Only the first error line is kept. Lines after it still add read paths.
    const auto setError = [&](KvError e, const QString& line, const QString& number = {}) {
        if (r.error == KvError::None) {
            r.error = e;
            r.errorLine = line;
            r.errorNumber = number;
        }
    };
    for (const QString& line : lines) {
        // Exact words are tested before the prefixes, so "Wrong COM" is WrongCom and not
        // WrongTerminal. The mid(6) and mid(5) calls skip "Error ", "Wrong " and "Read ": "Error
        // 12" gives the number "12".
        if (line == QLatin1String("Wrong COM"))
            setError(KvError::WrongCom, line);
        else if (line == QLatin1String("Timeout"))
            setError(KvError::Timeout, line);
        else if (line == QLatin1String("Cancelled"))
            setError(KvError::Cancelled, line);
        else if (line == QLatin1String("Discon"))
            setError(KvError::Discon, line);
        else if (line == QLatin1String("Epath"))
            setError(KvError::Epath, line);
        else if (line.startsWith(QLatin1String("Error")))
            setError(KvError::ErrorNo, line, line.mid(6));
        else if (line.startsWith(QLatin1String("Wrong")))
            setError(KvError::WrongTerminal, line, line.mid(6));
        else if (line.startsWith(QLatin1String("Read")))
            r.readPaths.append(line.mid(5));
        else if (line.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
            r.none = true;
    }
    return r;
}

QString messageKey(KvError error)
{
    switch (error) {
    case KvError::None:
        return {};
    case KvError::WrongCom:
        return QStringLiteral("string.msgForkertCom");
    case KvError::Timeout:
    // Timeout and Discon are told with the same message.
    case KvError::Discon:
        return QStringLiteral("string.msgTimeout");
    case KvError::Cancelled:
        return QStringLiteral("string.msgCancelled");
    case KvError::Epath:
        return QStringLiteral("string.msgForkertSti");
    case KvError::ErrorNo:
        return QStringLiteral("string.msgErrorNo");
    case KvError::WrongTerminal:
        return QStringLiteral("string.msgForkertTerminal");
    }
    return {};
}

QList<KvCommand> parseCommandFile(const QStringList& lines)
{
    QList<KvCommand> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        KvCommand c;
        c.line = line;
        // The first line is the display text even when it is blank or looks like a command.
        if (i == 0) {
            c.kind = KvCommand::Kind::Display;
            c.args = {line};
            out.append(c);
            continue;
        }
        const QString t = line.trimmed();
        // Blank lines are dropped. An unrecognised verb is kept with Kind::Unknown and its line.
        if (t.isEmpty()) continue;
        const QStringList words = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.first().toUpper();
        if (verb == QLatin1String("CONNECT")) {
            c.kind = KvCommand::Kind::Connect;
            c.args = words.mid(1);
        } else if (verb == QLatin1String("READALL")) {
            c.kind = KvCommand::Kind::ReadAll;
            // The argument is the whole rest of the line, so a path with inner blanks stays whole.
            c.args = {t.mid(words.first().size()).trimmed()};
        } else if (verb == QLatin1String("DEL")) {
            c.kind = KvCommand::Kind::Del;
            c.args = {t.mid(words.first().size()).trimmed()};
        } else if (verb == QLatin1String("COPY")) {
            // Copy LOC::<local> REM::<remote>
            const qsizetype loc = t.indexOf(QLatin1String("LOC::"), 0, Qt::CaseInsensitive);
            const qsizetype rem = t.indexOf(QLatin1String(" REM::"), 0, Qt::CaseInsensitive);
            // The +5 skips "LOC::" and the +6 skips " REM::": "Copy LOC::a\b REM::m:\c" gives
            // "a\b" and "m:\c". Without " REM::" after "LOC::", the line stays Unknown.
            if (loc >= 0 && rem > loc) {
                c.kind = KvCommand::Kind::Copy;
                c.args = {t.mid(loc + 5, rem - loc - 5), t.mid(rem + 6)};
            }
        } else if (verb == QLatin1String("STOP")) {
            // Only "STOP N" (any case) asks the communication program to exit; any other second
            // word is a plain Stop.
            const bool exitAfter =
                words.size() > 1 && words.at(1).compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
            c.kind = exitAfter ? KvCommand::Kind::StopAndExit : KvCommand::Kind::Stop;
        }
        out.append(c);
    }
    return out;
}

} // namespace fennaro::terminals
