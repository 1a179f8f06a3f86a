#pragma once
// The exchange's texts: translation keys with their Danish defaults, translated
// under the exchange window's name.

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

} // namespace fennaro::terminals
