#pragma once
// A text field that holds a fixed number of characters.
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>

namespace fennaro {

// What goes beyond `limit` is cut off where it was typed or pasted (the characters just before the
// caret), so the text already there stays as it was and the caret stays where the person left it.
// Answers whether something was cut.
inline bool tpCutTypedBeyond(QPlainTextEdit* edit, int limit)
{
    const int over = int(edit->toPlainText().size()) - limit;
    if (over <= 0) return false;
    QTextCursor c = edit->textCursor();
    const int caret = c.position();
    const int from = caret >= over ? caret - over : limit; // a text set from elsewhere: its end goes
    c.setPosition(from);
    c.setPosition(from + over, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    edit->setTextCursor(c);
    return true;
}

} // namespace fennaro
