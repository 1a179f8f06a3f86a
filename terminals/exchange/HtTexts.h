#pragma once
// The exchange's texts: translation keys with their Danish defaults, translated
// under the exchange window's name.

#include "HtError.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace fennaro::terminals {

inline const QString kHtWindowName = QStringLiteral("frmUpdateHT");

// Every key of the exchange with its default text (registered in harvest mode).
const QList<QPair<QString, QString>>& htDefaultTexts();
QString htDefaultText(const QString& key);

// Translates a key; the default translator is the process's language strings.
using HtTranslator = std::function<QString(const QString& key)>;
HtTranslator defaultHtTranslator();

// The values put in one pass: "%1" to "%9" by number, "%s" (the older texts) in turn; a
// value holding "%2" stays as it is. A mark without its value stays too.
QString htFill(const QString& text, const QStringList& args);
// A text of the terminal files or of the exchange in words, its values translated in turn.
QString htTranslate(const HtText& text, const HtTranslator& translate);
// The end of an exchange that left something behind: how many registrations were refused and
// how many trials held back, each count in the singular when it is one.
QString htIncompleteText(const HtTranslator& translate, int refused, int heldBack);

} // namespace fennaro::terminals
