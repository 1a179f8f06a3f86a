/*
 * Flattens text onto one line and sets widgets up to show a person's text; keepOneLine reapplies
 * oneLine on each edit.
 */
#include "PlainText.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace fennaro {

QString oneLine(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return out;
}

QString oneLineTitle(const QString& title)
{
    // A tilde breaks like CR or LF; the hyphen rule runs first, so "ab-~cd" gives "abcd", not "ab-
    // cd".
    static const QRegularExpression hyphenBreak(QStringLiteral("-\\s*[~\\r\\n]+\\s*"));
    static const QRegularExpression lineBreak(QStringLiteral("\\s*[~\\r\\n]+\\s*"));
    QString t = title;
    t.replace(hyphenBreak, QString());
    t.replace(lineBreak, QStringLiteral(" "));
    return t.trimmed();
}

void showPersonsText(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    QSizePolicy p = label->sizePolicy();
    // With an ignored horizontal policy and a minimum width of 1, the layout may shrink the label,
    // so long text is cut.
    p.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(p);
    label->setMinimumWidth(1);
}

void keepOneLine(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        const QString flat = oneLine(text);
        // setText emits textChanged again; this early return ends that second round. oneLine swaps
        // character for character, so the saved cursor stays valid.
        if (flat == text) return;
        const int cursor = edit->cursorPosition();
        edit->setText(flat);
        edit->setCursorPosition(cursor);
    });
    // The connection sees only later changes, so text already present is flattened once here.
    if (oneLine(edit->text()) != edit->text()) edit->setText(oneLine(edit->text()));
}

} // namespace fennaro
