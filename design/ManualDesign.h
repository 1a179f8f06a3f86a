#pragma once
// Manual design exchange without widgets: the proposed file name, the checks on
// a chosen file (in use by another program, too large to be a design) and the
// translation of the server's findings. The CSV layout itself is the server's.

#include <QString>

#include <functional>

namespace fennaro {

// A design of a few thousand plots is far below this; anything larger is not one.
constexpr qint64 kMaxManualDesignFileBytes = 2 * 1024 * 1024;

// Plan number and serial number with nothing between them, and ".csv".
QString manualDesignFileName(const QString& plannr, const QString& lbnr);

// The file is open in another program: it cannot be opened for reading and
// writing, another process holds a lock on it, or an office program's lock file
// lies beside it (".~lock.<name>#" or "~$<name>").
bool manualDesignFileInUse(const QString& path);

// How the server's findings of a file begin: the marker of the first finding.
inline constexpr char kImportFindingsMarker[] = "Error number ";

// The server's findings with every marker replaced by the text of its key
// (text(key)), marker after marker; a marker matches only whole, so
// "Errorcode: 1" leaves "Errorcode: 11" to its own key.
QString translateImportFindings(const QString& findings, const std::function<QString(const QString&)>& text);

} // namespace fennaro
