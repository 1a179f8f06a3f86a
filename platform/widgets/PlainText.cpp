#include "PlainText.h"

#include <QLabel>
#include <QLineEdit>

namespace fennaro {

QString oneLine(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return out;
}

void showPersonsText(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    QSizePolicy p = label->sizePolicy();
    p.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(p);
    label->setMinimumWidth(1);
}

void keepOneLine(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        const QString flat = oneLine(text);
        if (flat == text) return;
        const int cursor = edit->cursorPosition();
        edit->setText(flat);
        edit->setCursorPosition(cursor);
    });
    if (oneLine(edit->text()) != edit->text()) edit->setText(oneLine(edit->text()));
}

} // namespace fennaro
