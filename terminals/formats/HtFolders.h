#pragma once
// The local folder tree the terminal files are built in and read back into, its
// terminal-side names, and the confinement of paths that come back from the
// communication program.

#include "HtCodes.h"
#include "HtError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace fennaro::terminals {

// ".\htdata\": the local root relative to the working folder, as the command
// lines name it.
QString htPath();
QString htRootName(); // "htdata"

struct HtFolder {
    QString local;    // relative to the root, with '\' separators and a trailing '\' ("mp\sup\"); "" for the root
    QString terminal; // on the terminal's drive as the copy commands name it ("m:\mp\sup\")
};
// The root and its ten sub-folders, parents before children.
const QList<HtFolder>& htFolders();

// Creates the root and its sub-folders under workingDir where missing.
// Returns false (error filled) when a folder cannot be made.
bool ensureHtTree(const QString& workingDir, HtText* error = nullptr);
// Deletes every file in the tree (the folders stay).
bool clearHtTree(const QString& workingDir, HtText* error = nullptr);

// The real path of a local tree path in command-line form (".\htdata\led\X").
// Empty when the path leaves the tree or does not begin with the root; error says why.
QString resolveHtPath(const QString& workingDir, const QString& commandPath, HtText* error = nullptr);
// A real file under the tree in command-line form (".\htdata\led\X").
QString commandPathOf(const QString& workingDir, const QString& realPath);

// A file the communication program reported as read from the terminal: confined to
// the tree, named as a per-trial file, and not larger than any terminal file can be.
constexpr qint64 kMaxHtFileBytes = 4 * 1024 * 1024;
struct ReturnedFile {
    QString commandPath; // as reported (".\htdata\maal\led\0001E240.001")
    QString realPath;
    QString folder; // its local folder ("maal\led\"), lower-case
    PlanLbNr trial; // from its name
    QByteArray bytes;
};
// Refuses (HtFileError) a path outside the tree, a name that is no per-trial name,
// a missing or unreadable file and one above maxBytes.
ReturnedFile readReturnedFile(const QString& workingDir, const QString& reportedPath,
                              qint64 maxBytes = kMaxHtFileBytes);

} // namespace fennaro::terminals
