#include "TpCellDelegate.h"
#include "DataSetError.h"
#include "DateEdit.h"

#include "ClientDataSet.h"
#include "Field.h"
#include "TpRowsModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace fennaro {

using dataset::ClientDataSet;

TpCellDelegate::TpCellDelegate(TpRowsModel* model, QObject* parent) : TValueDelegate(parent), m_model(model) {}

dataset::Field* TpCellDelegate::fieldAt(const QModelIndex& index, int* row) const
{
    // Typed as text are the cells of a field shown as it is: not a list, a date or a shown text.
    const TpRowsModel::Column& c = m_model->columns().at(index.column());
    if (c.lookup || c.date || c.display) return nullptr;
    if (row) *row = index.row();
    return m_model->fieldAt(index);
}

namespace {
// The shown text of a lookup row: its fields joined ("30  BBCH 30").
QString lookupText(ClientDataSet* list, int row, const QString& show)
{
    QStringList parts;
    for (const QString& name : show.split(u';')) {
        const dataset::Field* f = list->findField(name);
        if (f) parts.append(list->valueAt(row, f->index()).toString());
    }
    return parts.join(QStringLiteral("  "));
}
} // namespace

QWidget* TpCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const TpRowsModel::Column& c = m_model->columns().at(index.column());
    if (c.lookup) {
        auto* cb = new QComboBox(parent);
        cb->setObjectName(QStringLiteral("cb_") + c.field);
        if (c.clearable) cb->addItem(QString(), QVariant());
        ClientDataSet* list = c.lookup;
        const dataset::Field* key = list->active() ? list->findField(c.key) : nullptr;
        for (int r = 0; key && r < list->recordCount(); ++r)
            cb->addItem(lookupText(list, r, c.show), list->valueAt(r, key->index()));
        cb->view()->setMinimumWidth(std::max(220, option.rect.width()));
        return cb;
    }
    if (c.date) {
        auto* de = new TDateEdit(parent);
        de->setObjectName(QStringLiteral("de_") + c.field);
        // A refused date is told by the grid, naming the column; an empty date opens empty (its calendar on today).
        de->setTellsRefusal(false);
        return de;
    }
    return TValueDelegate::createEditor(parent, option, index);
}

void TpCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto* cb = qobject_cast<QComboBox*>(editor)) {
        int i = v.isNull() ? -1 : cb->findData(v);
        if (i < 0) i = cb->findData(QVariant());
        cb->setCurrentIndex(i);
    } else if (auto* de = qobject_cast<TDateEdit*>(editor)) {
        const QDate d = v.toDate().isValid() ? v.toDate() : v.toDateTime().date();
        de->setDate(d);
        de->setProperty("tpShown", d);
    } else {
        TValueDelegate::setEditorData(editor, index);
    }
}

void TpCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* cb = qobject_cast<QComboBox*>(editor)) {
        writeToModel([&] {
            const QVariant key = cb->currentIndex() < 0 ? QVariant() : cb->currentData();
            if (key == index.data(Qt::EditRole)) return; // a stored value is not rewritten by looking at it
            model->setData(index, key, Qt::EditRole);
        });
    } else if (auto* de = qobject_cast<TDateEdit*>(editor)) {
        writeToModel([&] {
            // A text that is no date (31.02.2026) is refused as a whole, naming the column.
            if (!de->holdsDate())
                throw dataset::FieldValueError(
                    model->headerData(index.column(), Qt::Horizontal).toString().replace(u'~', u' '), de->text(),
                    dataset::FieldValueError::Kind::Date);
            de->commit();
            if (de->date() == de->property("tpShown").toDate()) return; // looked at, not changed
            model->setData(index, de->date().isValid() ? QVariant(de->date()) : QVariant(), Qt::EditRole);
        });
    } else {
        TValueDelegate::setModelData(editor, model, index);
    }
}

bool TpCellDelegate::eventFilter(QObject* o, QEvent* e)
{
    return TValueDelegate::eventFilter(o, e);
}

bool TpCellDelegate::hasButton(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() >= m_model->columns().size()) return false;
    return m_model->cell && m_model->cell(index.row(), m_model->columns().at(index.column()).field).button;
}

// Where a dialog cell's "..." mark is drawn: at the cell's right edge.
QRect TpCellDelegate::markRect(const QStyleOptionViewItem& option)
{
    const int w = option.fontMetrics.horizontalAdvance(QStringLiteral("...")) + 6;
    return QRect(option.rect.right() - w, option.rect.top() + 2, w - 1, option.rect.height() - 4);
}

bool TpCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    // The press on the mark makes the row current as any click does; its release opens the dialog.
    if (event->type() == QEvent::MouseButtonRelease && hasButton(index)) {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton &&
            markRect(option).adjusted(-2, -2, 2, 2).contains(m->position().toPoint())) {
            emit cellButtonClicked(index);
            return true;
        }
    }
    return TValueDelegate::editorEvent(event, model, option, index);
}

void TpCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!hasButton(index)) {
        QStyledItemDelegate::paint(p, option, index);
        return;
    }
    // The cell opens a dialog: a small "..." mark at its right edge, beside the text.
    const QRect r = markRect(option);
    const int w = option.rect.right() - r.left();
    QStyleOptionViewItem bg(option);
    initStyleOption(&bg, index);
    bg.text.clear();
    const QWidget* view = option.widget;
    (view ? view->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &bg, p, view);
    QStyleOptionViewItem text(option);
    text.rect.setRight(option.rect.right() - w);
    QStyledItemDelegate::paint(p, text, index);
    p->save();
    p->setPen(option.palette.color(QPalette::Mid));
    p->setBrush(option.palette.button());
    p->drawRect(r);
    p->setPen(option.palette.color(QPalette::ButtonText));
    p->drawText(r, Qt::AlignCenter, QStringLiteral("..."));
    p->restore();
}

} // namespace fennaro

#include "moc_TpCellDelegate.cpp"
