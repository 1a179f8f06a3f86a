/*
 * Finds the text a person reads beside an editor. It tries, in order, a label in the editor's
 * window whose buddy is the editor, the label a form layout pairs with it, and the nearest filled
 * cell to its left in a grid layout row. The first label found passes through cleaned().
 */
#include "FieldCaption.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

namespace fennaro {
namespace {

QString cleaned(const QLabel* label)
{
    // Rich text is not cleaned, so it gives no caption.
    if (!label || label->textFormat() == Qt::RichText) return QString();
    QString t = label->text();
    // "&&" is a shown ampersand; a single "&" marks the mnemonic.
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(u'&');
    t.replace(u'\x01', u'&');
    t = t.simplified();
    if (t.endsWith(u':')) t.chop(1);
    return t.trimmed();
}

} // namespace

QString captionBeside(const QWidget* editor)
{
    if (!editor) return QString();
    if (const QWidget* top = editor->window())
        for (const QLabel* l : top->findChildren<QLabel*>())
            if (l->buddy() == editor) {
                // A buddy label whose cleaned text is empty is passed over, so the search goes on.
                if (const QString t = cleaned(l); !t.isEmpty()) return t;
            }
    const QWidget* parent = editor->parentWidget();
    if (!parent || !parent->layout()) return QString();
    if (const auto* form = qobject_cast<const QFormLayout*>(parent->layout()))
        return cleaned(qobject_cast<const QLabel*>(form->labelForField(const_cast<QWidget*>(editor))));
    if (const auto* grid = qobject_cast<const QGridLayout*>(parent->layout())) {
        const int at = grid->indexOf(editor);
        if (at < 0) return QString();
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
        // Empty cells are skipped, and the first filled cell decides: a widget there that is not a
        // label gives no caption.
        for (int c = column - 1; c >= 0; --c) {
            const QLayoutItem* item = grid->itemAtPosition(row, c);
            if (!item || !item->widget()) continue;
            // The nearest widget before it names it only when it is a label.
            return cleaned(qobject_cast<const QLabel*>(item->widget()));
        }
    }
    return QString();
}

} // namespace fennaro
