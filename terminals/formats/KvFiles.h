#pragma once
// The command file Command.kv and result file Result.kv through which the
// program drives the communication program: ANSI text lines ended by CR LF.
// The command file is the hand-over: the program writes one only when the last
// is gone, and reads the result file only after the command file is gone. Both
// sides write their file whole (a temporary file renamed into place), so neither
// reads the other's file half-written.

#include "HtError.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace fennaro::terminals {

QString CommandsFileName(const QString& workingDir); // <dir>/Command.kv
QString ResultsFileName(const QString& workingDir);  // <dir>/Result.kv

QByteArray encodeKvLines(const QStringList& lines); // ANSI, every line ended by CR LF
QStringList decodeKvLines(const QByteArray& bytes); // CR LF or LF; a last line without one counts

// Writes the file whole; false (error filled) when it cannot.
bool writeKvFileWhole(const QString& path, const QStringList& lines, HtText* error = nullptr);

// ---- the program's side ----
// "COM3" sends "3": the fourth character of the port setting.
QString portDigit(const QString& portSetting);
QString connectCommand(int terminalnr, const QString& port, const QString& baudrate, const QString& timeout);
QStringList connectBatch(const QString& display, const QString& connectCommand);
QStringList readAllBatch(const QString& display, const QString& htPath);
QStringList emergencyBatch();
// "DEL M:\maal\led\NAME" for a file read into the local tree (command-line form).
QString delCommand(const QString& localCommandPath, const QString& htPath);
// "Copy LOC::.\htdata\led\NAME REM::m:\Led\NAME".
QString copyCommand(const QString& htPath, const QString& localFolder, const QString& name,
                    const QString& terminalFolder);

// Removes a result file of an earlier batch, then places the command file, so a
// result found after the command file is gone always answers this batch.
bool writeCommandFile(const QString& workingDir, const QStringList& lines, HtText* error = nullptr);
bool commandPending(const QString& workingDir);
// The result lines; nullopt when the file is missing or cannot be read (the
// synchronisation failure of the exchange).
std::optional<QStringList> readResultFile(const QString& workingDir);

// What a result file says.
enum class KvError { None, WrongCom, Timeout, Cancelled, Discon, Epath, ErrorNo, WrongTerminal };
struct KvResult {
    KvError error = KvError::None;
    QString errorNumber; // ErrorNo and WrongTerminal: the text from the seventh character
    QString errorLine;
    QStringList readPaths; // every "Read" line's path, in order
    bool none = false;     // a line "None" (any case)
};
KvResult scanResult(const QStringList& lines);
// The translation key of the error's message ("string.msgTimeout", ...).
QString messageKey(KvError error);

// ---- the communication program's side ----
struct KvCommand {
    enum class Kind { Display, Connect, ReadAll, Del, Copy, Stop, StopAndExit, Unknown };
    Kind kind = Kind::Unknown;
    QStringList args; // Connect: nr, port, baud, timeout; ReadAll: path; Del: path; Copy: local, remote
    QString line;
};
// The first line of a batch is its display text; the rest are commands.
QList<KvCommand> parseCommandFile(const QStringList& lines);

} // namespace fennaro::terminals
