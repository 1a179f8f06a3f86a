#pragma once
// A person's text stays as typed: a label that shows it never reads it as markup
// nor grows its window to fit it, and a one-line field takes one line (a pasted tab
// or line break becomes a blank).

#include <QString>

class QLabel;
class QLineEdit;

namespace fennaro {

// The text with every tab, line break and other control character as one blank.
QString oneLine(const QString& text);

// A column title on one line: a break after a hyphen joins the word ("Grundop-~lysninger" is
// "Grundoplysninger"), any other break becomes a blank.
QString oneLineTitle(const QString& title);

// The label shows its text as plain text, cut at the window's edge rather than widening it.
void showPersonsText(QLabel* label);

// The field keeps its text on one line, whatever is typed or pasted into it.
void keepOneLine(QLineEdit* edit);

} // namespace fennaro
