#pragma once
// Qt's own texts (the standard buttons of every question, file dialogs, the
// text fields' menus) in the session's language: Qt's translations as Debian
// ships them, and our own texts where Debian has none for the language
// (Norwegian, and Swedish, whose file predates the standard buttons).

#include <QString>

namespace fennaro {

// languageId: the session's language ("da", "en", "no", "sv"). Replaces what
// the last call installed.
void installQtTranslations(const QString& languageId);

// Our own text of one of Qt's (a standard button, the file dialog, a text
// field's menu) for a language Debian has no Qt file for; empty when none.
QString ownQtText(const QString& languageId, const char* context, const char* sourceText);

} // namespace fennaro
