#pragma once
// Text conversion for the terminal files: the OEM page the terminal reads and the
// ANSI page of the command/result files. Table-based, so it does not depend on
// which codecs the Qt build happens to carry.

#include <QByteArray>
#include <QString>

namespace fennaro::terminals {

enum class CodePage { Oem850, Oem865, Ansi1252 };

// The machine's OEM page: 850 on Danish, Norwegian and Swedish Windows; 865 is the
// older Nordic page some terminals were set up with. Both agree on æøåÆØÅäöÄÖ.
enum class OemCodePage { Cp850, Cp865 };
void setOemCodePage(OemCodePage page);
OemCodePage oemCodePage();
CodePage currentOem();

// One byte per character; a character the page lacks becomes '?'.
QByteArray encodeText(const QString& text, CodePage page);
QString decodeText(const QByteArray& bytes, CodePage page);

QByteArray toOem(const QString& text);
QString fromOem(const QByteArray& bytes);
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);

} // namespace fennaro::terminals
