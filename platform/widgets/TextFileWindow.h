#pragma once
// A file shown as the desktop shows it; where the desktop has no program for it (a machine
// without a desktop file opener), a text file opens in a read-only window of the program's own.

#include <QString>

class QWidget;

namespace fennaro {

// A file the program's own window can show: plain text by its extension.
bool isPlainTextFile(const QString& path);
// True when the desktop or the program's window shows the file; false when neither could (the
// caller then names where the file was written).
bool showFileOrText(const QString& path, const QString& title, QWidget* parent = nullptr);

} // namespace fennaro
